// The case a simulator would hold, as read from a case file.
//
// This is the in-memory form of the case file (docs/case-format.md): lists in the simulator's
// order, values in SI as delivered (K, Pa, kg/s, J/kg, W, kg/kmol). A value the file does not give
// holds kMissingValue, the component's missing-value marker, so that it is answered as missing
// and never invented. Every name lookup is hashed; a loaded CaseData is immutable and shared by
// the data objects that serve it, so addresses of its arrays stay valid while one of them lives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "extractor/columndata.h"
#include "platform/extraction/contract.h"

namespace extrabridge {

using extraction::kMissingValue;

// Transport data of the two phases, in the order the curve queries hand them out: liquid
// viscosity, vapour viscosity (Pa s), liquid density, vapour density (kg/m3), liquid thermal
// conductivity, vapour thermal conductivity (W/(m K)). A value not given is kMissingValue.
inline constexpr int kPhasePropertyCount = 6;
struct PhaseProperties {
    double values[kPhasePropertyCount] = {kMissingValue, kMissingValue, kMissingValue,
                                          kMissingValue, kMissingValue, kMissingValue};
};

// The most points the component puts into one curve it makes.
inline constexpr int kMaxCurvePoints = 1000;

// One point of a curve given point by point: K, mass fraction, J/kg and the phases' data.
struct CurvePoint {
    double temperature = kMissingValue;
    double vapourFraction = kMissingValue;
    double massEnthalpy = kMissingValue;
    PhaseProperties phases;
};

// A heating or cooling curve the case gives point by point, in order of rising temperature.
// It belongs either to the side of a unit that the library names by one stream, or to a
// column's side (condenser, reboiler, pump-around) named by the column, the phase of its feed,
// its pump-around identifier and, optionally, its stage.
struct CurveData {
    std::string stream;               // "" for a column's curve
    std::string column;               // "" for a stream's curve
    std::string phase;                // "V" or "L"
    std::string pumpAround;           // "" except for a pump-around
    long stage = -1;                  // the stage number the library passes; -1: any
    double massFlow = kMissingValue;  // kg/s through a column's side
    std::vector<CurvePoint> points;
};

struct StreamData {
    std::string name;
    std::string streamClass;                 // MATERIALSTREAM, PUREWATER, HEATSTREAM or WORKSTREAM
    double temperature = kMissingValue;      // K
    double pressure = kMissingValue;         // Pa
    double vapourFraction = kMissingValue;   // mass-based fraction, 0 .. 1
    double molecularWeight = kMissingValue;  // kg/kmol
    double massFlow = kMissingValue;         // kg/s
    double massEnthalpy = kMissingValue;     // J/kg
    double duty = kMissingValue;             // W, heat and work streams only
    bool hasComposition = false;
    std::vector<double> composition;  // mole fractions, in the order of `components`
    std::string from;                 // the unit it leaves, "" for none
    std::string to;                   // the unit it enters, "" for none
    PhaseProperties phases;           // transport data of its liquid and vapour
};

struct UtilityData {
    std::string name;
    std::string mode;                                // "HTC-SPECIFY", "PRO-SPECIFY" or any other text
    double heatTransferCoefficient = kMissingValue;  // W/(m2 K)
    double viscosity = kMissingValue;                // Pa s
    double thermalConductivity = kMissingValue;      // W/(m K)
    double density = kMissingValue;                  // kg/m3
    double inletTemperature = kMissingValue;         // K
    double outletTemperature = kMissingValue;        // K
    double inletState = kMissingValue;               // vapour fraction at the inlet
    double outletState = kMissingValue;              // vapour fraction at the outlet
    double costIndex = kMissingValue;                // cost per unit of heat, as the simulator gives it
    double enthalpyChange = kMissingValue;           // J/kg across the utility
    double dtMin = kMissingValue;                    // K
};

// One energy stream of a unit, as the simulation connects it.
struct EnergyStreamData {
    std::string name;
    std::string type = "HEATSTREAM";  // HEATSTREAM or WORKSTREAM
    double duty = kMissingValue;      // W, as the simulator reports it (before the sign)
    int32_t sign = 1;                 // 1 keeps the duty, any other number negates it
    bool entersUnit = true;           // "direction": "in" (true) or "out"
};

// The two sides and the shells of a heat exchanger. A text the file leaves out stays null in
// kDispExchanger (no text), a number the missing-value marker.
struct ExchangerData {
    std::optional<std::string> mode, tubeFeed, tubeProduct, shellFeed, shellProduct;
    bool oneSided = false;  // one side is a utility: kDispExchanger then fills its third text
    double shellsInSeries = kMissingValue;
    double shellsInParallel = kMissingValue;
    double overallDirtyCoefficient = kMissingValue;  // W/(m2 K)
};

struct UnitData {
    std::string name;
    std::string type;             // the simulator's block type: HEATER, COOLER, HX2SIDE, DISTILL, ...
    double duty = kMissingValue;  // W
    std::string utility;          // the utility it uses, "" for none
    std::vector<std::string> inlets;
    std::vector<std::string> outlets;
    std::vector<std::pair<std::string, std::string>> productOf;  // inlet -> its outlet
    // The unit's energy streams (kDispEnergyFromSimulation to kDispEnergySign).
    bool energyFromSimulation = false;  // kDispEnergyFromSimulation
    bool energyLinked = false;          // kDispEnergyLinked
    std::vector<EnergyStreamData> energyStreams;
    bool hasExchanger = false;  // kDispExchanger answers TRUE
    ExchangerData exchanger;
    std::shared_ptr<const ColumnData> column;  // a distillation column's sections, or null
};

// Hashed lookup by name with string_view keys (no copy per query).
struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
using NameIndex = std::unordered_map<std::string, size_t, NameHash, std::equal_to<>>;

// The key of a column side's curves: column, phase and pump-around identifier.
inline std::string ColumnCurveKey(std::string_view column, std::string_view phase,
                                  std::string_view pumpAround) {
    std::string key(column);
    key.append(1, '\0').append(phase).append(1, '\0').append(pumpAround);
    return key;
}

struct CaseData {
    std::string fileName;  // the file it was read from
    std::vector<std::string> components;
    std::vector<std::string> flowsheets;  // the sub-flowsheets, e.g. "HIER"
    std::vector<StreamData> streams;
    std::vector<std::string> feeds;
    std::vector<std::string> products;
    std::vector<UtilityData> utilities;
    std::vector<UnitData> units;
    std::vector<CurveData> curves;   // curves given point by point
    NameIndex streamCurveIndex;      // stream name -> its curve
    NameIndex inletUnitIndex;        // stream name -> the first unit listing it among its inlets
    NameIndex firstOutletUnitIndex;  // stream name -> the first unit whose first outlet it is
    // ColumnCurveKey -> the curves of that column side
    std::unordered_map<std::string, std::vector<size_t>> columnCurveIndex;
    int curvePoints = 0;  // points of a curve the component makes; 0: as the caller asks

    NameIndex streamIndex;
    NameIndex utilityIndex;
    NameIndex unitIndex;
    NameIndex flowsheetIndex;

    const StreamData* FindStream(std::string_view name) const { return Find(streams, streamIndex, name); }
    const UtilityData* FindUtility(std::string_view name) const {
        return Find(utilities, utilityIndex, name);
    }
    const UnitData* FindUnit(std::string_view name) const { return Find(units, unitIndex, name); }
    const CurveData* FindStreamCurve(std::string_view name) const {
        return Find(curves, streamCurveIndex, name);
    }
    const UnitData* UnitFedBy(std::string_view stream) const { return Find(units, inletUnitIndex, stream); }
    const UnitData* UnitFirstLeftBy(std::string_view stream) const {
        return Find(units, firstOutletUnitIndex, stream);
    }
    bool HasFlowsheet(std::string_view name) const {
        return flowsheetIndex.find(name) != flowsheetIndex.end();
    }

  private:
    template <class T>
    static const T* Find(const std::vector<T>& list, const NameIndex& index, std::string_view name) {
        auto it = index.find(name);
        return it == index.end() ? nullptr : &list[it->second];
    }
};

}  // namespace extrabridge
