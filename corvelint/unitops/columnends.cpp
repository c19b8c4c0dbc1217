// The two ends of a column section: the condenser on the top stage and the reboiler on the
// bottom stage, each with its feed stream from the column, its product (one of the simulator's
// streams, or a thermosyphon's outlet), its duty and a virtual energy stream; a nearly pure end
// also gives its product a flash code and a vapour fraction.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "corvelint/corvelwrapper.h"
#include "corvelint/streams/streamtext.h"
#include "corvelint/unitops/columnqueries.h"
#include "platform/automation/inproc.h"
#include "platform/automation/oledispatchdriver.h"
#include "platform/framework/ctcollection.h"
#include "platform/win32/utf8.h"

using namespace corvel_columns;
using corvel_streams::BoundedName;
using corvel_streams::BstrOut;
using corvel_streams::MarkedName;

namespace {

constexpr double kPureFraction = 0.999;       // a mole fraction above it makes an end pure
constexpr double kUnknownTemperature = 1e20;  // condenser products at or above it are passed over
constexpr double kFlashCodeVapourFraction = 3.0;
constexpr double kFlashCodeThermosyphon = 2.0;

// The streams the component lists for a stage, copied out of its array.
std::vector<std::string> StageStreams(COleDispatchDriver& data, const std::string& column, int32_t s,
                                      int32_t number) {
    BSTR slot = nullptr;
    const int32_t count = data.InvokeMethod<int32_t>(kDispStageStreams, column, s, number, &slot);
    const CString* names = TakeStringArrayFromBstrSlot(&slot);
    std::vector<std::string> out;
    for (int32_t i = 0; names && i < count; ++i) out.push_back(BoundedName(names[i].GetString()));
    return out;
}

// True when any mole fraction of the composition at a stage is above 0.999.
bool IsPure(COleDispatchDriver& data, const std::string& column, int32_t section, int32_t number,
            const char* phase, const std::string& pumpAround) {
    int32_t count = 0;
    double slot = 0.0;
    data.InvokeMethod<int32_t>(kDispStageComposition, column, section, number, phase, int32_t{-1}, pumpAround,
                               &count, &slot);
    const double* fractions = GetDoubleArrayFromR8Slot(slot);
    for (int32_t i = 0; fractions && i < count; ++i)
        if (fractions[i] > kPureFraction) return true;
    return false;
}

// The vapour fraction of a pure end's product from the stage's vapour and liquid product flows;
// -1 when either flow is missing or both are 0 (no fraction is computed from them).
double ProductVapourFraction(COleDispatchDriver& data, const std::string& column, int32_t s, int32_t index) {
    const double a = data.InvokeMethod<double>(kDispVapourProductFlow, column, s, index);
    const double b = data.InvokeMethod<double>(kDispLiquidProductFlow, column, s, index);
    if (IsMissing(a) || IsMissing(b) || !(a + b > 0)) return -1.0;
    return a / (a + b);
}

bool Contains(const int* stages, int count, int stage) {
    return stages && std::find(stages, stages + std::max(count, 0), stage) != stages + std::max(count, 0);
}

}  // namespace

void CorvelWrapper::AddColumnCondenserAndReboiler(CString column, int section, CString suffix, int* stages,
                                                  int count, bool topFree, bool bottomFree) {
    std::string u = column.GetString();
    // A column is a flowsheet of its own: its ends are made only when the column itself is
    // selected.
    if (!IsThisFlowSheetSelected(u.data())) return;
    const int32_t s = section;
    const int32_t code = pDataDriver->InvokeMethod<int32_t>(kDispSectionCode, u, s);
    double condenserDuty = 0.0, reboilerDuty = 0.0, temperatureSlot = 0.0, pressureSlot = 0.0;
    int32_t stageCount = 0, points = 0;
    const bool ok = pDataDriver->InvokeMethod<bool>(kDispProfile, u, code, &condenserDuty, &reboilerDuty,
                                                    &stageCount, &points, &temperatureSlot, &pressureSlot);
    const double* t = GetDoubleArrayFromR8Slot(temperatureSlot);
    const double* p = GetDoubleArrayFromR8Slot(pressureSlot);
    if (!ok || points < 2 || !t || !p) return;
    const bool top = Contains(stages, count, 0);
    const bool bottom = Contains(stages, count, stageCount - 1);
    const bool shifted = pDataDriver->InvokeMethod<int32_t>(kDispStageNumbering, u) == 2;
    // The profile is copied before the next calls: the arrays are the component's.
    const double t1 = t[1], p1 = p[1], tBelow = t[points - 2], pBelow = p[points - 2], tLast = t[points - 1],
                 pLast = p[points - 1];
    if (topFree && top) {
        const int32_t base = pDataDriver->InvokeMethod<int32_t>(kDispStageNumber, u, s, int32_t{0});
        AddColumnCondenser(column, section, suffix, base, shifted, condenserDuty, t1, p1);
    }
    if (bottomFree && bottom) {
        const int32_t base = pDataDriver->InvokeMethod<int32_t>(kDispStageNumber, u, s, stageCount - 1);
        AddColumnReboiler(column, section, code, suffix, base, shifted, reboilerDuty, tBelow, pBelow, tLast,
                          pLast, stageCount - 1);
    }
}

