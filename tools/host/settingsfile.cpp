// Loading the host settings file into the framework's settings store.
#include "tools/host/settingsfile.h"

#include <nlohmann/json.hpp>

#include "platform/framework/settings.h"
#include "platform/json/jsontext.h"
#include "platform/win32/fileerror.h"
#include "tools/host/textfile.h"

namespace {
// The settings a host gives the library; any other key is a mistake (a typo must not pass
// silently and leave the setting it meant at its default).
constexpr const char* kKnownSettings[] = {"VantorVersion", "ProIIVersion", "BrowseProIIFolder"};

bool IsKnownSetting(const std::string& key) {
    for (const char* known : kKnownSettings)
        if (key == known) return true;
    return false;
}

std::string KnownSettings() {
    std::string list;
    for (const char* known : kKnownSettings) list += (list.empty() ? "" : ", ") + std::string(known);
    return list;
}
}  // namespace

bool LoadSettingsFile(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& place, const std::string& what) {
        if (error) *error = FileError{place, what, path}.Message();
        return false;
    };
    std::string text;
    if (!ReadTextFile(path, "settings file", &text, error)) return false;
    nlohmann::json doc;
    if (FileError problem; !ParseJsonText(text, doc, problem)) return fail(problem.place, problem.what);
    if (!doc.is_object()) return fail("", "the settings file must hold one JSON object");
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (!IsKnownSetting(it.key()))
            return fail("/" + it.key(),
                        "unknown setting \"" + it.key() + "\" (known: " + KnownSettings() + ")");
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (it->is_number())
            Settings::SetNumber(it.key(), it->get<double>());
        else if (it->is_string())
            Settings::SetText(it.key(), it->get<std::string>());
        else
            return fail("/" + it.key(), "setting \"" + it.key() + "\" must be a number or a text");
    }
    return true;
}
