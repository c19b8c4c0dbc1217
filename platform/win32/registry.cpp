// The read-only registry: the store loaded from its file and the Reg* functions over it.
#include "platform/win32/registry.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/win32/fileerror.h"
#include "platform/win32/regparse.h"
#include "platform/win32/utf8.h"
#include "platform/win32/wholefile.h"

// A key handle: the canonical path it names and the rights it was opened with.
struct HKEY__ {
    std::string path;
    REGSAM access;
};

// The root paths are written in the lower-case form RegCanonicalPath yields, so they can be joined
// with a subkey or looked up as they are.
HKEY__ g_regRootLocalMachine{"hkey_local_machine", KEY_ALL_ACCESS};
HKEY__ g_regRootClassesRoot{"hkey_classes_root", KEY_ALL_ACCESS};
HKEY__ g_regRootCurrentUser{"hkey_current_user", KEY_ALL_ACCESS};
HKEY__ g_regRootUsers{"hkey_users", KEY_ALL_ACCESS};

namespace {

// One of these bits is enough for RegOpenKeyExA to refuse. KEY_READ (0x20019) shares none of them,
// while KEY_ALL_ACCESS as a requested right is refused.
constexpr REGSAM kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | REG_DELETE |
                                WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

// Holds the parsed file and the open handles for the whole process. No member takes the lock
// itself: the Reg* functions lock `mutex` first and keep it while they use anything the store
// returned.
class RegistryStore {
  public:
    static RegistryStore& Get() {
        static RegistryStore store;
        return store;
    }

    std::mutex mutex;

    // The reference is good only under the lock, since a later load clears and refills the same
    // tree.
    const RegKeyTree& Keys() {
        if (!m_loaded) Load();
        return m_keys;
    }
    const std::string& Error() {
        if (!m_loaded) Load();
        return m_error;
    }
    // Only marks the tree stale; the next Keys() or Error() reloads it. Open handles are left
    // alone.
    void Invalidate() { m_loaded = false; }

    // The handle's own address is its map key. The object sits behind a unique_ptr, so its address
    // stays the same when the map rehashes.
    HKEY Open(std::string path, REGSAM access) {
        auto handle = std::make_unique<HKEY__>(HKEY__{std::move(path), access});
        HKEY raw = handle.get();
        m_open.emplace(raw, std::move(handle));
        return raw;
    }
    bool Close(HKEY key) { return m_open.erase(key) > 0; }
    // Compares the pointer value without dereferencing it, so a null or already closed handle can
    // be tested.
    bool Valid(HKEY key) const { return IsRoot(key) || m_open.count(key) > 0; }
    static bool IsRoot(HKEY key) {
        return key == HKEY_LOCAL_MACHINE || key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER ||
               key == HKEY_USERS;
    }

  private:
    void Load() {
        // Set before the file is read, so a missing or malformed file is not tried again on each
        // call, only after Invalidate().
        m_loaded = true;
        m_keys.Clear();
        m_error.clear();
        const char* file = std::getenv("CORVELINT_REGISTRY");
        if (!file || !*file) return;
        std::string raw;
        if (!ReadWholeFile(file, &raw, nullptr)) return;  // no file: every key is missing
        std::string content = DecodeFileText(raw);
        std::string why;
        if (!ParseRegistryText(content, &m_keys, &why)) m_error = FileError{"", why, file}.Message();
    }

    // The registry editor writes UTF-16LE with a BOM; UTF-8 files are taken as they are.
    static std::string DecodeFileText(const std::string& raw) {
        if (raw.size() < 2 || static_cast<unsigned char>(raw[0]) != 0xFF ||
            static_cast<unsigned char>(raw[1]) != 0xFE)
            return raw;
        std::u16string wide;
        // Starts after the BOM and joins the low byte with the high one: 5B 00 gives 0x005B, '['.
        // An odd last byte is dropped.
        for (size_t i = 2; i + 1 < raw.size(); i += 2)
            wide += static_cast<char16_t>(static_cast<unsigned char>(raw[i]) |
                                          (static_cast<unsigned char>(raw[i + 1]) << 8));
        return Utf16ToUtf8(wide);
    }

    bool m_loaded = false;
    RegKeyTree m_keys;
    std::string m_error;
    std::unordered_map<HKEY, std::unique_ptr<HKEY__>> m_open;
};

}  // namespace

LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD, REGSAM access, HKEY* result) {
    if (!result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    RegistryStore& store = RegistryStore::Get();
    std::lock_guard lock(store.mutex);
    // Must come before key->path is read, because an unknown handle may point at freed memory.
    if (!store.Valid(key)) return ERROR_INVALID_HANDLE;
    if (access & kWriteRights) return ERROR_ACCESS_DENIED;  // the store is read-only
    std::string full = key->path;
    if (subKey && *subKey) {
        std::string_view sub(subKey);
        if (sub.back() == '\\') sub.remove_suffix(1);  // Windows accepts one trailing '\'
        full += '\\';
        full += sub;
    }
    // The joined path is made canonical, not just the subkey, because the folding can span both:
    // "Classes\x" below a handle for hkey_local_machine\software becomes hkey_classes_root\x.
    std::optional<std::string> canonical = RegCanonicalPath(full);
    if (!canonical) return ERROR_FILE_NOT_FOUND;
    bool isRoot = canonical->find('\\') == std::string::npos;  // the roots always exist
    // Opening a bare root skips Keys() and so does not load the file.
    if (!isRoot && !store.Keys().Find(*canonical)) return ERROR_FILE_NOT_FOUND;
    *result = store.Open(*canonical, access);
    return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data,
                      DWORD* size) {
    if (reserved || (data && !size)) return ERROR_INVALID_PARAMETER;
    RegistryStore& store = RegistryStore::Get();
    std::lock_guard lock(store.mutex);
    if (!store.Valid(key)) return ERROR_INVALID_HANDLE;
    if (!(key->access & KEY_QUERY_VALUE) && !RegistryStore::IsRoot(key)) return ERROR_ACCESS_DENIED;
    // A handle keeps a path and no pointer into the tree, so each query looks the key up afresh
    // and a reload cannot leave it dangling.
    const RegKeyData* found = store.Keys().Find(key->path);
    if (!found) return ERROR_FILE_NOT_FOUND;  // a bare root, or gone after a reload
    auto valueIt = found->values.find(RegLowerAscii(valueName ? valueName : ""));
    if (valueIt == found->values.end()) return ERROR_FILE_NOT_FOUND;
    const RegValue& value = valueIt->second;
    if (type) *type = value.type;
    DWORD needed = static_cast<DWORD>(value.data.size());
    if (!data) {
        if (size) *size = needed;
        return ERROR_SUCCESS;
    }
    // The caller's buffer stays untouched here; only the size is reported, so the call can be
    // repeated with a larger one.
    if (*size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    // An empty vector may give a null data(), which memcpy must not receive even for zero bytes.
    if (needed) std::memcpy(data, value.data.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
    RegistryStore& store = RegistryStore::Get();
    std::lock_guard lock(store.mutex);
    if (RegistryStore::IsRoot(key)) return ERROR_SUCCESS;
    return store.Close(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

std::string RegistryLoadError() {
    RegistryStore& store = RegistryStore::Get();
    std::lock_guard lock(store.mutex);
    // Asking for the error counts as a use: it loads the file if that has not happened yet.
    return store.Error();
}

void RegistryReload() {
    RegistryStore& store = RegistryStore::Get();
    std::lock_guard lock(store.mutex);
    store.Invalidate();
}
