// The data object's column queries that the column readers ask, by name, and the small helpers
// the column files share. Every query takes the column's name first.
#pragma once

#include <cstdint>
#include <string>

#include "platform/automation/oleauto.h"

namespace corvel_columns {

inline constexpr DISPID kDispSectionCount = 36;
inline constexpr DISPID kDispStageNumbering = 37;
inline constexpr DISPID kDispSectionOutlets = 38;
inline constexpr DISPID kDispSectionInlets = 39;
inline constexpr DISPID kDispStageCount = 40;
inline constexpr DISPID kDispListedStages = 41;
inline constexpr DISPID kDispStageNumber = 42;
inline constexpr DISPID kDispStageIndex = 43;
inline constexpr DISPID kDispStageStreams = 44;
inline constexpr DISPID kDispStageTemperature = 45;
inline constexpr DISPID kDispStagePressure = 46;
inline constexpr DISPID kDispStageDuty = 47;
inline constexpr DISPID kDispHasPumpAround = 48;
inline constexpr DISPID kDispPumpAroundId = 49;
inline constexpr DISPID kDispPumpAroundData = 51;
inline constexpr DISPID kDispDecanterStages = 53;
inline constexpr DISPID kDispDecanterData = 54;
inline constexpr DISPID kDispStageComposition = 60;
inline constexpr DISPID kDispStageUtility = 68;
inline constexpr DISPID kDispReboilerType = 80;
inline constexpr DISPID kDispThermosyphon = 81;
inline constexpr DISPID kDispProfile = 85;
inline constexpr DISPID kDispSectionCode = 91;
inline constexpr DISPID kDispVapourProductFlow = 93;
inline constexpr DISPID kDispLiquidProductFlow = 94;

inline constexpr double kMissingMark = 1e35;  // a delivered value at or above it is no value

inline bool IsMissing(double x) {
    return !(x > -kMissingMark && x < kMissingMark);
}

// "(COL2)" for the second of several sections; "" for a column of one section.
inline std::string SectionSuffix(int32_t section, int32_t sections) {
    return sections > 1 ? "(COL" + std::to_string(section + 1) + ")" : std::string();
}

}  // namespace corvel_columns
