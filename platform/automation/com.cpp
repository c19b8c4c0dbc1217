// The COM runtime: task memory, ProgID resolution, component libraries and class creation.
#include "platform/automation/com.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "platform/automation/comref.h"
#include "platform/win32/registry.h"
#include "platform/win32/utf8.h"

namespace {

// Libraries that a test links into the process and registers under a file path. Their handles
// are odd numbers, which no dlopen handle (an aligned pointer) can be.
struct InProcLibraries {
    // Guards both maps, nextId and lastError. It is not recursive, so code that already holds it
    // must write lastError directly and not call SetLastLoadError.
    std::mutex mutex;
    std::unordered_map<std::string, uintptr_t> idByPath;
    std::unordered_map<uintptr_t, LPFNGETCLASSOBJECT> entryById;
    // Ids only grow and are not reused, so a handle kept after its path was unregistered finds no
    // entry instead of reaching another library.
    uintptr_t nextId = 1;
    // A success does not clear this text, so it means something only right after a failure.
    std::string lastError;

    static InProcLibraries& Get() {
        // Built on first use, so a registration made during static initialization already finds it
        // ready.
        static InProcLibraries libraries;
        return libraries;
    }
};

// The id sits above the low four bits and the lowest bit marks the handle: id 3 becomes 0x31, and
// IdOf shifts it back to 3.
HINSTANCE HandleOf(uintptr_t id) {
    return reinterpret_cast<HINSTANCE>((id << 4) | 1);
}
bool IsPseudoHandle(HINSTANCE h) {
    return (reinterpret_cast<uintptr_t>(h) & 1) != 0;
}
uintptr_t IdOf(HINSTANCE h) {
    return reinterpret_cast<uintptr_t>(h) >> 4;
}

// Registration, removal and lookup all key on this form, so a\b.so and a/b.so name the same
// library. Letter case is kept.
std::string SlashPath(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

void SetLastLoadError(std::string why) {
    InProcLibraries& libs = InProcLibraries::Get();
    std::lock_guard lock(libs.mutex);
    libs.lastError = std::move(why);
}

// Reads a key's default value as UTF-8 text; false when the key or a text value is missing.
bool ReadDefaultText(const std::string& subKey, std::string* out, bool allowExpand) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, subKey.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = 0;
    DWORD size = 0;
    // The first query fetches only type and size, so the buffer can be sized before the second one
    // fills it. A value of another type fails here without being read.
    bool ok = RegQueryValueExA(key, nullptr, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
              (type == REG_SZ || (allowExpand && type == REG_EXPAND_SZ));
    std::string text(size, '\0');
    if (ok && size) {
        ok = RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) ==
             ERROR_SUCCESS;
        // The stored size normally counts the closing NUL, which must not end up in a path or GUID
        // text: "abc" stored as 4 bytes becomes length 3. A value stored without the NUL keeps its
        // full length.
        text.resize(size && text[size - 1] == '\0' ? size - 1 : size);
    }
    RegCloseKey(key);
    // On failure the caller's string stays as it was.
    if (ok) *out = text;
    return ok;
}

HINSTANCE LoadByPath(const std::string& rawPath) {
    std::string path = SlashPath(rawPath);
    if (path.empty()) {
        SetLastLoadError("empty library path");
        return nullptr;
    }
    {
        InProcLibraries& libs = InProcLibraries::Get();
        // The lock ends with this block. Held longer, it would deadlock in SetLastLoadError below
        // and would also cover the initializers that dlopen runs.
        std::lock_guard lock(libs.mutex);
        auto it = libs.idByPath.find(path);
        if (it != libs.idByPath.end()) return HandleOf(it->second);
    }
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        SetLastLoadError(why ? why : ("cannot load " + path));
    }
    return handle;
}

}  // namespace

void* CoTaskMemAlloc(size_t size) {
    // malloc(0) may return null, so one byte is requested and null can only mean that memory ran
    // out.
    return std::malloc(size ? size : 1);
}

void CoTaskMemFree(void* memory) {
    std::free(memory);
}

HRESULT CLSIDFromProgID(const char16_t* progId, CLSID* clsid) {
    if (!progId || !clsid) return E_INVALIDARG;
    std::string name = Utf16ToUtf8(progId);
    // A ProgID is one key name; a '\' would reach another key.
    if (name.empty() || name.find('\\') != std::string::npos) return CO_E_CLASSSTRING;
    std::string text;
    if (!ReadDefaultText(name + "\\CLSID", &text, false)) return CO_E_CLASSSTRING;
    // The registry text must be the full braced form of 38 characters; anything else counts as an
    // invalid class string.
    return GuidFromString(text, clsid) ? S_OK : CO_E_CLASSSTRING;
}

