// Starting an extraction: finding the simulator's installation in the registry, making the
// folders of the simulator, its property system and its solver visible through the process
// search path, creating the data-extraction component and having it extract the case.

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "corvelint/corvelwrapper.h"
#include "platform/automation/com.h"
#include "platform/automation/comref.h"
#include "platform/automation/oledispatchdriver.h"
#include "platform/extraction/contract.h"
#include "platform/framework/console.h"
#include "platform/framework/ctcollection.h"
#include "platform/framework/ctstring.h"
#include "platform/framework/errormsg.h"
#include "platform/framework/settings.h"
#include "platform/win32/environment.h"
#include "platform/win32/messagebox.h"
#include "platform/win32/registry.h"
#include "platform/win32/tickcount.h"
#include "platform/win32/utf8.h"
#include "platform/win32/w32string.h"

namespace {
using namespace extraction;

// Turns a version text and registry entries into a process search path, a loaded component and two
// dispatch drivers: pRootDriver takes the commands, pDataDriver answers queries afterwards. The
// two Vantor starts run one chain: BeginExtraction, then CreateSimulatorComponent, which sets the
// path before it loads the library, then StartWithRoot, which sets the component up, extracts and
// fetches the data object. The ProII start makes its component by ProgID and builds no path. The
// starts share szSearchPath and both drivers, so a later start replaces what an earlier one left.
constexpr const char* kVendorKey = "SOFTWARE\\CorvelTech";
constexpr size_t kLibraryPathSize = 260;
constexpr int kFolderSize = 2048;
// This limit and the next count characters without the terminator, so the receiving buffers need
// one more: 32 and 1024 bytes.
constexpr size_t kProIIVersionChars = 31;
constexpr size_t kProIIFolderChars = 1023;

// The PATH of the process as it was when the library was loaded: every start builds its search
// path from it, so repeated starts never lengthen it.
const std::string& CapturedPath() {
    static const std::string path = GetEnvironmentString("PATH");
    return path;
}
// Forces the capture during static initialization, before SetUpCorvelPaths can change PATH.
// Without it the first call would come from a start and could pick up a later value.
[[maybe_unused]] const bool g_pathCaptured = (CapturedPath(), true);

// The first row whose fromNumber does not exceed the number wins, so the result depends on the
// order of kSolverVersions. The number must be on the scale of GetVersionNumberFromString; null
// means that no row is low enough.
const char* SolverVersionFor(int versionNumber) {
    for (const SolverVersion& v : kSolverVersions)
        if (versionNumber >= v.fromNumber) return v.text;
    return nullptr;
}

// A SAFEARRAY of BSTR (lower bound 1) in a VARIANT, destroyed when the call is over.
class SelectionArray {
  public:
    explicit SelectionArray(CTList* selection) {
        VariantInit(&m_var);
        const long n = selection->Length();
        SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 1, static_cast<ULONG>(n));
        for (long i = 0; i < n; ++i) {
            auto* text = static_cast<CTString*>(selection->RetrieveIDX(i));
            BSTR b = BstrFromUtf8(text ? text->GetString() : "");
            // The list counts from 0 and the array from 1: item 0 goes to index 1.
            LONG index = static_cast<LONG>(i + 1);
            SafeArrayPutElement(array, &index, b);
            // SafeArrayPutElement stores its own copy of a BSTR, so the local one is freed on each
            // pass.
            SysFreeString(b);
        }
        m_var.vt = VT_ARRAY | VT_BSTR;
        m_var.parray = array;
    }
    // With VT_ARRAY | VT_BSTR set, VariantClear destroys the array and the strings in it. A copy
    // of this object would clear the same array twice, hence the deleted copy operations.
    ~SelectionArray() { VariantClear(&m_var); }
    SelectionArray(const SelectionArray&) = delete;
    SelectionArray& operator=(const SelectionArray&) = delete;
    VARIANT* Get() { return &m_var; }

  private:
    VARIANT m_var;
};
}  // namespace

