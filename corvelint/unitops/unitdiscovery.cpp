// Unit-operation discovery: when the walk reaches a unit, its block type, duty and exchanger
// sides are learned and stored, and what the unit needs is generated at once: its energy
// streams, the decomposition of a column, a virtual mixer in front of several inlets.
#include <string>
#include <string_view>

#include "corvelint/corvelwrapper.h"
#include "corvelint/streams/missingvalue.h"
#include "corvelint/streams/streamtext.h"
#include "platform/automation/oledispatchdriver.h"
#include "platform/extraction/contract.h"
#include "platform/framework/ctcollection.h"
#include "platform/win32/cstring.h"

using namespace extraction;  // the component's queries by name
using corvel_streams::BoundedName;
using corvel_streams::BstrOut;
using corvel_streams::IsMissing;

namespace {

bool IsOneOf(const std::string& type, std::initializer_list<std::string_view> types) {
    for (std::string_view t : types)
        if (type == t) return true;
    return false;
}

// What DISPID 90 fills: seven texts (null when the component gives none) and four numbers.
struct ExchangerTexts {
    BstrOut mode, oneSideMark, otherSideMark, tubeFeed, tubeProduct, shellFeed, shellProduct;
    double shellsInSeries = 0, shellsInParallel = 0, dirtyCoefficient = 0, unused = 0;
};

// The text, or null when the component wrote none.
struct HeldText {
    explicit HeldText(const BstrOut& b) : present(!b.IsNull()), text(b.Text()) {}
    const char* get() const { return present ? text.c_str() : nullptr; }
    bool present;
    std::string text;
};

}  // namespace

void CorvelWrapper::GetUnitOpObject(int i, char* name) {
    // The component counts unit operations from 0.
    const std::string unit =
        BoundedName(pDataDriver->InvokeMethod<std::string>(kDispUnitOpName, int32_t{i - 1}));
    CopyBounded(name, kNameBufferSize, unit);
    const char* u = unit.c_str();

    std::string parent = GetParentName(unit);
    if (!IsThisFlowSheetSelected(parent.data())) return;

    const std::string type = pDataDriver->InvokeMethod<std::string>(kDispUnitType, u);
    double duty = pDataDriver->InvokeMethod<double>(kDispUnitDuty, u);
    SetObjectProperty(u, &duty, "Duty", 0);
    if (type == "PFR") {
        duty = -duty;  // the reactor's heat is booked with the opposite sign; this one is used below
        SetObjectProperty(u, &duty, "Duty", 0);
    }

    // The texts are freed when this function returns, whether or not DISPID 90 was asked.
    ExchangerTexts x;
    if (type == "HX2SIDE")
        pDataDriver->InvokeMethod<void>(kDispExchanger, u, x.mode.Ref(), x.oneSideMark.Ref(),
                                        x.otherSideMark.Ref(), x.tubeFeed.Ref(), x.tubeProduct.Ref(),
                                        x.shellFeed.Ref(), x.shellProduct.Ref(), &x.shellsInSeries,
                                        &x.shellsInParallel, &x.dirtyCoefficient, &x.unused);
    const bool oneSided = type == "HX2SIDE" && (!x.oneSideMark.IsNull() || !x.otherSideMark.IsNull());

    const char* recorded = oneSided ? "HX1SIDE" : type.c_str();
    if (unit.find('.') != std::string::npos)
        PopulateDefDictionaries(u, recorded, kUnitOpCategory, parent.c_str());
    else
        StoreText(dictUnitOpTypes, u, recorded);

    if (type == "HX2SIDE" && !oneSided) {
        SetObjectProperty(u, &x.shellsInSeries, "NShellsSeries", 0);
        SetObjectProperty(u, &x.shellsInParallel, "NShellsParallel", 0);
        SetObjectProperty(u, &x.dirtyCoefficient, "OverallDirtyCoeff", 0);
        const HeldText tubeFeed(x.tubeFeed), tubeProduct(x.tubeProduct), shellFeed(x.shellFeed),
            shellProduct(x.shellProduct), mode(x.mode);
        SetHX2SideInfoDictionaries(u, tubeFeed.get(), tubeProduct.get(), shellFeed.get(), shellProduct.get(),
                                   mode.get());
    }

    // The block type as the component gave it decides, not the recorded one.
    if (pDataDriver->InvokeMethod<bool>(kDispEnergyFromSimulation, u)) {
        AddUnitOpEnergyStream(u);
    } else if (pDataDriver->InvokeMethod<bool>(kDispEnergyLinked, u)) {
        AddUnitOpEnergyStream(u);
    } else if ((IsOneOf(type, {"HX1SIDE", "FLASNONADIABATIC", "DECANTER", "CSTR", "PFR"}) || oneSided) &&
               duty != 0 && !IsMissing(duty)) {
        const std::string utility = pDataDriver->InvokeMethod<std::string>(kDispUnitUtility, u);
        // An empty utility name names no utility.
        AddVirtualUnitOpEnergyStream(u, utility.empty() ? nullptr : utility.c_str());
    }

    if (type == "DISTILL")
        AddNecessaryColumnUnitOpsAndStreams(u);
    else if (!IsOneOf(type, {"MIXER", "HX2SIDE", "HXMULTI", "KOLVEX", "CSTR", "PFR"}))
        CheckForUnitOpMultipleInlets(u);
}

bool CorvelWrapper::IsItOneSidedExchanger(CString name) {
    if (pDataDriver->InvokeMethod<std::string>(kDispUnitType, name.GetString()) != "HX2SIDE") return false;
    return !pDataDriver->InvokeMethod<std::string>(kDispUnitUtility, name.GetString()).empty();
}
