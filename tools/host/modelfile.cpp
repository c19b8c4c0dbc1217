// The model file: its strict reader into the model's classes, item mappings and map sets.
#include "tools/host/modelfile.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <unordered_set>

#include "platform/framework/model.h"
#include "platform/json/jsontext.h"
#include "platform/win32/fileerror.h"
#include "tools/host/textfile.h"

namespace {
using json = nlohmann::ordered_json;

// A problem at a place of the document ("/" for the document as a whole); the file is named
// where the error leaves the loader.
[[noreturn]] void Fail(const std::string& place, const std::string& what) {
    throw FileError{place.empty() ? "/" : place, what, ""};
}

// Besides rejecting unknown fields, this is the type check that callers rely on before they look
// members up. A misspelt "clases" at the top level, where place is empty, is reported at
// "/clases".
void OnlyFields(const json& obj, const std::string& place, std::initializer_list<const char*> allowed) {
    if (!obj.is_object()) Fail(place, "must be an object");
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        bool known = false;
        for (const char* a : allowed) known = known || it.key() == a;
        if (!known) Fail(place + "/" + it.key(), "unknown field");
    }
}

// An optional field that is absent comes back as an empty text, so callers can't tell it from one
// given as "". A required field only has to be present: whether it may be empty is for the caller
// to check.
std::string TextField(const json& obj, const char* key, const std::string& place, bool required) {
    auto it = obj.find(key);
    if (it == obj.end()) {
        if (required) Fail(place + "/" + key, "missing");
        return {};
    }
    if (!it->is_string()) Fail(place + "/" + key, "must be a text");
    return it->get<std::string>();
}

ModelClass ReadClass(const json& c, const std::string& place) {
    OnlyFields(c, place, {"name", "variables"});
    ModelClass cls;
    cls.name = TextField(c, "name", place, true);
    if (cls.name.empty()) Fail(place + "/name", "must not be empty");
    auto vars = c.find("variables");
    // A class without a "variables" field is accepted and has none.
    if (vars == c.end()) return cls;
    if (!vars->is_array()) Fail(place + "/variables", "must be a list");
    // The set lives for one class, so two classes may use the same variable name.
    std::unordered_set<std::string> seen;
    for (size_t i = 0; i < vars->size(); ++i) {
        const json& v = (*vars)[i];
        std::string vp = place + "/variables/" + std::to_string(i);
        ModelVariable var;
        // A bare text is the short form of a variable: "Duty" gives the same result as {"name":
        // "Duty"}, with empty units.
        if (v.is_string()) {
            var.name = v.get<std::string>();
        } else {
            // An entry that is neither a text nor an object, such as a number, is refused here
            // with "must be an object".
            OnlyFields(v, vp, {"name", "units"});
            var.name = TextField(v, "name", vp, true);
            var.units = TextField(v, "units", vp, false);
        }
        if (var.name.empty()) Fail(vp, "a variable needs a name");
        if (!seen.insert(var.name).second) Fail(vp, "variable \"" + var.name + "\" is listed twice");
        cls.variables.push_back(std::move(var));
    }
    return cls;
}

// Adds one map set to the map that ReadModel is still building. `names` is shared by all calls for
// one document, which is how a repeated name is found. A failure halfway leaves a partly filled
// set, but only in a map that is then discarded.
void ReadMapSet(const json& s, const std::string& place, Tolvan2ExternalDataMap& map,
                std::set<std::string>& names) {
    OnlyFields(s, place, {"name", "mappings"});
    std::string name = TextField(s, "name", place, true);
    if (!names.insert(name).second) Fail(place + "/name", "map set \"" + name + "\" is listed twice");
    MapSet* set = map.AddMapSet(name.c_str());
    auto mappings = s.find("mappings");
    if (mappings == s.end()) return;
    if (!mappings->is_array()) Fail(place + "/mappings", "must be a list");
    for (size_t i = 0; i < mappings->size(); ++i) {
        const json& m = (*mappings)[i];
        std::string mp = place + "/mappings/" + std::to_string(i);
        OnlyFields(m, mp, {"externalName", "variablePath", "units", "defaultValue"});
        // All four texts are optional. The braces evaluate them from left to right, so the order
        // here also decides which wrong type is reported first.
        std::string fields[4] = {TextField(m, "externalName", mp, false),
                                 TextField(m, "variablePath", mp, false), TextField(m, "units", mp, false),
                                 TextField(m, "defaultValue", mp, false)};
        // The limit counts bytes: a text of 254 bytes passes and one of 255 fails, and a non-ASCII
        // character in UTF-8 takes more than one of them.
        for (const std::string& f : fields)
            if (f.size() > 254) Fail(mp, "a mapping text holds at most 254 characters");
        set->Add(VariableMapping::Make(fields[0].c_str(), fields[1].c_str(), fields[2].c_str(),
                                       fields[3].c_str()));
    }
}

