// The process environment with case-insensitive names over the real one.
#include "platform/win32/environment.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// Gets, sets and removes process environment variables, ignoring ASCII case in their names. Each
// operation scans `environ` through MatchingNames for the spellings present; reads use the first
// one, and writes keep it and drop the others.
bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// An entry's name ends at its first "=", so a name holding one could not match.
bool ValidName(const char* name) {
    return name && *name && !std::strchr(name, '=');
}

// The names of the environment's entries that match `name` ignoring case, the exact match first.
std::vector<std::string> MatchingNames(const char* name) {
    // Owned copies, because SetEnvironmentVariableA calls unsetenv while walking this list, which
    // changes the entries that views would point into.
    std::vector<std::string> names;
    for (char** entry = environ; entry && *entry; ++entry) {
        const char* eq = std::strchr(*entry, '=');
        if (!eq) continue;
        std::string_view entryName(*entry, static_cast<size_t>(eq - *entry));
        if (!SameNameIgnoringCase(entryName, name)) continue;
        // With Path, PATH and path set in that order, looking up "path" gives path, Path, PATH.
        if (entryName == name)
            names.insert(names.begin(), std::string(entryName));
        else
            names.emplace_back(entryName);
    }
    return names;
}

}  // namespace

std::string GetEnvironmentString(const char* name) {
    if (!ValidName(name)) return {};
    std::vector<std::string> names = MatchingNames(name);
    if (names.empty()) return {};
    const char* value = std::getenv(names.front().c_str());
    return value ? value : "";
}

DWORD GetEnvironmentVariableA(const char* name, char* buf, DWORD size) {
    if (!ValidName(name) || MatchingNames(name).empty()) return 0;
    std::string value = GetEnvironmentString(name);
    // The value "abc" needs 4 bytes: size 3 returns 4 and copies nothing, size 4 copies and
    // returns 3.
    if (value.size() + 1 > size || !buf) return static_cast<DWORD>(value.size() + 1);
    std::memcpy(buf, value.c_str(), value.size() + 1);
    return static_cast<DWORD>(value.size());
}

BOOL SetEnvironmentVariableA(const char* name, const char* value) {
    if (!ValidName(name)) return FALSE;
    std::vector<std::string> names = MatchingNames(name);
    if (!value) {
        // Removes every matching spelling; a variable that is not set still gives TRUE.
        for (const std::string& existing : names) unsetenv(existing.c_str());
        return TRUE;
    }
    // Keep the name as the environment already spells it, and only one spelling of it.
    std::string target = names.empty() ? std::string(name) : names.front();
    // Starts at 1 because entry 0 is the target, which setenv overwrites.
    for (size_t i = 1; i < names.size(); ++i) unsetenv(names[i].c_str());
    return setenv(target.c_str(), value, 1) == 0 ? TRUE : FALSE;
}
