// Attributes of process streams: material streams answer from the conditions stored when the
// walk started, pure-water streams ask the component for flow, enthalpy and molecular weight,
// energy streams answer from what the wrapper connected itself. Units are converted for the
// host here: kelvin to degrees Celsius, pressures, heat flows and enthalpies per 1000.
#include <cstring>
#include <string>
#include <string_view>

#include "corvelint/corvelwrapper.h"
#include "corvelint/streams/missingvalue.h"
#include "corvelint/streams/storedrule.h"
#include "platform/automation/inproc.h"
#include "platform/automation/oledispatchdriver.h"
#include "platform/extraction/contract.h"
#include "platform/framework/ctcollection.h"
#include "platform/framework/ctstring.h"
#include "platform/framework/ctvalue.h"
#include "platform/win32/utf8.h"

namespace {
using namespace extraction;

using corvel_streams::DerivedPerThousand;
using corvel_streams::FindRule;
using corvel_streams::IsMissing;
using corvel_streams::kMissingMark;
using corvel_streams::StoredRule;

constexpr const char* kMainCase = "Case (Main)";

// The range test is made on the stored value, before any conversion.

constexpr StoredRule kMaterialRules[] = {
    {"MassFlow", 1, 0, true},         {"HeatFlow", 1, 0, false},         {"MolarEnthalpy", 1, 0, false},
    {"MassEnthalpy", 1000, 0, false}, {"Temperature", 1, -273.15, true}, {"Pressure", 1000, 0, false},
    {"VapourFraction", 1, 0, false},  {"MolecularWeight", 1, 0, false},
};
// Pure water has its flow, enthalpy and molecular weight from the component.
constexpr StoredRule kPureWaterRules[] = {
    {"Temperature", 1, -273.15, true}, {"Pressure", 1000, 0, false}, {"VapourFraction", 1, 0, false}};
constexpr StoredRule kEnergyRules[] = {{"HeatFlow", 1000, 0, false}};

double Converted(double stored, const StoredRule& rule) {
    if (rule.rangeTested && (!(stored > 0) || stored >= kMissingMark)) throw 1;
    return stored / rule.divisor + rule.offset;
}

double UsableFlow(double flow) {
    if (!(flow > 0) || flow >= kMissingMark) throw 1;
    return flow;
}

// A missing value stays missing when it is converted.
double PerThousand(double value) {
    return IsMissing(value) ? value : value / 1000;
}

}  // namespace

std::string CorvelWrapper::ParentTextOf(const char* name) const {
    const auto* parent = static_cast<const CTString*>(dictParents->FindKeyString(name, nullptr));
    return parent ? parent->str() : kMainCase;
}

// The wrapper's own connection (feeder and product blocks, generated blocks) wins over the
// component's.
short CorvelWrapper::AddConnection(const char* name, CTDictionary* dict, DISPID dispid, CTValue* value) {
    char stored[kNameBufferSize];
    if (CopyStoredText(dict, name, stored)) {
        SetCTSubvalue(value, stored);
        return 1;
    }
    SetCTSubvalue(value, pDataDriver->InvokeMethod<std::string>(dispid, name).c_str());
    return 1;
}

bool CorvelWrapper::AnswerStreamIdentity(const char* name, const char* attribute, const std::string& parent,
                                         CTValue* value, short* status) {
    const std::string_view wanted = attribute;
    if (wanted == "MySubFlowsheet")
        SetCTValue(value, parent.c_str()), *status = 1;
    else if (wanted == "BriscaName")
        SetCTValue(value, name), *status = 1;
    else if (wanted == "Outlets")
        *status = AddConnection(name, dictOutlets, kDispOutlets, value);
    else if (wanted == "Inlets")
        *status = AddConnection(name, dictInlets, kDispInlets, value);
    else
        return false;
    return true;
}

short CorvelWrapper::AnswerStoredCondition(const char* name, const StoredRule& rule, CTValue* value) {
    const CTValue* stored = FindStoredProperty(name, rule.attribute);
    if (!stored) return 0;
    const double number = stored->GetAsDouble();
    // A range-tested value must be usable; any other missing value is simply no value.
    if (!rule.rangeTested && IsMissing(number)) return 0;
    SetCTValue(value, Converted(number, rule));
    return 1;
}

