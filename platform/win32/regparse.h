// The parser of the registry editor's text format, apart from the registry functions so that
// the store only deals with keys and values.
//
// Key paths come out canonical: lower-case ASCII, '\'-separated, the root spelled in full, and
// HKEY_LOCAL_MACHINE\SOFTWARE\Classes folded into HKEY_CLASSES_ROOT, so that one lookup finds a
// key however it was written or asked for.
#pragma once

#include <cstdint>
#include <deque>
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

// The keys of a file as a tree. Each key holds only its own name, so a key path of n components
// costs n (storing every prefix whole would cost n squared), and removing a tree touches only
// the keys in it. Paths are canonical (RegCanonicalPath); the first component is the root.
class RegKeyTree {
  public:
    RegKeyTree();
    // The key at `path`, or null when the file did not make it.
    const RegKeyData* Find(std::string_view path) const;
    // The key at `path`, made with every missing parent.
    RegKeyData& Add(std::string_view path);
    // Removes the key at `path` and every key below it; nothing when it is not there.
    void Remove(std::string_view path);
    void Clear();

  private:
    struct Node {
        RegKeyData data;
        std::unordered_map<std::string, size_t> children;  // by name component
    };
    // The node of `path`, or npos.
    size_t Lookup(std::string_view path) const;
    std::deque<Node> m_nodes;  // [0] is above the roots; a deque keeps references to keys valid
};

std::string RegLowerAscii(std::string_view text);

// The canonical path of a full key path ("HKEY_LOCAL_MACHINE\SOFTWARE\X"), nullopt when its
// root is unknown or a component is empty.
std::optional<std::string> RegCanonicalPath(std::string_view fullPath);

// Parses a whole file's text into `keys`; false with `error` ("line N: what") when malformed.
bool ParseRegistryText(std::string_view text, RegKeyTree* keys, std::string* error);
