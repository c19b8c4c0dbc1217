// The distillation column of a unit, as read from the unit's "column" object of the case file.
//
// A column has sections; a section has stages, from the top (index 0) to the bottom. The file
// names stages by their position (1 at the top); the queries speak of two other things: the
// stage index (0-based position) and the simulator's stage number. With the plain numbering a
// stage's number is its index; with the shifted numbering the stages are counted from the
// bottom, the reboiler being 0, the trays 2 upwards and the condenser two above the top tray
// (so that the condenser's feed stage is its number - 2 and the reboiler's its number + 2).
//
// Everything the queries hand out by address (the listed stages, the decanter stages, the
// profile arrays, the CString arrays of stream names) lives here, in the immutable loaded case,
// so that it stays valid while a data object serves the case.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/win32/cstring.h"

namespace extrabridge {

inline constexpr double kColumnMissing = 1e35;  // the component's missing-value mark

struct ColumnStage {
    double temperature = kColumnMissing;  // K
    double pressure = kColumnMissing;     // Pa
    double duty = kColumnMissing;         // W; a stage with a duty is a listed stage
    bool hasDuty = false;
    double vapourFlow = kColumnMissing;  // kg/s of vapour product leaving the stage
    double liquidFlow = kColumnMissing;  // kg/s of liquid product leaving the stage
    std::vector<CString> streams;        // product streams leaving the stage
    std::vector<double> vapourComposition;
    std::vector<double> liquidComposition;
    bool hasVapourComposition = false;
    bool hasLiquidComposition = false;
    std::string utility;  // the utility serving the stage's duty
};

struct ColumnPumpAround {
    std::string id;
    int32_t stage = 0;                          // index of the stage it returns to (where it sits)
    int32_t drawStage = 0;                      // index of the stage it draws from
    double temperatureChange = kColumnMissing;  // K
    double sign = kColumnMissing;               // below 0: the return is colder than the draw
};

struct ColumnDecanter {
    int32_t stage = 0;                          // index
    double returnTemperature = kColumnMissing;  // K
    double duty = kColumnMissing;               // W
    double massFlow = kColumnMissing;           // kg/s
};

struct ColumnThermosyphon {
    double productTemperature = kColumnMissing;    // K, for products without a temperature of their own
    double massFlow = kColumnMissing;              // kg/s through the reboiler
    double outletPressure = kColumnMissing;        // Pa
    double outletTemperature = kColumnMissing;     // K
    double outletVapourFraction = kColumnMissing;  // fraction
};

struct ColumnSection {
    std::vector<ColumnStage> stages;
    std::vector<ColumnPumpAround> pumpArounds;
    std::vector<ColumnDecanter> decanters;
    std::string reboilerType;
    bool hasThermosyphon = false;
    ColumnThermosyphon thermosyphon;
    std::vector<CString> inlets;
    std::vector<CString> outlets;

    // Derived when the column is read.
    std::vector<int32_t> listedStages;    // indices of the stages with a duty or a pump-around
    std::vector<int32_t> decanterStages;  // each decanter stage's number + 1
    std::vector<double> profileTemperatures;
    std::vector<double> profilePressures;
    std::vector<int32_t> pumpAroundAt;  // per stage index: the pump-around sitting there, or -1
    std::vector<int32_t> decanterAt;    // per stage index: the decanter there, or -1
    std::unordered_map<std::string, size_t> pumpAroundById;
};

struct ColumnData {
    bool shiftedNumbering = false;
    std::vector<ColumnSection> sections;

    // The section of a 0-based section index, or null.
    const ColumnSection* Section(int32_t s) const {
        return s >= 0 && static_cast<size_t>(s) < sections.size() ? &sections[static_cast<size_t>(s)]
                                                                  : nullptr;
    }
    // The stage number of a stage index, -1 for an index the section does not have.
    int32_t NumberOf(const ColumnSection& section, int32_t index) const;
    // The stage index of a stage number, -1 for a number the section does not have.
    int32_t IndexOf(const ColumnSection& section, int32_t number) const;
    // The stage of an index, or null.
    static const ColumnStage* Stage(const ColumnSection& section, int32_t index) {
        return index >= 0 && static_cast<size_t>(index) < section.stages.size()
                   ? &section.stages[static_cast<size_t>(index)]
                   : nullptr;
    }
};

}  // namespace extrabridge