short CorvelWrapper::GetMaterialStreamAttribute(const char* name, const char* attribute, CTValue* value) {
    if (!attribute) return 0;
    std::string parent = ParentTextOf(name);
    if (parent != kMainCase && !IsThisFlowSheetSelected(parent.data())) return 0;
    short status = 0;
    if (AnswerStreamIdentity(name, attribute, parent, value, &status)) return status;
    if (std::strcmp(attribute, "CompMolarFraction") == 0) return AddComponentFractions(name, value);
    if (const StoredRule* rule = FindRule(kMaterialRules, attribute))
        return AnswerStoredCondition(name, *rule, value);
    return 0;
}

// The composition as the component gives it; a failed composition makes the stream unusable,
// after its fractions were added.
short CorvelWrapper::AddComponentFractions(const char* name, CTValue* value) {
    int32_t count = 0;
    double slot = 0.0;
    const int32_t status = pDataDriver->InvokeMethod<int32_t>(kDispComposition, name, &count, &slot);
    if (const double* fractions = GetDoubleArrayFromR8Slot(slot))
        for (int32_t i = 0; i < count; ++i) SetCTSubvalue(value, fractions[i], nullptr);
    if (status == 0) throw 1;
    return static_cast<short>(status);
}

short CorvelWrapper::GetPureWaterStreamAttribute(const char* name, const char* attribute, CTValue* value) {
    if (!attribute) return 0;
    const std::string_view wanted = attribute;
    short status = 0;
    if (AnswerStreamIdentity(name, attribute, ParentTextOf(name), value, &status)) return status;
    if (wanted == "MassFlow") {
        SetCTValue(value, UsableFlow(pDataDriver->InvokeMethod<double>(kDispMassFlow, name)));
        return 1;
    }
    // The component's numbers: a missing one (or one derived from a missing one) is no value.
    auto answer = [&](double number) -> short {
        if (IsMissing(number)) return 0;
        SetCTValue(value, number);
        return 1;
    };
    if (wanted == "HeatFlow") {
        const double enthalpy = pDataDriver->InvokeMethod<double>(kDispMassEnthalpy, name);
        return answer(DerivedPerThousand(enthalpy, pDataDriver->InvokeMethod<double>(kDispMassFlow, name)));
    }
    if (wanted == "MolarEnthalpy")
        return answer(PerThousand(pDataDriver->InvokeMethod<double>(kDispMassEnthalpy, name)));
    if (wanted == "MolecularWeight")
        return answer(pDataDriver->InvokeMethod<double>(kDispMolecularWeight, name));
    if (wanted == "CompMolarFraction") return AddPureWaterFractions(name, value);
    if (const StoredRule* rule = FindRule(kPureWaterRules, wanted))
        return AnswerStoredCondition(name, *rule, value);
    return 0;
}

// Pure water is all water whatever the component's array holds: 1.0 for "H2O", 0 for the rest.
short CorvelWrapper::AddPureWaterFractions(const char* name, CTValue* value) {
    int32_t count = 0;
    double slot = 0.0;
    const int32_t status = pDataDriver->InvokeMethod<int32_t>(kDispComposition, name, &count, &slot);
    SetCTSubvalue(value, 1.0, "H2O");
    for (int32_t i = 1; i < count; ++i) SetCTSubvalue(value, 0.0, nullptr);
    return static_cast<short>(status);
}

short CorvelWrapper::GetEnergyStreamAttribute(const char* name, const char* attribute, CTValue* value) {
    if (!attribute) return 0;
    const std::string_view wanted = attribute;
    char text[kNameBufferSize];
    if (wanted == "MySubFlowsheet") {
        SetCTValue(value, ParentTextOf(name).c_str());
        return 1;
    }
    if (wanted == "Outlets" || wanted == "Inlets") {
        const short found = CopyStoredText(wanted == "Outlets" ? dictOutlets : dictInlets, name, text);
        SetCTSubvalue(value, text);
        return found;
    }
    if (wanted == "UtilityType") {
        const short found = GetNewObjectUtilityName(name, text);
        SetCTValue(value, text);
        return found;
    }
    if (const StoredRule* rule = FindRule(kEnergyRules, wanted))
        return AnswerStoredCondition(name, *rule, value);
    return 0;
}
