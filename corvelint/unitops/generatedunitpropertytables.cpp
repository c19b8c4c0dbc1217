// "PropertyTable" of a column's generated condenser, reboiler, pump-around or decanter: the
// component's curve along the column stage that the block's feed comes from, or, when it has
// none, a straight line over 0.5 K built from the stage duty. Either way the mass flow, heat
// flow, enthalpy and end temperatures learnt on the way are stored on the block's streams, where
// the generated-stream getters find them.
#include <cmath>
#include <string>
#include <vector>

#include "corvelint/corvelwrapper.h"
#include "corvelint/streams/missingvalue.h"
#include "platform/automation/inproc.h"
#include "platform/automation/oledispatchdriver.h"
#include "platform/extraction/contract.h"
#include "platform/framework/ctcollection.h"
#include "platform/framework/ctvalue.h"
#include "platform/win32/utf8.h"

namespace {
using namespace extraction;

constexpr int32_t kRequestedPoints = 10;
constexpr int32_t kFlashCodeVapourFractionGiven = 3;
constexpr int32_t kDefaultFlashCode = 2;
constexpr int32_t kAllStreamsSelector = -1;  // argument 5 of the curve call
constexpr double kFallbackSpan = 0.5;        // K between the product and the feed of the straight line
constexpr const char* kThermosyphon = "THERMOSYPHON";

// A stored flash code truncated to a whole number; one beyond the integers (a missing mark)
// is no code.
int32_t WholeCode(double code) {
    return std::fabs(code) < 2147483647.0 ? static_cast<int32_t>(code) : kDefaultFlashCode;
}

// One end of the curve the component is asked for.
struct CurveEnd {
    double temperature = 0;
    double pressure = 0;
    bool vapourFractionGiven = false;
    double vapourFraction = 0;
};

}  // namespace

short CorvelWrapper::GetNewUnitOpPropertyTable(const char* block, const char* column, CTValue* value) {
    char feed[kNameBufferSize], product[kNameBufferSize], phase[kNameBufferSize], pumpAround[kNameBufferSize];
    CopyStoredText(dictInlets, block, feed);
    CopyStoredText(dictOutlets, block, product);
    CopyStoredText(dictPhases, feed, phase);
    CopyStoredText(dictPumpAroundIDs, feed, pumpAround);
    int feedStage = -1;
    GetNewObjectStageIndex(feed, &feedStage);
    const double tIn = StoredNumberOr(feed, "Temperature", 0.0), pIn = StoredNumberOr(feed, "Pressure", 0.0);
    const double vfIn = StoredNumberOr(feed, "VapourFraction", 0.0);
    const double tOut = StoredNumberOr(product, "Temperature", 0.0),
                 pOut = StoredNumberOr(product, "Pressure", 0.0);
    const double vfOut = StoredNumberOr(product, "VapourFraction", 0.0);
    const CTValue* feedCode = FindStoredProperty(feed, "FlashCode");
    const int32_t feedFlashCode = feedCode ? WholeCode(feedCode->GetAsDouble()) : kDefaultFlashCode;
    const int32_t sections =
        nMultiSectionColumns != 0 ? pDataDriver->InvokeMethod<int32_t>(kDispSectionCount, column) : 1;
    int32_t n = kRequestedPoints;

    // The feed is the lower end of a heated side, the higher end of a cooled one.
    const bool heated = tOut > tIn;
    CurveEnd lower{heated ? tIn : tOut, heated ? pIn : pOut, false, 0.0};
    CurveEnd higher{heated ? tOut : tIn, heated ? pOut : pIn, false, 1.0};
    CurveEnd& feedEnd = heated ? lower : higher;
    if (feedFlashCode == kFlashCodeVapourFractionGiven)
        feedEnd.vapourFractionGiven = true, feedEnd.vapourFraction = vfIn;

    const int32_t stage = pDataDriver->InvokeMethod<int32_t>(kDispStageNumber, column, sections - 1,
                                                             static_cast<int32_t>(feedStage));
    const std::string reboilerType =
        pDataDriver->InvokeMethod<std::string>(kDispReboilerType, column, int32_t{1});
    const std::string feedPhase = phase;
    const CTValue* productCode = FindStoredProperty(product, "FlashCode");
    if (productCode && productCode->GetAsDouble() == static_cast<double>(kFlashCodeVapourFractionGiven)) {
        if (feedPhase == "L" && reboilerType != kThermosyphon)
            higher.vapourFractionGiven = true, higher.vapourFraction = vfOut;
        else if (feedPhase == "V")
            lower.vapourFractionGiven = true, lower.vapourFraction = vfOut;
    }
    const bool thermosyphonFeed =
        feedPhase == "L" && reboilerType == kThermosyphon && StoredNumberOr(feed, "MassFlow", 0.0) > 0;

    double massFlow = 0.0, unusedNumber = 0.0;
    double temperatureSlot = 0.0, vapourFractionSlot = 0.0, enthalpySlot = 0.0, propertySlot = 0.0;
    int32_t unusedI4 = 0;
    const int32_t made = pDataDriver->InvokeMethod<int32_t>(
        kDispColumnCurve, column, sections, stage, phase, kAllStreamsSelector, pumpAround, lower.temperature,
        higher.temperature, lower.pressure, higher.pressure, lower.vapourFractionGiven, lower.vapourFraction,
        higher.vapourFractionGiven, higher.vapourFraction, &massFlow, &n, &temperatureSlot, &unusedNumber,
        &vapourFractionSlot, &enthalpySlot, &unusedI4, &propertySlot);
    const double* t = GetDoubleArrayFromR8Slot(temperatureSlot);
    const double* vf = GetDoubleArrayFromR8Slot(vapourFractionSlot);
    const double* h = GetDoubleArrayFromR8Slot(enthalpySlot);
    const double* p = GetDoubleArrayFromR8Slot(propertySlot);

    // A curve claimed without points or arrays cannot be read: it is treated as no curve.
    if (made != 0 && n >= 1 && t && vf && h && p) {
        // The curve runs from its lower end to its higher one, so each stream takes the state of
        // the end it was asked as: a cooled side's feed (a condenser's vapour, a pump-around's
        // or decanter's draw) is the last point, not the first.
        const int32_t feedAt = heated ? 0 : n - 1, productAt = n - 1 - feedAt;
        if (!thermosyphonFeed) StoreNumber(feed, "MassFlow", massFlow);
        StoreNumber(feed, "HeatFlow", h[feedAt] * massFlow);
        StoreNumber(feed, "MolarEnthalpy", h[feedAt]);
        if (pumpAround[0] != '\0') {
            StoreNumber(product, "MassFlow", massFlow);
            StoreNumber(product, "HeatFlow", h[productAt] * massFlow);
            StoreNumber(product, "MolarEnthalpy", h[productAt]);
        }
        SetPropertyTableCTvalue(value, feed, t, vf, h, p, n);
        if (pumpAround[0] == '\0' && (feedPhase == "V" || feedPhase == "L")) {
            StoreNumber(feed, "Temperature", t[feedAt]);
            StoreNumber(product, "Temperature", t[productAt]);
        }
        return static_cast<short>(made);
    }
    return StraightLinePropertyTable(block, column, feed, product, sections, n, value);
}

