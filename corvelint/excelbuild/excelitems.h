// Small helpers of the workbook import for reading and writing item variables and for joining
// items. Every variable is touched only when the item's class has it, so a model without a
// variable makes the import skip that value, never fail. The import names its variables by
// `Var`; each is found by name once per class layout and then by its slot.
#pragma once

#include <cstdint>
#include <string>

class CTItem;
class CTValue;

namespace excelbuild {

// Size of every name and text buffer of the import (names are at most 255 bytes).
inline constexpr size_t kTextSize = 256;

// A cell text that stands for "nothing": "", the two quote marks "" or "<empty>".
bool CountsAsEmpty(const char* text);

// The variables the import reads and writes (their names are the enumerators').
enum class Var : std::uint8_t {
    MySubFlowsheet,
    Duty,
    TubeSideFeed,
    TubeSideProduct,
    ShellSideFeed,
    ShellSideProduct,
    Inlets,
    Outlets,
    PropertyTable,
    Temperature,
    MolarEnthalpy,
    HeatFlow,
    CompMolarFraction,
    BriscaName,
    Splits,
};

// The item's variable, or null when it has none of that name.
CTValue* Variable(CTItem* item, Var var);
// The setters answer whether the item has the variable (and so took the value).
bool SetText(CTItem* item, Var var, const char* text);
// The units the import writes: "C", "kJ*s^-1" and "kJ*kgmole^-1".
enum class Units : std::uint8_t { Celsius, Power, MolarEnthalpy };
bool SetNumber(CTItem* item, Var var, double number, Units units);
// Appends an unnamed text sub-value to the variable.
void AddEntry(CTItem* item, Var var, const char* text);

// Records a connection on both ends: `up`'s "Outlets" names `down`, `down`'s "Inlets" names `up`.
void Connect(CTItem* up, CTItem* down);

// The number of the item's "Temperature" when it holds one.
bool Temperature(CTItem* item, double* temperature);
// Sets "MolarEnthalpy" and "HeatFlow" to the heat content.
void SetHeatContent(CTItem* item, double heat);

}  // namespace excelbuild
