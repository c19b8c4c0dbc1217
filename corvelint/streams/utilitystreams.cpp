// Utility streams: what the model needs to cost and size heat exchange with a utility (inlet and
// outlet temperature, cost index, heat capacity, minimum approach and a film coefficient, either
// specified in the simulation or estimated from transport properties), read once when a walk
// starts and answered from the object-property store with the host's units.
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "corvelint/corvelwrapper.h"
#include "corvelint/streams/streamtext.h"
#include "platform/automation/oledispatchdriver.h"
#include "platform/extraction/contract.h"
#include "platform/framework/ctcollection.h"
#include "platform/framework/ctstring.h"
#include "platform/framework/ctvalue.h"

namespace {
using namespace extraction;

using corvel_streams::BoundedName;
using corvel_streams::BstrOut;

constexpr double kUtilityPropertyAbsent =
    1e34;                                      // a transport property or coefficient at or above it is absent
constexpr double kUnusableTemperature = 9e34;  // a stored temperature at or above it must not be used

// What the component delivers for one utility stream.
struct UtilityReadings {
    double coefficient = 0.0, viscosity = 0.0, conductivity = 0.0, density = 0.0;
    double inlet = 0.0, inletState = 0.0, outlet = 0.0, outletState = 0.0;
    double cost = 0.0, enthalpyChange = 0.0, approach = 0.0;
    std::string mode;
};

UtilityReadings ReadUtility(COleDispatchDriver& data, const std::string& name) {
    UtilityReadings r;
    BstrOut mode;  // empty before every call, freed after each stream
    double unused8 = 0.0, unused12 = 0.0;
    int32_t unused10 = 0, unused14 = 0;
    data.InvokeMethod<void>(kDispUtilityData, name, mode.Ref(), &r.coefficient, &r.viscosity, &r.conductivity,
                            &r.density, &r.inlet, &unused8, &r.inletState, &unused10, &r.outlet, &unused12,
                            &r.outletState, &unused14, &r.cost, &r.enthalpyChange, &r.approach);
    r.mode = mode.Text();
    return r;
}

// A utility whose ends have the same temperature is given a small span, on the side its states
// show (a condensing or boiling utility), so that its direction and heat capacity are defined.
void SeparateEqualTemperatures(UtilityReadings& r) {
    if (r.inlet != r.outlet) return;
    if (r.inletState > r.outletState)
        r.outlet = r.inlet - 1.0;
    else if (r.outletState > r.inletState)
        r.inlet = r.outlet - 1.0;
    else
        r.inlet = r.outlet - 0.1;
}

// Enthalpy change per degree, per 1000; a negative quotient is kept as it is. A temperature of
// exactly 0 means that the component has none, so there is no heat capacity either.
double HeatCapacityOf(const UtilityReadings& r) {
    if (r.inlet == 0.0 || r.outlet == 0.0) return kNotAvailable;
    double quotient = 0.0;
    if (r.inlet > r.outlet)
        quotient = r.enthalpyChange / (r.inlet - r.outlet);
    else if (r.outlet > r.inlet)
        quotient = r.enthalpyChange / (r.outlet - r.inlet);
    return quotient < 0 ? quotient : quotient / 1000;
}

double ApproachOf(const UtilityReadings& r) {
    return (r.approach < 0 || r.approach > 1000) ? 10.0 : r.approach;
}

// The transport properties and the coefficient as the model receives them.
struct FilmData {
    double viscosity = kNotAvailable, density = kNotAvailable, conductivity = kNotAvailable;
    double coefficient = kNotAvailable, isCalculated = 0.0;
};

constexpr const char* kStoredNames[] = {
    "InletTemperature", "OutletTemperature", "CostIndex",           "MassHeatCapacity",        "DeltaTmin",
    "Viscosity",        "MassDensity",       "ThermalConductivity", "HeatTransferCoefficient", "IsHTCCalc"};

// The film data by the utility's mode: a specified coefficient, an estimate from transport
// properties (`estimate` takes the viscosity as stored), or nothing available.
template <class Estimate>
FilmData FilmFor(const UtilityReadings& r, Estimate estimate) {
    FilmData film;
    if (r.mode == "HTC-SPECIFY") {
        if (r.coefficient >= 0 && r.coefficient < kUtilityPropertyAbsent)
            film.coefficient = r.coefficient / 1000;
    } else if (r.mode == "PRO-SPECIFY" && r.viscosity < kUtilityPropertyAbsent &&
               r.density < kUtilityPropertyAbsent && r.conductivity < kUtilityPropertyAbsent) {
        film.viscosity = r.viscosity * 1000;
        film.density = r.density;
        film.conductivity = r.conductivity;
        film.isCalculated = 1.0;
        film.coefficient = estimate(film.viscosity);
    }
    return film;
}

// The stored values answered as they are.
bool IsPlainUtilityAttribute(std::string_view attribute) {
    for (const char* plain : {"IsHTCCalc", "MassHeatCapacity", "DeltaTmin", "Viscosity", "MassDensity",
                              "ThermalConductivity", "HeatTransferCoefficient"})
        if (attribute == plain) return true;
    return false;
}

}  // namespace

