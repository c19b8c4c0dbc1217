// Explanations of a failed simulator start, read from the registry the host loaded.
#include "startfailure.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/extraction/contract.h"
#include "platform/win32/registry.h"
#include "report.h"

namespace {
constexpr const char* kVendorKey = "SOFTWARE\\CorvelTech";

// The text of a registry value ("" names the default value); false when it is not there.
bool RegistryText(HKEY root, const std::string& subKey, const char* valueName, std::string* text) {
    // Leaves `text` untouched on failure. A value of another type than REG_SZ counts as not there.
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    DWORD size = 0, type = 0;
    // The first query passes no buffer and only asks for the size; the second one fetches the
    // data.
    bool found = RegQueryValueExA(key, valueName, nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
    // The extra zero byte ends the string even when the stored value has no terminator of its own.
    std::vector<BYTE> data(size + 1, 0);
    found = found && RegQueryValueExA(key, valueName, nullptr, &type, data.data(), &size) == ERROR_SUCCESS &&
            type == REG_SZ;
    RegCloseKey(key);
    if (found) *text = reinterpret_cast<const char*>(data.data());
    return found;
}

// "the registry has no value "cortop" under HKEY_LOCAL_MACHINE\...", with the registry file.
void ReportMissingValue(const std::string& registryFile, const char* root, const std::string& key,
                        const char* valueName, const std::string& purpose) {
    std::string value =
        *valueName ? "value \"" + std::string(valueName) + "\"" : std::string("default value");
    ReportReason(registryFile + ": the registry has no " + value + " under " + root + "\\" + key +
                 ", where " + purpose + " is looked for");
}

// A folder or library path from the registry as this machine reads it.
std::string LocalPath(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

bool Exists(const std::string& path) {
    std::error_code ec;
    // With the error code the call does not throw; a path that cannot be examined counts as
    // missing.
    return std::filesystem::exists(path, ec);
}

// The version number of a version text: without "-" and ".", padded to four digits ("36.5" is
// 3650), as the start chooses the solver by it.
long VersionNumber(const std::string& version) {
    std::string digits;
    for (char c : version)
        if (c != '-' && c != '.') digits += c;
    // An empty text gives 0. Longer texts are not cut: "38.0" gives 3800, but "38.0.12" gives
    // 38012.
    if (digits.empty()) return 0;
    while (digits.size() < 4) digits += '0';
    return std::strtol(digits.c_str(), nullptr, 10);
}

// The first row whose `fromNumber` is reached wins, so the rows must run from the highest number
// to the lowest for the closest match. Null when the version lies below all of them.
const char* SolverVersion(const std::string& version) {
    long number = VersionNumber(version);
    for (const extraction::SolverVersion& s : extraction::kSolverVersions)
        if (number >= s.fromNumber) return s.text;
    return nullptr;
}
}  // namespace

// Checks what a start needs, one step after the other: the two product folders, the solver, the
// component library on the disk and the registered component. Only the first thing missing is
// reported, as later steps build on earlier ones. When everything is found, nothing is said.
// `version` goes into the keys as it is, so it must be the version text and not a setting index.
void ExplainSimulatorStart(const std::string& registryFile, const std::string& version) {
    std::string simulatorFolder;
    for (const char* product : {"Vantor", "Pralux"}) {
        std::string key = std::string(kVendorKey) + "\\" + product + "\\" + version + "\\vntr", folder;
        if (!RegistryText(HKEY_LOCAL_MACHINE, key, "cortop", &folder)) {
            ReportMissingValue(
                registryFile, "HKEY_LOCAL_MACHINE", key, "cortop",
                std::string(product == std::string("Vantor") ? "the simulator's" : "the property system's") +
                    " folder of version " + version);
            return;
        }
        // Keeps the first folder that is not empty; Vantor is looked up first, so its folder is
        // preferred for the library path below.
        if (simulatorFolder.empty()) simulatorFolder = folder;
    }
    // Reads up to the first character that is not a digit: "38.0" gives 38, and a text without a
    // leading number gives 0.
    const int major = std::atoi(version.c_str());
    const char* solver = major >= extraction::kFirstVersionWithSolver ? SolverVersion(version) : nullptr;
    if (!solver) {
        // The start then has no component library to load.
        ReportReason("version " + version + " is older than " + extraction::kSimulatorVersions[0] +
                     ", the oldest simulator version: there is no component library for it");
        return;
    }
    std::string key = std::string(kVendorKey) + "\\Nerix\\" + solver, folder;
    // Only the presence of the value matters here; the folder it names is not examined.
    if (!RegistryText(HKEY_LOCAL_MACHINE, key, "NERIXTOP", &folder)) {
        ReportMissingValue(registryFile, "HKEY_LOCAL_MACHINE", key, "NERIXTOP",
                           "the solver's folder of version " + version);
        return;
    }
    // The registry text may hold backslashes, so the joined path is converted as a whole: "C:\Sim"
    // gives "C:/Sim/xeq/extrabridge.dll". The message below quotes both forms, to show what was
    // registered and what was looked for.
    std::string library = LocalPath(simulatorFolder + "/xeq/extrabridge.dll");
    if (!Exists(library)) {
        ReportReason(registryFile + ": the simulator folder \"" + simulatorFolder + "\" of version " +
                     version + " holds no component library " + library);
        return;
    }
    // From `kFirstVersionWithOwnProgId` on, the name ends in the version itself; earlier versions
    // share one fixed ending.
    std::string progId =
        std::string(extraction::kProgIdPrefix) +
        (major >= extraction::kFirstVersionWithOwnProgId ? version : extraction::kProIIVersion);
    std::string text;
    if (!RegistryText(HKEY_CLASSES_ROOT, progId + "\\CLSID", "", &text))
        ReportMissingValue(registryFile, "HKEY_CLASSES_ROOT", progId + "\\CLSID", "",
                           "the data-extraction component of version " + version);
}

// Follows a COM registration link by link: from the ProgID to its class id, from there to the
// in-process library, and then to the file on the disk. The first broken link is reported and ends
// the search; an intact chain reports nothing.
void ExplainRegisteredClass(const std::string& registryFile, const std::string& progId,
                            const std::string& what) {
    std::string clsid, library;
    if (!RegistryText(HKEY_CLASSES_ROOT, progId + "\\CLSID", "", &clsid)) {
        ReportMissingValue(registryFile, "HKEY_CLASSES_ROOT", progId + "\\CLSID", "",
                           what + " (" + progId + ")");
        return;
    }
    // The class id is inserted exactly as the registry holds it, so its spelling there must match
    // the name of the key under CLSID.
    std::string server = "CLSID\\" + clsid + "\\InprocServer32";
    if (!RegistryText(HKEY_CLASSES_ROOT, server, "", &library)) {
        ReportMissingValue(registryFile, "HKEY_CLASSES_ROOT", server, "", "the library of " + what);
        return;
    }
    // The check uses the converted path, while the message quotes the registry's own text, which
    // is what the user can search for.
    if (!Exists(LocalPath(library)))
        ReportReason(registryFile + ": the library \"" + library + "\" of " + what + " (HKEY_CLASSES_ROOT\\" +
                     server + ") does not exist");
}
