// "PropertyTable" of the simulator's own units: one heating or cooling curve per process side,
// from each inlet to the outlet that belongs to it (or, for a unit fed through the mixing's
// generated inlet, from that inlet to the first outlet). A pure substance that changes phase at
// one temperature gets a two-point table spread over 0.05 K.
#include <cmath>
#include <string>

#include "corvelint/corvelwrapper.h"
#include "corvelint/streams/streamtext.h"
#include "platform/automation/inproc.h"
#include "platform/automation/oledispatchdriver.h"
#include "platform/extraction/contract.h"
#include "platform/framework/ctcollection.h"
#include "platform/framework/ctvalue.h"
#include "platform/win32/cstring.h"

using namespace extraction;  // the component's queries by name
using corvel_streams::BoundedName;

namespace {
using namespace extraction;

constexpr int32_t kRequestedPoints = 10;
constexpr int32_t kPhaseCodeUnsettled = 2;
constexpr int32_t kPhaseCodeVapourFractionGiven = 3;
constexpr double kPhaseChangeSpan = 0.05;     // K over which a pure side's phase change is spread
constexpr double kChangeThreshold = 0.01;     // K or fraction: a real change of a pure side
constexpr double kNoChangeThreshold = 0.001;  // K or fraction: no change at all

// The state of one side as the component settles it.
struct SideEnds {
    double tIn = 0, pIn = 0, vfIn = 0;
    double tOut = 0, pOut = 0, vfOut = 0;
    int32_t codeIn = kPhaseCodeUnsettled, codeOut = kPhaseCodeUnsettled;
};

// What one request passes by reference to every call it makes.
struct RequestSlots {
    int32_t n = kRequestedPoints;
    double a = 0.0, b = 0.0;
    VARIANT_BOOL answered = VARIANT_FALSE;
};

// The curve's arrays as the component handed them out.
struct Curve {
    int32_t status = 0;
    const double* t = nullptr;
    const double* vf = nullptr;
    const double* h = nullptr;
    const double* p = nullptr;
};

std::string WithoutTrailingMarks(std::string name) {
    while (!name.empty() && name.back() == '!') name.pop_back();
    return name;
}

// Settles the side's ends (DISPID 57) and asks for its curve between them (DISPID 56), both
// for `stream`. The lower end is the inlet of a heated side and the outlet of a cooled one.
Curve AskSideCurve(COleDispatchDriver& driver, const char* stream, SideEnds& e, RequestSlots& slots) {
    driver.InvokeMethod<int32_t>(kDispSettleEnds, stream, &e.tIn, &e.pIn, &slots.a, &e.vfIn, &e.codeIn,
                                 &e.tOut, &e.pOut, &slots.b, &e.vfOut, &e.codeOut, true, &slots.answered);
    const bool heated = e.tOut > e.tIn;
    const double tLow = heated ? e.tIn : e.tOut, tHigh = heated ? e.tOut : e.tIn;
    const double pLow = heated ? e.pIn : e.pOut, pHigh = heated ? e.pOut : e.pIn;
    const bool lowGiven = (heated ? e.codeIn : e.codeOut) == kPhaseCodeVapourFractionGiven;
    const bool highGiven = (heated ? e.codeOut : e.codeIn) == kPhaseCodeVapourFractionGiven;
    const double vfLow = lowGiven ? (heated ? e.vfIn : e.vfOut) : 0.0;
    const double vfHigh = highGiven ? (heated ? e.vfOut : e.vfIn) : 1.0;
    double tSlot = 0, unusedNumber = 0, vfSlot = 0, hSlot = 0, pSlot = 0;
    int32_t unusedI4 = 0;
    Curve c;
    c.status = driver.InvokeMethod<int32_t>(kDispSideCurve, stream, tLow, tHigh, pLow, pHigh, lowGiven, vfLow,
                                            highGiven, vfHigh, &slots.n, &tSlot, &unusedNumber, &vfSlot,
                                            &hSlot, &unusedI4, &pSlot);
    c.t = GetDoubleArrayFromR8Slot(tSlot);
    c.vf = GetDoubleArrayFromR8Slot(vfSlot);
    c.h = GetDoubleArrayFromR8Slot(hSlot);
    c.p = GetDoubleArrayFromR8Slot(pSlot);
    return c;
}

// True when one component of the stream's composition has a mole fraction of exactly 1.
bool IsPureStream(COleDispatchDriver& driver, const char* stream) {
    int32_t count = 0;
    double slot = 0;
    driver.InvokeMethod<int32_t>(kDispComposition, stream, &count, &slot);
    const double* fractions = GetDoubleArrayFromR8Slot(slot);
    for (int32_t k = 0; fractions && k < count; ++k)
        if (fractions[k] == 1.0) return true;
    return false;
}

}  // namespace

