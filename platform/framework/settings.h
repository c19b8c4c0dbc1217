// Host settings: a store of named numbers and texts that the host fills (the command-line host
// from its options or a settings file, tools/host/settingsfile.h, tests directly) and the library reads
// through GetConfigData / GetConfigString.
#pragma once

#include <string>

// The number stored under `key`; a text that is wholly a number reads as that number; 0 when the
// key is missing.
double GetConfigData(const char* key, int flags);
// The text stored under `key` (a number in its shortest form); "" when the key is missing.
// The pointer stays valid until that key is set again or the store is cleared.
const char* GetConfigString(const char* key, int flags);

namespace Settings {
void SetNumber(const std::string& key, double value);
void SetText(const std::string& key, const std::string& value);
bool Has(const std::string& key);
void Clear();
}  // namespace Settings
