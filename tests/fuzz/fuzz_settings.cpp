// Fuzz target: the settings-file reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzzsupport.h"
#include "platform/framework/settings.h"
#include "tools/host/settingsfile.h"

// Loads the input as a settings file, looks up two settings whether or not the load succeeded, and
// clears the settings so that they do not carry over to the next input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = fuzz::WriteScratchFile("settings.json", fuzz::Text(data, size));
    std::string error;
    if (!LoadSettingsFile(path, &error) && error.empty()) __builtin_trap();  // a refusal always says why
    GetConfigData("VantorVersion", 0);
    GetConfigString("ProIIVersion", 0);
    Settings::Clear();
    return 0;
}