// Reads one REG_SZ value under HKEY_LOCAL_MACHINE and answers 1 on success. A value longer than
// `size` bytes fails instead of being cut. When the key cannot be opened `out` keeps its content;
// when the value cannot be used `out` becomes empty, so callers must go by the status.
short CorvelWrapper::GetCorvelDirectory(const char* subKey, const char* valueName, char* out, int size) {
    if (size < 1 || !out) return 0;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, subKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return 0;
    DWORD type = REG_NONE;
    DWORD bytes = static_cast<DWORD>(size);
    LONG rc = RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(out), &bytes);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || type != REG_SZ) {
        out[0] = '\0';
        return 0;
    }
    out[size - 1] = '\0';  // a value stored without its terminator still ends inside the buffer
    return 1;
}

short CorvelWrapper::GetSystemCommonFilesDirectory(char* out, int size) {
    return GetCorvelDirectory("Software\\Microsoft\\Windows\\CurrentVersion", "CommonFilesDir", out, size);
}

void CorvelWrapper::GetVantorVersion(char* out) {
    double setting = GetConfigData("VantorVersion", 0);
    // Written as a negated range test so that NaN is refused too, before the cast to int. An
    // unusable setting leaves `out` untouched, which is why the caller passes in an empty string.
    if (!(setting > -1.0 && setting < kSimulatorVersionCount)) return;
    int index = static_cast<int>(setting);  // truncated, as the host's integer setting is
    if (index >= 0 && index < kSimulatorVersionCount) std::strcpy(out, kSimulatorVersions[index]);
}

// Drops dots and dashes and pads with zeros to at least four digits, so versions of different
// length compare on one scale: "12.1" becomes "121", then 1210, and "9" becomes 9000.
int CorvelWrapper::GetVersionNumberFromString(char* version) {
    std::string digits;
    for (const char* p = version ? version : ""; *p && digits.size() < 80; ++p)
        if (*p != '-' && *p != '.') digits += *p;
    while (digits.size() < 4) digits += '0';
    // Read as a decimal integer the way atoi does (leading digits), kept within int.
    long long n = 0;
    size_t k = 0;
    bool negative = false;
    while (k < digits.size() && (digits[k] == ' ' || digits[k] == '\t')) ++k;
    if (k < digits.size() && (digits[k] == '+' || digits[k] == '-')) negative = digits[k++] == '-';
    for (; k < digits.size() && digits[k] >= '0' && digits[k] <= '9'; ++k) {
        n = n * 10 + (digits[k] - '0');
        // Clamping at each digit keeps n * 10 far inside long long, however many of the 80 digits
        // follow.
        if (n > 2147483647LL) n = 2147483647LL;
    }
    return static_cast<int>(negative ? -n : n);
}

bool CorvelWrapper::DoINeedNerixPath(const char* version) {
    // Compares just the leading integer, 12 for "12.1", not the four-digit number used to choose
    // the solver version. A null version counts as 0.
    return std::atoi(version ? version : "") >= kFirstVersionWithSolver;
}

void CorvelWrapper::GetProIIVersion(char* out) {
    std::string s = GetConfigString("ProIIVersion", 0);
    CopyBounded(out, kProIIVersionChars + 1, s);
}

void CorvelWrapper::GetProIISysFolder(char* out) {
    std::string s = GetConfigString("BrowseProIIFolder", 0);
    CopyBounded(out, kProIIFolderChars + 1, s);
}

