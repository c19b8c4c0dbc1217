// Attributes of the simulator's own unit operations: connections as lists of stream names, the
// duty, the data of a two-sided exchanger and the liquid product, from what discovery, the
// energy streams and the mixing stored and, where nothing is stored, from the component.
#include <cstring>
#include <string>
#include <string_view>

#include "corvelint/corvelwrapper.h"
#include "corvelint/streams/missingvalue.h"
#include "corvelint/streams/streamtext.h"
#include "platform/automation/oledispatchdriver.h"
#include "platform/extraction/contract.h"
#include "platform/framework/ctcollection.h"
#include "platform/framework/ctstring.h"
#include "platform/framework/ctvalue.h"

using namespace extraction;  // the component's queries by name
using corvel_streams::BoundedName;
using corvel_streams::IsMissing;
using corvel_streams::IsUsablePositive;
using corvel_streams::MarkedName;

namespace {

constexpr const char* kMainCase = "Case (Main)";

// A stored number as the unit reports it. A missing mark is no value (status 0), never a number
// made from it.
struct UnitNumber {
    const char* attribute;
    double divisor;
    bool shellCount;  // 0 .. 1000, else written as 0
};
constexpr UnitNumber kUnitNumbers[] = {
    {"Duty", 1000, false},
    {"OverallDirtyCoeff", 1000, false},
    {"NShellsSeries", 1, true},
    {"NShellsParallel", 1, true},
};

}  // namespace

std::string CorvelWrapper::ReportedName(const std::string& stream, const char* unit) {
    return unit && stream == unit ? MarkedName(stream + "(stream)") : stream;
}

short CorvelWrapper::GetUnitOperationAttribute(const char* unitName, const char* attribute, CTValue* value) {
    if (!attribute || !unitName) return 0;
    std::string parent = GetParentName(unitName);
    if (!IsThisFlowSheetSelected(parent.data())) return 0;
    const std::string_view wanted = attribute;
    char text[kNameBufferSize];

    auto add = [&](const std::string& stream) {
        SetCTSubvalue(value, ReportedName(stream, unitName).c_str());
    };
    auto componentName = [&](DISPID dispid, int32_t k) {
        int32_t unused = 0;
        return pDataDriver->InvokeMethod<std::string>(dispid, unitName, k, &unused);
    };
    // The generated inlet of the mixing, else the component's inlets.
    auto feedStreams = [&] {
        if (CopyStoredText(dictInlets, unitName, text)) {
            SetCTSubvalue(value, text);
            return;
        }
        const int32_t n = pDataDriver->InvokeMethod<int32_t>(kDispInletCount, unitName);
        for (int32_t k = 0; k < n; ++k) add(componentName(kDispInletName, k));
    };
    // The energy streams that run the way `dict` says (inlet dictionary: they leave the unit).
    auto energyStreams = [&](CTDictionary* dict) {
        for (const std::string& e : EnergyStreamsOn(unitName, dict)) add(e);
    };

    if (wanted == "MySubFlowsheet") {
        SetCTValue(value, CopyStoredText(dictParents, unitName, text) ? text : kMainCase);
        return 1;
    }
    if (wanted == "Outlets") {
        const int32_t n = pDataDriver->InvokeMethod<int32_t>(kDispOutletCount, unitName);
        for (int32_t k = 0; k < n; ++k) {
            const std::string s = BoundedName(componentName(kDispOutletName, k));
            const CTValue* flow = FindStoredProperty(s.c_str(), "MassFlow");
            if (flow && IsUsablePositive(flow->GetAsDouble()) && !s.empty()) add(s);
        }
        energyStreams(dictInlets);
        return 1;
    }
    if (wanted == "Inlets") {
        feedStreams();
        energyStreams(dictOutlets);
        return 1;
    }
    if (wanted == "FeedStreams") {
        feedStreams();
        return 1;
    }
    if (wanted == "ProductStreams") {
        if (CopyStoredText(dictOutlets, unitName, text)) {
            SetCTSubvalue(value, text);
            return 1;
        }
        // Over the outlet count, asking for the inlet of the same index.
        const int32_t n = pDataDriver->InvokeMethod<int32_t>(kDispOutletCount, unitName);
        for (int32_t k = 0; k < n; ++k)
            add(pDataDriver->InvokeMethod<std::string>(kDispProductOfFeed, unitName,
                                                       componentName(kDispInletName, k)));
        return 1;
    }
    if (wanted == "LiquidProduct") {
        SetCTValue(value, LiquidProductOf(unitName).c_str());
        return 1;
    }
    for (const UnitNumber& rule : kUnitNumbers) {
        if (wanted != rule.attribute) continue;
        const CTValue* number = FindStoredProperty(unitName, rule.attribute);
        if (!number || IsMissing(number->GetAsDouble())) return 0;
        double x = number->GetAsDouble() / rule.divisor;
        if (rule.shellCount && (x < 0 || x > 1000)) x = 0;
        SetCTValue(value, x);
        return 1;
    }
    CTDictionary* exchangerText = wanted == "HeatXMethod"        ? dictHxModes
                                  : wanted == "TubeSideFeed"     ? dictTubeFeeds
                                  : wanted == "TubeSideProduct"  ? dictTubeProducts
                                  : wanted == "ShellSideFeed"    ? dictShellFeeds
                                  : wanted == "ShellSideProduct" ? dictShellProducts
                                                                 : nullptr;
    if (exchangerText) {
        CopyStoredText(exchangerText, unitName, text);
        SetCTValue(value, text);
        return 1;
    }
    if (wanted == "PropertyTable") return GetUnitOpPropertyTable(unitName, value);
    return 0;
}

// The last outlet that is all liquid (or, for a stirred tank, any outlet with a known vapour
// fraction); without one, the last all-vapour outlet; else "".
std::string CorvelWrapper::LiquidProductOf(const char* unitName) {
    const int32_t n = pDataDriver->InvokeMethod<int32_t>(kDispOutletCount, unitName);
    std::string candidate, accepted;
    bool found = false;
    CTDictionary* types = TypeDictionaryOf(CategoryOfCurrentObject());
    for (int32_t k = 0; k < n; ++k) {
        int32_t unused = 0;
        const std::string s =
            BoundedName(pDataDriver->InvokeMethod<std::string>(kDispOutletName, unitName, k, &unused));
        const CTValue* stored = FindStoredProperty(s.c_str(), "VapourFraction");
        if (!stored) continue;
        const double v = stored->GetAsDouble();
        if (v == 1.0) candidate = s;
        const auto* type =
            types ? static_cast<const CTString*>(types->FindKeyString(unitName, nullptr)) : nullptr;
        if (!type) continue;
        if (v == 0 || (*type == "CSTR" && !IsMissing(v))) {
            accepted = s;
            found = true;
        }
    }
    return ReportedName(found ? accepted : candidate, unitName);
}
