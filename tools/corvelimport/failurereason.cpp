// FailureReason: the first attribute of a failed object that the library refuses, asked again.
#include "failurereason.h"

#include <cstring>

#include "corvelint/corvelwrapper.h"
#include "platform/framework/ctcollection.h"
#include "platform/framework/ctref.h"
#include "platform/framework/ctstring.h"
#include "platform/framework/ctvalue.h"
#include "platform/framework/datamap.h"
#include "platform/framework/model.h"

namespace {
// The rule behind each attribute that can make an object unusable.
std::string WhyUnusable(const std::string& attribute) {
    if (attribute == "CompMolarFraction") return "it has no composition";
    if (attribute == "MassFlow" || attribute == "MolarFlow") return attribute + " is missing or not above 0";
    if (attribute.find("Temperature") != std::string::npos) return attribute + " is missing or not above 0 K";
    return "\"" + attribute + "\" is unusable";
}
}  // namespace

std::string FailureReason(CorvelWrapper& wrapper, Model& model, const std::string& name, const char* suffix) {
    const std::string unknown = "its values are unusable";
    Tolvan2ExternalDataMap* map = model._get_pdatamapThe();
    // The walk is over, so the object's category is found from the type dictionaries.
    const struct {
        short category;
        CTDictionary* types;
    } kinds[] = {{1, wrapper.dictStreamTypes}, {3, wrapper.dictNewObjectTypes}, {2, wrapper.dictUnitOpTypes}};
    const CTString* type = nullptr;
    short category = 0;
    for (const auto& kind : kinds) {
        type = kind.types ? static_cast<const CTString*>(kind.types->FindKeyString(name.c_str(), nullptr))
                          : nullptr;
        if (type) {
            category = kind.category;
            break;
        }
    }
    if (!map || !type) return unknown;
    const char* itemClass = map->RetrieveItemMapping(type->GetString());
    MapSet* set = itemClass ? map->RetrieveMapSet((std::string(itemClass) + "::" + suffix).c_str()) : nullptr;
    if (!set) return unknown;
    // The value each attribute answers into, held for the loop (a framework value counts from 0).
    CTRef<CTValue> held = CTRef<CTValue>::Make();
    CTValue* scratch = held.Get();
    for (VariableMapping* m = set->GetFirstMapping(); m; m = set->GetNextMapping()) {
        const char* attribute = *m->szExternalName ? m->szExternalName : m->szVariablePath;
        if (!*attribute) continue;
        scratch->RemoveAllSubvalues();
        scratch->SetValue("<empty>");
        try {
            wrapper.GetAttribute(name.c_str(), attribute, category, scratch);
        } catch (int) {
            return WhyUnusable(attribute);
        } catch (...) {
            return unknown;
        }
    }
    return unknown;
}