// Looks up the installation folders and publishes the search path. The environment and
// szSearchPath change only after the required lookups succeed, so a failed lookup leaves the
// previous path in force. `libraryPath` must hold kLibraryPathSize bytes.
short CorvelWrapper::SetUpCorvelPaths(char* libraryPath, char* version) {
    if (!version || !*version) {
        ErrorMsg(kMsgNoVantorVersion, nullptr);
        return 0;
    }
    auto folder = std::make_unique<char[]>(kFolderSize);
    const std::string v = version;

    std::string simulator;
    if (!GetCorvelDirectory((std::string(kVendorKey) + "\\Vantor\\" + v + "\\vntr").c_str(), "cortop",
                            folder.get(), kFolderSize)) {
        ErrorMsg(kMsgIncorrectVantorVersion, version);
        return 0;
    }
    // Copied out at once, because the next lookup reuses the same buffer.
    simulator = std::string(folder.get()) + "\\xeq";

    std::string properties;
    if (!GetCorvelDirectory((std::string(kVendorKey) + "\\Pralux\\" + v + "\\vntr").c_str(), "cortop",
                            folder.get(), kFolderSize)) {
        ErrorMsg(kMsgIncorrectVantorVersion, version);
        return 0;
    }
    properties = std::string(folder.get()) + "\\xeq";

    std::string solver;
    if (DoINeedNerixPath(version)) {
        const char* solverVersion = SolverVersionFor(GetVersionNumberFromString(version));
        std::string solverKey = std::string(kVendorKey) + "\\Nerix\\";
        if (!solverVersion) {
            ErrorMsg(kMsgIncorrectVantorVersion, version);
        } else {
            solverKey += solverVersion;
            std::string library = simulator + "\\extrabridge.dll";
            // A path that does not fit the component's path buffer is not cut into a wrong
            // path: it stays unwritten, and the start fails when no class can be made.
            if (library.size() < kLibraryPathSize) std::strcpy(libraryPath, library.c_str());
        }
        if (!GetCorvelDirectory(solverKey.c_str(), "NERIXTOP", folder.get(), kFolderSize)) {
            ErrorMsg(kMsgIncorrectVantorVersion, version);
            return 0;
        }
        solver = std::string(folder.get()) + "\\xeq";
    }

    // The installation's folders come ahead of the captured PATH, so their libraries are found
    // before others of the same name. Without a solver its place stays an empty entry between two
    // semicolons.
    std::string path = simulator + ";" + properties + ";" + solver + ";" + CapturedPath();
    std::free(szSearchPath);
    szSearchPath = static_cast<char*>(std::malloc(path.size() + 1));
    if (!szSearchPath) return 0;
    std::memcpy(szSearchPath, path.c_str(), path.size() + 1);
    // Must happen before the component's library is loaded, since Windows searches PATH for the
    // libraries it depends on. Variable names ignore case, so this replaces PATH for this process
    // alone.
    SetEnvironmentVariableA("path", szSearchPath);
    return 1;
}

// Asks the library's own DllGetClassObject for the class instead of going through COM activation,
// so the object comes from the given file and not from whichever server is registered. The library
// has to stay loaded while the object is in use, because the object's code lives in it.
HRESULT CorvelWrapper::CreateClassInDLL(const char* libraryPath, const GUID& clsid, const GUID& iid,
                                        void** out) {
    if (!libraryPath || !out) return E_FAIL;
    *out = nullptr;
    char16_t* widePath = W32String::ConvertToUniCode(libraryPath);
    HINSTANCE library = CoLoadLibrary(widePath, TRUE);
    CoTaskMemFree(widePath);
    if (!library) return E_FAIL;
    auto getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(library, "DllGetClassObject"));
    if (!getClassObject) return E_FAIL;
    ComRef<IClassFactory> factory;
    if (FAILED(getClassObject(clsid, IID_IClassFactory, factory.Receive())) || !factory) return E_FAIL;
    ComRef<IUnknown> unknown;
    HRESULT hr = factory->CreateInstance(nullptr, IID_IUnknown, unknown.Receive());
    // The reference gained here belongs to the caller; the factory and the IUnknown are only
    // needed on the way.
    if (SUCCEEDED(hr) && unknown) hr = unknown->QueryInterface(iid, out);
    return hr;
}

// Steps shared by the file and the running-simulator starts, from the class creation on.
short CorvelWrapper::StartWithRoot(IDispatch* root, const char* fileName, CTList* selection, bool flag,
                                   bool attach, IDispatch* simulator) {
    pRootDriver->AttachDispatch(root, TRUE);
    // Has to precede the extraction calls below. A null search path or file name is sent as an
    // empty string.
    pRootDriver->InvokeMethod<void>(kDispSetUp, szSearchPath ? szSearchPath : "", fileName ? fileName : "");
    bool status;
    // Attaching extracts the whole case even when a selection is given; the selection is still
    // recorded by SetSelectedFlowsheets below.
    if (attach) {
        pRootDriver->InvokeMethod<bool>(kDispAttach, simulator);  // its answer is not the status
        status = pRootDriver->InvokeMethod<bool>(kDispExtractAll);
    } else if (!selection || selection->Length() == 0) {
        status = pRootDriver->InvokeMethod<bool>(kDispExtractAll);
    } else {
        SelectionArray array(selection);
        // The component receives the opposite of `flag`. The array lives to the end of this block
        // and so outlasts the call.
        status = pRootDriver->InvokeMethod<bool>(kDispExtractFlowsheets, !flag, array.Get());
    }
    // Fetched whatever the status, so a start that answers 0 may still leave a data driver behind.
    pDataDriver =
        std::make_unique<COleDispatchDriver>(pRootDriver->InvokeMethod<IDispatch*>(kDispDataObject));
    SetSelectedFlowsheets(selection);
    return status ? 1 : 0;
}