void CorvelWrapper::AddColumnCondenser(CString column, int section, CString suffix, int baseStage,
                                       bool shifted, double duty, double temperature, double pressure) {
    const std::string u = column.GetString(), x = suffix.GetString();
    const int32_t s = section;
    const std::string condenser = MarkedName("Condenser" + x + "@" + u);
    const std::string feed = MarkedName("To Condenser" + x + "@" + u);
    RegisterColumnObject(condenser, "CONDENSER", u, s);
    RegisterColumnObject(feed, "COLSTREAM", u, s);

    const int32_t number = shifted ? baseStage - 2 : baseStage + 1;
    const int32_t index = pDataDriver->InvokeMethod<int32_t>(kDispStageIndex, u, s, number);
    PopulateInfoDictionaries(feed.c_str(), nullptr, condenser.c_str(), nullptr, index, "V", nullptr, nullptr);
    StoreNumber(feed, "Temperature", temperature);
    StoreNumber(feed, "Pressure", pressure);
    StoreNumber(feed, "VapourFraction", 1.0);
    StoreNumber(feed, "FlashCode", kFlashCodeVapourFraction);

    // The product is the coldest listed stream with a known temperature (the first of equals),
    // else the first listed.
    const std::vector<std::string> listed = StageStreams(*pDataDriver, u, s, baseStage);
    const std::string* product = listed.empty() ? nullptr : &listed.front();
    double coldest = kUnknownTemperature;
    for (const std::string& name : listed) {
        const double t = StoredNumberOr(name.c_str(), "Temperature", kUnknownTemperature);
        if (t < coldest) coldest = t, product = &name;
    }

    char pumpAround[kNameBufferSize];
    GetNewObjectPumpAroundID(u.c_str(), pumpAround);
    const bool pure = IsPure(*pDataDriver, u, s + 1, number, "V", pumpAround);
    PopulateInfoDictionaries(condenser.c_str(), feed.c_str(), product ? product->c_str() : nullptr, nullptr,
                             0, nullptr, nullptr, nullptr);
    if (pure && product) {
        StoreNumber(*product, "FlashCode", kFlashCodeVapourFraction);
        const double vf = ProductVapourFraction(*pDataDriver, u, s, 0);
        if (vf >= 0) StoreNumber(*product, "VapourFraction", vf);
    }

    StoreNumber(condenser, "Duty", duty);
    const std::string utility = pDataDriver->InvokeMethod<std::string>(kDispStageUtility, u, s, int32_t{0});
    // No energy stream carries a duty the component does not have.
    if (!IsMissing(duty)) AddVirtualUnitOpEnergyStream(condenser.c_str(), utility.c_str());
}