void CorvelWrapper::PopulateUtilityStreamsTolvanTypes() {
    for (int32_t i = 0; i < nUtilityStreams; ++i) {
        const std::string delivered = pDataDriver->InvokeMethod<std::string>(kDispUtilityName, i);
        const std::string name = BoundedName(delivered);
        PopulateUtilityStreamsList(name.c_str());

        UtilityReadings r = ReadUtility(*pDataDriver, delivered);
        SeparateEqualTemperatures(r);
        const bool cooling = r.inlet > r.outlet;
        const double heatCapacity = HeatCapacityOf(r);

        const FilmData film = FilmFor(r, [&](double viscosity) {
            // Without a heat capacity (or with a negative one) the estimate would be NaN.
            if (heatCapacity < 0) return kNotAvailable;
            return CalculateHTCfromProps(viscosity, r.density, r.conductivity, heatCapacity, cooling);
        });

        double stored[] = {r.inlet,          r.outlet,         r.cost,       heatCapacity,
                           ApproachOf(r),    film.viscosity,   film.density, film.conductivity,
                           film.coefficient, film.isCalculated};
        static_assert(std::size(stored) == std::size(kStoredNames));
        for (size_t k = 0; k < std::size(stored); ++k)
            SetObjectProperty(name.c_str(), &stored[k], kStoredNames[k], 0);
        StoreText(dictStreamTypes, name.c_str(), "UTILITYSTREAM");
    }
}

// Forced-convection film coefficients per 1000, over a length of 0.0254: the shell-side
// correlation (0.36, Reynolds to 0.55) for a cooling utility, the tube-side one (0.023, 0.8)
// otherwise. The operations and their order are fixed, so that results match to the bit.
double CorvelWrapper::CalculateHTCfromProps(double viscosity, double density, double conductivity,
                                            double heatCapacity, bool cooling) {
    if (!(viscosity > 0) || !(density > 0) || !(conductivity > 0)) return kNotAvailable;
    const double m = viscosity * 0.001;
    const double prandtlCubeRoot = std::pow(heatCapacity * 1000 * m / conductivity, 0.3333333333333333);
    const double reynolds = density * 0.0254 / m;
    const double k = conductivity / 0.0254;
    if (cooling) return std::pow(reynolds, 0.55) * (k * 0.00035999999999999997) * prandtlCubeRoot;
    return std::pow(reynolds, 0.8) * (k * 2.3e-5) * prandtlCubeRoot;
}

short CorvelWrapper::GetUtilityStreamAttribute(const char* name, const char* attribute, CTValue* value) {
    if (!attribute) return 0;
    const std::string_view wanted = attribute;
    if (wanted == "MySubFlowsheet") {
        SetCTValue(value, "Case (Main)");
        return 1;
    }
    if (wanted == "BriscaName") {
        SetCTValue(value, name);
        return 1;
    }
    const bool temperature = wanted == "InletTemperature" || wanted == "OutletTemperature";
    if (!temperature && wanted != "CostIndex" && !IsPlainUtilityAttribute(wanted)) return 0;

    const CTValue* stored = FindStoredProperty(name, attribute);
    if (!stored) return 0;
    double number = stored->GetAsDouble();
    if (temperature) {
        if (!(number > 0) || number >= kUnusableTemperature) throw 1;
        number -= 273.15;
    } else if (wanted == "CostIndex") {
        number *= 1000;
    }
    SetCTValue(value, number);
    return 1;
}