// Finds the installation of `version`, sets the search path and creates the component class
// from the library in the simulator's folder: the root object, or null.
IDispatch* CorvelWrapper::CreateSimulatorComponent(char* version) {
    // Starts empty because SetUpCorvelPaths can succeed without writing it.
    char libraryPath[kLibraryPathSize] = "";
    if (!SetUpCorvelPaths(libraryPath, version)) return nullptr;
    CLSID clsid{};
    // Versions from kFirstVersionWithOwnProgId on are looked up under their own text, older ones
    // under the shared kProIIVersion.
    W32String progId((std::string(kProgIdPrefix) +
                      (std::atoi(version) >= kFirstVersionWithOwnProgId ? version : kProIIVersion))
                         .c_str());
    if (FAILED(CLSIDFromProgID(progId.c_str(), &clsid))) return nullptr;
    // StartWithRoot attaches the root to this driver, so it must exist before a root is returned.
    pRootDriver = std::make_unique<COleDispatchDriver>();
    IDispatch* root = nullptr;
    // The HRESULT is not needed: `root` stays null unless the final QueryInterface filled it.
    CreateClassInDLL(libraryPath, clsid, IID_IDispatch, reinterpret_cast<void**>(&root));
    return root;
}

short CorvelWrapper::InitiateCorvelExtraction(const char* fileName, CTList* selection, bool flag) {
    BeginExtraction();
    char version[kNameBufferSize] = "";
    // If the setting names no version the text stays empty, and SetUpCorvelPaths reports that and
    // stops the start.
    GetVantorVersion(version);
    const DWORD start = GetTickCount();
    IDispatch* root = CreateSimulatorComponent(version);
    if (!root) return 0;
    short status = StartWithRoot(root, fileName, selection, flag, false, nullptr);
    // Unsigned subtraction survives the counter's wrap: from 4294967290 to 10 gives 16 ms. The
    // time includes the registry lookups and the loading, not just the extraction.
    std::string line = "Vantor extraction time (ms) : " + std::to_string(GetTickCount() - start);
    Console::PrintText(line.c_str());
    return status;
}

short CorvelWrapper::InitiateCorvelDovaExtraction(IDispatch* simulator, const char* version,
                                                  CTList* selection, bool flag) {
    BeginExtraction();
    char versionText[kNameBufferSize] = "";
    // The path setup takes a writable buffer, so the caller's constant text is copied, cut to fit
    // if need be.
    CopyBounded(versionText, sizeof versionText, version ? version : "");
    IDispatch* root = CreateSimulatorComponent(versionText);
    if (!root) return 0;
    return StartWithRoot(root, "", selection, flag, true, simulator);
}

short CorvelWrapper::InitiateProIIExtraction(const char* fileName) {
    BeginExtraction();
    pRootDriver = std::make_unique<COleDispatchDriver>();
    if (!pRootDriver->CreateDispatch(kProIIProgId)) {
        MessageBoxA(nullptr, kNotRegisteredMessage, "corvelint", MB_OK);
        return 0;
    }
    // No search path is built on this route: the component gets what szSearchPath holds at the
    // moment.
    pRootDriver->InvokeMethod<void>(kDispSetUp, szSearchPath ? szSearchPath : "", fileName ? fileName : "");
    char version[kProIIVersionChars + 1] = "";
    char folder[kProIIFolderChars + 1] = "";
    GetProIIVersion(version);
    GetProIISysFolder(folder);
    // Version and folder are properties the extraction works from, so both are set before it is
    // invoked.
    pRootDriver->SetProperty(kDispProIIVersion, static_cast<const char*>(version));
    pRootDriver->SetProperty(kDispProIIFolder, static_cast<const char*>(folder));
    // Unlike StartWithRoot, a failed extraction returns before pDataDriver is replaced.
    if (!pRootDriver->InvokeMethod<bool>(kDispExtractProII)) return 0;
    pDataDriver =
        std::make_unique<COleDispatchDriver>(pRootDriver->InvokeMethod<IDispatch*>(kDispDataObject));
    return 1;
}
