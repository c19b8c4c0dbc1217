// Attributes of the material streams the wrapper generates itself, answered from what was stored
// when they were made: the shared answers of every generated stream, and the virtual stream that
// carries a virtual mixer's product to its unit, with the composition the mixing stored.
#include <string>
#include <string_view>

#include "corvelint/corvelwrapper.h"
#include "corvelint/streams/storedrule.h"
#include "platform/framework/ctcollection.h"
#include "platform/framework/ctvalue.h"
#include "platform/win32/utf8.h"

namespace {

using corvel_streams::FindRule;
using corvel_streams::StoredRule;

// A range-tested value that is not above 0 or is a missing mark makes the stream unusable; any
// other missing mark is no value.
constexpr StoredRule kGeneratedRules[] = {
    {"MassFlow", 1, 0, true},          {"HeatFlow", 1000, 0, false}, {"MolarEnthalpy", 1000, 0, false},
    {"Temperature", 1, -273.15, true}, {"Pressure", 1000, 0, false},
};

}  // namespace

bool CorvelWrapper::AnswerGeneratedStream(const char* name, const char* attribute, CTValue* value,
                                          short* status) {
    const std::string_view wanted = attribute;
    if (wanted == "MySubFlowsheet") {
        SetCTValue(value, ParentTextOf(name).c_str());
        *status = 1;
        return true;
    }
    if (wanted == "BriscaName") {
        SetCTValue(value, name);
        *status = 1;
        return true;
    }
    if (wanted == "Outlets" || wanted == "Inlets") {
        char text[kNameBufferSize];
        *status = CopyStoredText(wanted == "Outlets" ? dictOutlets : dictInlets, name, text);
        SetCTSubvalue(value, text);
        return true;
    }
    if (const StoredRule* rule = FindRule(kGeneratedRules, wanted)) {
        *status = AnswerStoredCondition(name, *rule, value);
        return true;
    }
    return false;
}

short CorvelWrapper::GetVirtualStreamAttribute(const char* name, const char* attribute, CTValue* value) {
    if (!attribute || !name) return 0;
    // The stream was made for the unit it feeds, and belongs to that unit's flowsheet.
    char unit[kNameBufferSize];
    std::string parent = GetParentName(CopyStoredText(dictOutlets, name, unit) ? unit : name);
    if (!IsThisFlowSheetSelected(parent.data())) return 0;
    short status = 0;
    if (AnswerGeneratedStream(name, attribute, value, &status)) return status;
    if (std::string_view(attribute) != "CompMolarFraction") return 0;
    int count = 0;
    const short found = GetObjectProperty(name, nullptr, "CompMolarFraction", &count);
    if (!found) throw 1;
    for (int k = 0; k < count; ++k) SetCTSubvalue(value, pdPropertyVector[k], nullptr);
    return found;
}
