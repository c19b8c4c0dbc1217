// The parser of the registry editor's text format, apart from the registry functions so that
// the store only deals with keys and values.
//
// Key paths come out canonical: lower-case ASCII, '\'-separated, the root spelled in full, and
// HKEY_LOCAL_MACHINE\SOFTWARE\Classes folded into HKEY_CLASSES_ROOT, so that one lookup finds a
// key however it was written or asked for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/win32/wintypes.h"

struct RegValue {
    DWORD type = 0;
    std::vector<uint8_t> data;  // as RegQueryValueExA hands it out
};

struct RegKeyData {
    std::unordered_map<std::string, RegValue> values;  // by lower-case name; "" is the default
};

using RegKeyMap = std::unordered_map<std::string, RegKeyData>;  // by canonical path

std::string RegLowerAscii(std::string_view text);

// The canonical path of a full key path ("HKEY_LOCAL_MACHINE\SOFTWARE\X"), nullopt when its
// root is unknown or a component is empty.
std::optional<std::string> RegCanonicalPath(std::string_view fullPath);

// Parses a whole file's text into `keys`; false with `error` ("line N: what") when malformed.
bool ParseRegistryText(std::string_view text, RegKeyMap* keys, std::string* error);