HINSTANCE CoLoadLibrary(const char16_t* path, BOOL) {
    if (!path) {
        SetLastLoadError("null library path");
        return nullptr;
    }
    return LoadByPath(Utf16ToUtf8(path));
}

void CoFreeLibrary(HINSTANCE library) {
    // A pseudo handle is a number and not a dlopen result, so it must not reach dlclose. Its entry
    // lasts until the path is unregistered.
    if (library && !IsPseudoHandle(library)) dlclose(library);
}

FARPROC GetProcAddress(HINSTANCE library, const char* name) {
    if (!library || !name) return nullptr;
    if (IsPseudoHandle(library)) {
        InProcLibraries& libs = InProcLibraries::Get();
        std::lock_guard lock(libs.mutex);
        auto it = libs.entryById.find(IdOf(library));
        if (it == libs.entryById.end() || std::string_view(name) != "DllGetClassObject") {
            // Written directly because the lock is already held here.
            libs.lastError = std::string("no entry ") + name + " in the in-process library";
            return nullptr;
        }
        return reinterpret_cast<FARPROC>(it->second);
    }
    // Clears an older error, so the text read after a failed dlsym belongs to this lookup.
    dlerror();
    void* symbol = dlsym(library, name);
    if (!symbol) {
        const char* why = dlerror();
        SetLastLoadError(why ? why : std::string("no entry ") + name);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    std::string clsidKey = "CLSID\\" + GuidToString(clsid);
    // Only the in-process bit counts: CLSCTX_ALL passes because it contains 0x1, while
    // CLSCTX_LOCAL_SERVER alone (0x4) is refused.
    if (!(context & CLSCTX_INPROC_SERVER)) {
        SetLastLoadError("only in-process servers are served: " + clsidKey);
        return REGDB_E_CLASSNOTREG;
    }
    std::string path;
    if (!ReadDefaultText(clsidKey + "\\InprocServer32", &path, true)) {
        SetLastLoadError("class not registered: " + clsidKey + "\\InprocServer32");
        return REGDB_E_CLASSNOTREG;
    }
    HINSTANCE library = LoadByPath(path);
    // LoadByPath has already recorded the reason, as GetProcAddress does for the next check, so
    // neither return sets it again.
    if (!library) return CO_E_DLLNOTFOUND;
    auto getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(library, "DllGetClassObject"));
    if (!getClassObject) return CO_E_ERRORINDLL;
    // Holds the factory's reference and releases it on every return below; the created object
    // carries its own reference.
    ComRef<IClassFactory> factory;
    HRESULT hr = getClassObject(clsid, IID_IClassFactory, factory.Receive());
    if (FAILED(hr) || !factory) {
        SetLastLoadError("DllGetClassObject of " + path + " gave no factory: " + HResultText(hr));
        // A success code without a factory becomes E_FAIL, so the caller does not take a null *out
        // for a created object.
        return FAILED(hr) ? hr : E_FAIL;
    }
    hr = factory->CreateInstance(outer, iid, out);
    if (FAILED(hr)) SetLastLoadError("the factory of " + path + " answered " + HResultText(hr));
    return hr;
}

std::string CoGetLastLoadError() {
    InProcLibraries& libs = InProcLibraries::Get();
    // The copy is made before the lock is released, so another thread's failure cannot change the
    // text halfway.
    std::lock_guard lock(libs.mutex);
    return libs.lastError;
}

void CoRegisterInProcessLibrary(const std::string& path, LPFNGETCLASSOBJECT getClassObject) {
    InProcLibraries& libs = InProcLibraries::Get();
    std::lock_guard lock(libs.mutex);
    std::string key = SlashPath(path);
    auto it = libs.idByPath.find(key);
    // A path registered again keeps its id, so handles given out earlier stay valid and lead to
    // the new entry point.
    uintptr_t id = it != libs.idByPath.end() ? it->second : libs.nextId++;
    libs.idByPath[key] = id;
    libs.entryById[id] = getClassObject;
}

void CoUnregisterInProcessLibrary(const std::string& path) {
    InProcLibraries& libs = InProcLibraries::Get();
    std::lock_guard lock(libs.mutex);
    auto it = libs.idByPath.find(SlashPath(path));
    if (it == libs.idByPath.end()) return;
    libs.entryById.erase(it->second);
    libs.idByPath.erase(it);
}
