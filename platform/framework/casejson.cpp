/*
 * Turns a case into a JSON document and builds items from such a document again. Writing walks
 * items, their variables and nested subvalues, and adds the header fields, which reading ignores.
 * Reading goes from file to text to parsed document to a list of finished items, and only then
 * into the target case. Errors in the document's structure travel as exceptions carrying the place
 * of the fault and become one message at the text-reading function. The ordered JSON type keeps
 * fields and variables in the order they were added.
 */
#include "platform/framework/casejson.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/framework/case.h"
#include "platform/framework/ctitem.h"
#include "platform/framework/ctvalue.h"

namespace {
using json = nlohmann::ordered_json;

// Calls itself for each subvalue, so the nesting of the JSON follows that of the value. Name,
// units and subvalues are left out when absent, and a value of kind None gets no "value" field.
json ValueToJson(const CTValue& v) {
    json out = json::object();
    if (v.HasName()) out["name"] = v.GetName();
    switch (v.GetKind()) {
        case CTValue::Kind::Number: {
            double d = v.GetAsDouble();
            // JSON has no notation for infinities or NaN, and the library would write null, which
            // JsonToValue refuses. They are written as texts instead.
            if (std::isfinite(d))
                out["value"] = d;
            else
                out["value"] = std::isnan(d) ? "nan" : (d > 0 ? "inf" : "-inf");
            break;
        }
        case CTValue::Kind::Integer: out["value"] = v.GetAsLong(); break;
        case CTValue::Kind::Text: out["value"] = v.GetAsString(); break;
        case CTValue::Kind::None: break;
    }
    if (*v.GetUnits()) out["units"] = v.GetUnits();
    if (v.GetSubvalueCount() > 0) {
        json subs = json::array();
        for (long i = 0; i < v.GetSubvalueCount(); ++i) subs.push_back(ValueToJson(*v.GetSubvalueByIndex(i)));
        out["subvalues"] = std::move(subs);
    }
    return out;
}

// The place is a slash-separated path from the document's root, such as
// "/items/2/variables/T/units". It is empty for the root itself.
struct ReadError {
    std::string place;
    std::string what;
};
[[noreturn]] void Fail(const std::string& place, const std::string& what) { throw ReadError{place, what}; }

void JsonToValue(const json& j, const std::string& place, CTValue& v) {
    if (!j.is_object()) Fail(place, "a value must be an object");
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        if (k == "name") {
            if (!it->is_string()) Fail(place + "/name", "must be a text");
            v.SetName(it->get<std::string>().c_str());
        } else if (k == "value") {
            // The integer test comes first because is_number also accepts integers. So 3 is stored
            // through the long overload and 3.0 as a double, which keeps the two kinds apart after
            // a round trip.
            if (it->is_number_integer())
                v.SetValue(it->get<long>(), 0);
            else if (it->is_number())
                v.SetValue(it->get<double>());
            else if (it->is_string())
                v.SetValue(it->get<std::string>().c_str());
            else
                Fail(place + "/value", "must be a number or a text");
        } else if (k == "units") {
            if (!it->is_string()) Fail(place + "/units", "must be a text");
            v.AssignUnits(it->get<std::string>().c_str(), 0, 0);
        } else if (k == "subvalues") {
            if (!it->is_array()) Fail(place + "/subvalues", "must be a list");
            for (size_t i = 0; i < it->size(); ++i) {
                CTValue* sub = new CTValue;
                // The subvalue joins its parent before it is filled, so a failure deeper down
                // leaves no value outside the tree.
                v.AddSubvalue(sub, nullptr, 0);
                JsonToValue((*it)[i], place + "/subvalues/" + std::to_string(i), *sub);
            }
        } else {
            Fail(place + "/" + k, "unknown field");
        }
    }
}

