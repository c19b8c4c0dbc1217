// Small helpers of the workbook import for reading and writing item variables and for joining
// items. Every variable is looked up by name and touched only when the item's class has it, so a
// model without a variable makes the import skip that value, never fail.
#pragma once

#include <string>

class CTItem;
class CTValue;

namespace excelbuild {

// Size of every name and text buffer of the import (names are at most 255 bytes).
inline constexpr size_t kTextSize = 256;

// A cell text that stands for "nothing": "", the two quote marks "" or "<empty>".
bool CountsAsEmpty(const char* text);

CTValue* Variable(CTItem* item, const char* name);
// The variable's text, bounded to kTextSize; false when the item has no such variable.
bool VariableText(CTItem* item, const char* name, char* text);
// The variable's text only when it holds one (an unset variable counts as none).
bool VariableValueText(CTItem* item, const char* name, char* text);
void SetText(CTItem* item, const char* name, const char* text);
void SetNumber(CTItem* item, const char* name, double number, const char* units);
// Appends an unnamed text sub-value to the variable.
void AddEntry(CTItem* item, const char* name, const char* text);

// Records a connection on both ends: `up`'s "Outlets" names `down`, `down`'s "Inlets" names `up`.
void Connect(CTItem* up, CTItem* down);

// The number of the item's "Temperature" when it holds one.
bool Temperature(CTItem* item, double* temperature);
// Sets "MolarEnthalpy" and "HeatFlow" to the heat content.
void SetHeatContent(CTItem* item, double heat);

// The temperature at `index` (0 inlet, 1 outlet) of the exchanger's property table entry for the
// stream named by its feed variable `feed`.
bool PropertyTemperature(CTItem* exchanger, const char* feed, long index, double* temperature);

}  // namespace excelbuild