// Works in two phases. Everything is first read into the local `classes` and `map`, where any
// problem throws, and the model is touched only by the last statements. New checks belong before
// those statements, or a bad file could leave the model half loaded.
void ReadModel(const json& doc, Model& model) {
    OnlyFields(doc, "", {"format", "classes", "itemMappings", "mapSets", "comment"});
    auto format = doc.find("format");
    int64_t formatNumber = 0;
    // The test for a missing field must come first, since the iterator can't be dereferenced at
    // the end.
    if (format == doc.end() || !JsonIntegerIn(*format, 1, 1, &formatNumber)) Fail("/format", "must be 1");
    std::vector<ModelClass> classes;
    if (auto c = doc.find("classes"); c != doc.end()) {
        if (!c->is_array()) Fail("/classes", "must be a list");
        std::unordered_set<std::string> seen;
        for (size_t i = 0; i < c->size(); ++i) {
            // The class is read in full before its name is compared, so an error inside a repeated
            // class is reported ahead of the repetition.
            ModelClass cls = ReadClass((*c)[i], "/classes/" + std::to_string(i));
            if (!seen.insert(cls.name).second)
                Fail("/classes/" + std::to_string(i), "class \"" + cls.name + "\" is listed twice");
            classes.push_back(std::move(cls));
        }
    }
    auto map = std::make_unique<Tolvan2ExternalDataMap>();
    // Records that a mapping field was present, not that it held anything: an empty "itemMappings"
    // object still gives the model a new data map, while a document with neither field leaves the
    // model's map alone.
    bool hasMap = false;
    if (auto im = doc.find("itemMappings"); im != doc.end()) {
        if (!im->is_object()) Fail("/itemMappings", "must be an object of object type to class");
        for (auto it = im->begin(); it != im->end(); ++it) {
            if (!it->is_string()) Fail("/itemMappings/" + it.key(), "must be a class name");
            // The class name is not compared with the classes read above.
            map->AddItemMapping(it.key().c_str(), it->get<std::string>().c_str());
        }
        hasMap = true;
    }
    if (auto ms = doc.find("mapSets"); ms != doc.end()) {
        if (!ms->is_array()) Fail("/mapSets", "must be a list");
        std::set<std::string> names;
        for (size_t i = 0; i < ms->size(); ++i)
            ReadMapSet((*ms)[i], "/mapSets/" + std::to_string(i), *map, names);
        hasMap = true;
    }
    for (ModelClass& cls : classes) model.AddClass(std::move(cls));
    if (hasMap) model.SetDataMap(std::move(map));
}
}  // namespace

// Problems arrive in two ways: ParseJsonText fills `problem` and answers false, while ReadModel
// throws. Both end in the same message below.
bool LoadModelText(const std::string& text, const std::string& origin, Model& model, std::string* error) {
    json doc;
    FileError problem;
    if (ParseJsonText(text, doc, problem)) {
        try {
            ReadModel(doc, model);
            return true;
        } catch (FileError& e) {
            problem = std::move(e);
        }
    }
    // Set after the catch, because moving the exception into `problem` replaces its file with the
    // empty one from Fail.
    problem.file = origin;
    if (error) *error = problem.Message();
    return false;
}

bool LoadModelFile(const std::string& path, Model& model, std::string* error) {
    std::string text;
    // ReadTextFile has already written its message, so the failure is passed on as it is.
    if (!ReadTextFile(path, "model file", &text, error)) return false;
    return LoadModelText(text, path, model, error);
}
