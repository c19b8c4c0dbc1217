// Loading the host settings file into the framework's settings store.
#include "tools/host/settingsfile.h"

#include <nlohmann/json.hpp>

#include "platform/framework/settings.h"
#include "tools/host/textfile.h"

bool LoadSettingsFile(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = path + ": " + what;
        return false;
    };
    std::string text;
    if (!ReadTextFile(path, "settings file", &text, error)) return false;
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        return fail(std::string("not valid JSON: ") + e.what());
    }
    if (!doc.is_object()) return fail("the settings file must hold one JSON object");
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (it->is_number())
            Settings::SetNumber(it.key(), it->get<double>());
        else if (it->is_string())
            Settings::SetText(it.key(), it->get<std::string>());
        else
            return fail("setting \"" + it.key() + "\" must be a number or a text");
    }
    return true;
}
