// The host settings store and GetConfigData / GetConfigString over it.
#include "platform/framework/settings.h"

#include <map>
#include <variant>

#include "platform/framework/numbertext.h"
#include "platform/win32/plaintext.h"

namespace {
struct Entry {
    bool isNumber = false;
    double number = 0.0;
    std::string text;
};
std::map<std::string, Entry>& Store() {
    // A map's nodes stay put when other keys are added, which keeps the pointers from
    // GetConfigString valid.
    static std::map<std::string, Entry> store;
    return store;
}
}  // namespace

double GetConfigData(const char* key, int) {
    if (!key) return 0.0;
    auto it = Store().find(key);
    if (it == Store().end()) return 0.0;
    if (it->second.isNumber) return it->second.number;
    double n = 0.0;
    // The whole text must be a number: "2.5" gives 2.5, but "2.5 bar" gives 0, the same answer as
    // a missing key. Has tells a missing key from a stored zero.
    return ParseWholeNumber(it->second.text.c_str(), &n) ? n : 0.0;
}

const char* GetConfigString(const char* key, int) {
    if (!key) return "";
    auto it = Store().find(key);
    return it == Store().end() ? "" : it->second.text.c_str();
}

namespace Settings {
void SetNumber(const std::string& key, double value) {
    // Both forms are stored, so GetConfigString can return a pointer to lasting text without
    // formatting the number on each call.
    Store()[key] = Entry{true, value, ShortestNumberText(value)};
}
void SetText(const std::string& key, const std::string& value) {
    Store()[key] = Entry{false, 0.0, value};
}
bool Has(const std::string& key) {
    return Store().count(key) != 0;
}
void Clear() {
    Store().clear();
}
}  // namespace Settings
