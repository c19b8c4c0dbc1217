// The table view of a property table: one small grid per side, a row per point, with the
// temperature, vapour fraction, enthalpy and the phases' transport properties that the table
// holds, in the host's units. The JSON view keeps the tree itself.
#pragma once

#include <string>

class CTValue;

// True when `table` holds named sides, each with a "prpTemperature" vector.
bool IsPropertyTable(const CTValue& table);

// The grids, each line starting with `indent`, each ending with a newline.
std::string RenderPropertyTable(const CTValue& table, const std::string& indent);