void CorvelWrapper::AddColumnReboiler(CString column, int section, int sectionCode, CString suffix,
                                      int baseStage, bool shifted, double duty, double temperature2,
                                      double pressure2, double temperature1, double pressure1,
                                      int lastStage) {
    const std::string u = column.GetString(), x = suffix.GetString();
    const int32_t s = section;
    const std::string reboiler = MarkedName("Reboiler" + x + "@" + u);
    const std::string feed = MarkedName("To Reboiler" + x + "@" + u);
    RegisterColumnObject(reboiler, "REBOILER", u, s);
    RegisterColumnObject(feed, "COLSTREAM", u, s);

    const bool thermosyphon =
        pDataDriver->InvokeMethod<std::string>(kDispReboilerType, u, int32_t{sectionCode}) == "THERMOSYPHON";
    BstrOut unused3, unused4;
    double productTemperature = kMissingMark, massFlow = kMissingMark, unused7 = 0.0, unused8 = 0.0,
           outletPressure = kMissingMark, outletTemperature = kMissingMark,
           outletVapourFraction = kMissingMark, unused12 = 0.0;
    bool working = false;
    if (thermosyphon)
        working = pDataDriver->InvokeMethod<bool>(kDispThermosyphon, u, int32_t{sectionCode}, unused3.Ref(),
                                                  unused4.Ref(), &productTemperature, &massFlow, &unused7,
                                                  &unused8, &outletPressure, &outletTemperature,
                                                  &outletVapourFraction, &unused12);

    const int32_t number = working ? baseStage : shifted ? baseStage + 2 : baseStage - 1;
    const int32_t index = pDataDriver->InvokeMethod<int32_t>(kDispStageIndex, u, s, number);
    PopulateInfoDictionaries(feed.c_str(), nullptr, reboiler.c_str(), nullptr, index, "L", nullptr, nullptr);
    StoreNumber(feed, "Temperature", working ? temperature1 : temperature2);
    StoreNumber(feed, "Pressure", working ? pressure1 : pressure2);
    StoreNumber(feed, "VapourFraction", 0.0);
    StoreNumber(feed, "FlashCode", thermosyphon ? kFlashCodeThermosyphon : kFlashCodeVapourFraction);

    // The product is the first listed stream, unless its temperature is unknown or below the
    // bottom stage's and a second one has a believable temperature. A thermosyphon's products
    // without a temperature of their own have the one its data gives; otherwise a missing
    // temperature counts as the missing-value mark.
    const std::vector<std::string> listed = StageStreams(*pDataDriver, u, s, baseStage);
    const double fallback = thermosyphon ? productTemperature : kMissingMark;
    const std::string* product = listed.empty() ? nullptr : &listed.front();
    if (listed.size() >= 2) {
        const double first = StoredNumberOr(listed[0].c_str(), "Temperature", fallback);
        const double second = StoredNumberOr(listed[1].c_str(), "Temperature", fallback);
        if ((first > 1e30 || first < temperature1) && second < 10000) product = &listed[1];
    }

    if (!thermosyphon) {
        // The product leaves at the reboiler stage's own temperature when that differs.
        if (product && index >= 0) {
            const double t = pDataDriver->InvokeMethod<double>(kDispStageTemperature, u, s, index + 1);
            const double current = StoredNumberOr(product->c_str(), "Temperature", 0.0);
            if (std::fabs(t - current) > 0.001 && temperature1 <= t && t < 1000)
                StoreNumber(*product, "Temperature", t);
        }
        PopulateInfoDictionaries(reboiler.c_str(), feed.c_str(), product ? product->c_str() : nullptr,
                                 nullptr, lastStage, nullptr, nullptr, nullptr);
    }

    char pumpAround[kNameBufferSize];
    GetNewObjectPumpAroundID(u.c_str(), pumpAround);
    const bool pure = IsPure(*pDataDriver, u, s + 1, number, "L", pumpAround);
    if (pure && !thermosyphon && product) {
        StoreNumber(*product, "FlashCode", kFlashCodeVapourFraction);
        // The vapour fraction is read on the reboiler stage, below the feed stage.
        const double vf = index < 0 ? -1.0 : ProductVapourFraction(*pDataDriver, u, s, index + 1);
        if (vf >= 0) StoreNumber(*product, "VapourFraction", vf);
    }
    if (working) {
        // Each section's thermosyphon has an outlet of its own, named with the section suffix.
        const std::string outlet = MarkedName("Reboiler Outlet" + x + "@" + u);
        RegisterColumnObject(outlet, "COLSTREAM", u, s);
        StoreNumber(outlet, "Temperature", outletTemperature);
        StoreNumber(outlet, "Pressure", outletPressure);
        StoreNumber(outlet, "VapourFraction", outletVapourFraction);
        StoreNumber(feed, "MassFlow", massFlow);
        StoreNumber(outlet, "MassFlow", massFlow);
        PopulateInfoDictionaries(reboiler.c_str(), feed.c_str(), outlet.c_str(), nullptr, lastStage, nullptr,
                                 nullptr, nullptr);
    }

    StoreNumber(reboiler, "Duty", duty);
    const std::string utility =
        pDataDriver->InvokeMethod<std::string>(kDispStageUtility, u, s, int32_t{lastStage});
    if (!IsMissing(duty)) AddVirtualUnitOpEnergyStream(reboiler.c_str(), utility.c_str());
}