short CorvelWrapper::GetUnitOpPropertyTable(const char* unitName, CTValue* value) {
    RequestSlots slots;
    char generatedInlet[kNameBufferSize];
    if (CopyStoredText(dictInlets, unitName, generatedInlet)) {
        // Fed through the mixing's generated inlet: one side, named by the unit's first outlet.
        SideEnds ends;
        ends.tIn = StoredNumberOr(generatedInlet, "Temperature", 0.0);
        ends.pIn = StoredNumberOr(generatedInlet, "Pressure", 0.0);
        ends.vfIn = StoredNumberOr(generatedInlet, "VapourFraction", 0.0);
        int32_t unused = 0;
        const std::string out = BoundedName(
            pDataDriver->InvokeMethod<std::string>(kDispOutletName, unitName, int32_t{0}, &unused));
        ends.tOut = StoredNumberOr(out.c_str(), "Temperature", 0.0);
        ends.pOut = StoredNumberOr(out.c_str(), "Pressure", 0.0);
        ends.vfOut = StoredNumberOr(out.c_str(), "VapourFraction", 0.0);
        const Curve curve = AskSideCurve(*pDataDriver, out.c_str(), ends, slots);
        if (curve.status != 0)
            SetPropertyTableCTvalue(value, generatedInlet, curve.t, curve.vf, curve.h, curve.p, slots.n);
        return static_cast<short>(curve.status);
    }

    // One side per inlet. Any side's table makes the request a success: a failing last side
    // must not hide the tables of the sides before it.
    bool tabled = false;
    const int32_t inlets = pDataDriver->InvokeMethod<int32_t>(kDispInletCount, unitName);
    for (int32_t i = 0; i < inlets; ++i) {
        int32_t unused = 0;
        const std::string in =
            BoundedName(pDataDriver->InvokeMethod<std::string>(kDispInletName, unitName, i, &unused));
        if (pDataDriver->InvokeMethod<std::string>(kDispUnitType, unitName) == "HX2SIDE" &&
            IsItOneSidedExchanger(CString(unitName)) &&
            in == pDataDriver->InvokeMethod<std::string>(kDispUnitUtility, unitName))
            continue;  // the utility's side

        const bool pure = IsPureStream(*pDataDriver, in.c_str());
        SideEnds ends;
        ends.tIn = pDataDriver->InvokeMethod<double>(kDispStreamTemperature, in);
        ends.pIn = StoredNumberOr(in.c_str(), "Pressure", 0.0);
        std::string out = BoundedName(
            WithoutTrailingMarks(pDataDriver->InvokeMethod<std::string>(kDispProductOfFeed, unitName, in)));
        if (out.empty()) {
            unused = 0;
            out = BoundedName(pDataDriver->InvokeMethod<std::string>(kDispOutletName, unitName, i, &unused));
        }
        ends.tOut = pDataDriver->InvokeMethod<double>(kDispStreamTemperature, out);
        ends.pOut = StoredNumberOr(out.c_str(), "Pressure", 0.0);
        ends.vfIn = StoredNumberOr(in.c_str(), "VapourFraction", 0.0);
        ends.vfOut = StoredNumberOr(out.c_str(), "VapourFraction", 0.0);
        const double hIn = StoredNumberOr(in.c_str(), "MassEnthalpy", 0.0);
        const double hOut = StoredNumberOr(out.c_str(), "MassEnthalpy", 0.0);

        // A pure side whose enthalpy falls with its temperature but rises with its vapour
        // fraction changes phase as its pressure drops: it is tabled as a phase change.
        bool reversal = false;
        if (pure && std::fabs(ends.tIn - ends.tOut) > kChangeThreshold &&
            std::fabs(ends.vfOut - ends.vfIn) > kChangeThreshold) {
            const double dH = hOut - hIn;
            reversal = dH / (ends.tOut - ends.tIn) < 0 && dH / (ends.vfOut - ends.vfIn) > 0;
            if (ends.tOut > ends.tIn && ends.pIn > ends.pOut) ends.pIn = ends.pOut;
        }
        const Curve curve = AskSideCurve(*pDataDriver, in.c_str(), ends, slots);
        if (curve.status == 0) continue;
        tabled = true;
        const std::string name = ReportedName(in, unitName);
        if ((std::fabs(ends.tIn - ends.tOut) < kNoChangeThreshold || reversal) && pure &&
            std::fabs(ends.vfIn - ends.vfOut) > kNoChangeThreshold)
            SetPhaseChangeTable(value, name.c_str(), in.c_str(), out.c_str(), ends.tIn, ends.vfIn, ends.vfOut,
                                curve.p, slots.n);
        else
            SetPropertyTableCTvalue(value, name.c_str(), curve.t, curve.vf, curve.h, curve.p, slots.n);
    }
    return tabled ? 1 : 0;
}

// The two-point table of a pure side that changes phase at one temperature T0 (the inlet's
// stored temperature, else the settled one): it is spread over 0.05 K above T0 when the side
// evaporates and below it when it condenses, and the outlet's temperature follows.
void CorvelWrapper::SetPhaseChangeTable(CTValue* value, const char* name, const char* in, const char* out,
                                        double tIn, double vfIn, double vfOut, const double* properties,
                                        int32_t n) {
    const CTValue* stored = FindStoredProperty(in, "Temperature");
    const double t0 = stored ? stored->GetAsDouble() : tIn;
    const double h1 = StoredNumberOr(in, "MassEnthalpy", 0.0) / 1000,
                 h2 = StoredNumberOr(out, "MassEnthalpy", 0.0) / 1000;
    const bool evaporates = vfOut > vfIn;
    const double t[2] = {evaporates ? t0 : t0 - kPhaseChangeSpan, evaporates ? t0 + kPhaseChangeSpan : t0};
    const double vf[2] = {evaporates ? vfIn : vfOut, evaporates ? vfOut : vfIn};
    const double h[2] = {evaporates ? h1 : h2, evaporates ? h2 : h1};
    StoreNumber(out, "Temperature", evaporates ? t[1] : t[0]);
    SetPropTableforZeroDT(value, name, t, vf, h, properties, n);
}
