// Fuzz target: the registry-file parser, then the lookups the library makes of a loaded file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzzsupport.h"
#include "platform/win32/environment.h"
#include "platform/win32/registry.h"

// Writes the input to a scratch file, points CORVELINT_REGISTRY at it and reloads, so that the key
// and value lookups that follow run against what was parsed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = fuzz::WriteScratchFile("registry.reg", fuzz::Text(data, size));
    SetEnvironmentVariableA("CORVELINT_REGISTRY", path.c_str());
    RegistryReload();
    RegistryLoadError();
    for (const char* sub :
         {"SOFTWARE\\CorvelTech\\Vantor\\38.0\\vntr", "SOFTWARE\\Classes\\CLSID", "SOFTWARE"}) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, sub, 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
        char buffer[256];
        DWORD length = sizeof buffer, type = 0;
        RegQueryValueExA(key, "cortop", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &length);
        // The length goes in as the buffer's size and comes out as the data's size, so it is set
        // again before the second query.
        length = sizeof buffer;
        RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &length);
        RegCloseKey(key);
    }
    return 0;
}