// The table without the component's curve: the feed's state follows from the product's and
// the stage duty, and the table runs straight from the product (first point) to the feed.
short CorvelWrapper::StraightLinePropertyTable(const char* block, const char* column, const char* feed,
                                               const char* product, int32_t sections, int32_t n,
                                               CTValue* value) {
    const short status = CopyStoredText(dictOutlets, block, nullptr);
    const double massFlow = pDataDriver->InvokeMethod<double>(kDispMassFlow, product);
    // Without a flow the feed's enthalpy is a division by zero: no table rather than an infinite one.
    if (!(massFlow > 0) || corvel_streams::IsMissing(massFlow)) return 0;
    const double hOut = pDataDriver->InvokeMethod<double>(kDispMassEnthalpy, product);
    int stage = -1;
    GetNewObjectStageIndex(block, &stage);
    const double duty =
        pDataDriver->InvokeMethod<double>(kDispStageDuty, column, sections - 1, static_cast<int32_t>(stage));
    // A missing enthalpy or duty would make every enthalpy of the line a missing mark's multiple.
    if (corvel_streams::IsMissing(hOut) || corvel_streams::IsMissing(duty)) return 0;
    StoreNumber(feed, "MassFlow", massFlow);

    // The top stage (every condenser) gives heat up from its feed; the others take it in.
    const bool top = stage == 0;
    const double tOut = StoredNumberOr(product, "Temperature", 0.0);
    const double heatFlow = top ? hOut * massFlow + duty : hOut * massFlow - duty;
    const double hIn = heatFlow / massFlow;
    const double direction = top ? 1.0 : -1.0;
    StoreNumber(feed, "HeatFlow", heatFlow);
    StoreNumber(feed, "MolarEnthalpy", hIn);
    StoreNumber(feed, "Temperature", tOut + direction * kFallbackSpan);
    StoreNumber(feed, "Pressure", StoredNumberOr(product, "Pressure", 0.0));

    const int32_t points = n < 2 ? 2 : n;
    std::vector<double> t(static_cast<size_t>(points)), vf(static_cast<size_t>(points), 0.0);
    std::vector<double> h(static_cast<size_t>(points)), p(static_cast<size_t>(points) * 6, 0.0);
    for (int32_t i = 0; i < points; ++i) {
        const double f = static_cast<double>(i) / static_cast<double>(points - 1);
        t[static_cast<size_t>(i)] = tOut + direction * kFallbackSpan * f;
        h[static_cast<size_t>(i)] = hOut + (hIn - hOut) * f;
    }
    SetPropertyTableCTvalue(value, feed, t.data(), vf.data(), h.data(), p.data(), points);
    return status;
}