// Reads every item first, so that a bad document adds nothing to the case.
std::vector<CTItem*> ReadItems(const json& doc) {
    if (!doc.is_object()) Fail("", "the document must be one object");
    auto items = doc.find("items");
    if (items == doc.end() || !items->is_array()) Fail("/items", "a list of items is required");
    std::vector<CTItem*> out;
    try {
        for (size_t i = 0; i < items->size(); ++i) {
            const json& it = (*items)[i];
            std::string place = "/items/" + std::to_string(i);
            if (!it.is_object()) Fail(place, "an item must be an object");
            auto name = it.find("name");
            auto cls = it.find("class");
            if (name == it.end() || !name->is_string()) Fail(place + "/name", "a text is required");
            if (cls == it.end() || !cls->is_string()) Fail(place + "/class", "a text is required");
            CTItem* item = new CTItem(name->get<std::string>().c_str(), cls->get<std::string>().c_str());
            // This reference belongs to the list until the caller, or the handler below on
            // failure, releases it. The item is listed before its remaining fields are checked, so
            // that handler reaches it too.
            item->AddRef();
            out.push_back(item);
            for (auto f = it.begin(); f != it.end(); ++f)
                if (f.key() != "name" && f.key() != "class" && f.key() != "variables")
                    Fail(place + "/" + f.key(), "unknown field");
            auto vars = it.find("variables");
            // An item without "variables" is accepted and simply has none.
            if (vars == it.end()) continue;
            if (!vars->is_object()) Fail(place + "/variables", "must be an object");
            for (auto v = vars->begin(); v != vars->end(); ++v) {
                CTValue* value = new CTValue;
                item->AddVariable(v.key().c_str(), value);
                JsonToValue(*v, place + "/variables/" + v.key(), *value);
            }
        }
    } catch (...) {
        for (CTItem* item : out) item->Release();
        throw;
    }
    return out;
}
}  // namespace

std::string WriteCaseJson(const Case& c, const CaseJsonHeader& header, int indent) {
    json doc = json::object();
    doc["source"] = header.source;
    doc["file"] = header.file;
    if (header.hasText) doc["text"] = header.text;
    json items = json::array();
    for (long i = 0; i < c.GetItemCount(); ++i) {
        const CTItem* item = c.GetItemByIndex(i);
        json j = json::object();
        j["name"] = item->_get_szName();
        j["class"] = item->_get_szClassName();
        json vars = json::object();
        for (long k = 0; k < item->GetVariableCount(); ++k)
            vars[item->GetVariableName(k)] = ValueToJson(*item->GetVariableByIndex(k));
        j["variables"] = std::move(vars);
        items.push_back(std::move(j));
    }
    doc["items"] = std::move(items);
    doc["failed"] = header.failed;
    // Invalid UTF-8 in a name or text is replaced by the substitution character; the library's
    // default would throw and lose the whole document. A negative indent gives one line.
    return doc.dump(indent, ' ', false, json::error_handler_t::replace) + "\n";
}

// Returns false with a message such as "a.json: /items/2/name: a text is required"; error may be
// null. Only parse errors and ReadError are turned into messages, other exceptions reach the
// caller.
bool ReadCaseJsonText(const std::string& text, const std::string& origin, Case& target, std::string* error) {
    try {
        std::vector<CTItem*> items = ReadItems(json::parse(text));
        for (CTItem* item : items) {
            target.Add(item, 0);
            // The case took its own reference in Add, so the one from ReadItems is given back.
            item->Release();
        }
        return true;
    } catch (const json::parse_error& e) {
        if (error) *error = origin + ": not valid JSON: " + e.what();
    } catch (const ReadError& e) {
        if (error) *error = origin + ": " + (e.place.empty() ? "/" : e.place) + ": " + e.what;
    }
    return false;
}

bool ReadCaseJson(const std::string& path, Case& target, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = path + ": cannot open the case file";
        return false;
    }
    std::ostringstream text;
    // An empty file yields an empty text, which the parser rejects, so it is reported as invalid
    // JSON.
    text << in.rdbuf();
    return ReadCaseJsonText(text.str(), path, target, error);
}
