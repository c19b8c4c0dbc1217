// The framework's unit conversion: numbers in a named unit converted to the framework's internal
// unit of a variable type. Internal units: "C" for temperature (variable type 1) and "kJ*s^-1"
// for duty and heat flow (variable type 6). An unknown unit text has no conversion.
#pragma once

#include <string>
#include <vector>

using VariableType = int;
inline constexpr VariableType kVarTypeNone = -32767;
inline constexpr VariableType kVarTypeTemperature = 1;
inline constexpr VariableType kVarTypeDuty = 6;

enum UnitConvType { ucNone = 0, ucTemperature = 1, ucPower = 2 };

// The conversion type of a variable type (ucNone for a type without units).
int GetUnitConvTypeFromVarType(VariableType type);

// A unit text as the conversion list looks it up (white space around it is ignored).
class Text {
  public:
    explicit Text(const char* text);
    const std::string& str() const { return m_text; }

  private:
    std::string m_text;
};

// internal = value * factor + offset
struct UnitConv {
    std::string name;
    double factor;
    double offset;
};

class UnitConvList {
  public:
    explicit UnitConvList(int convType);
    // The conversion named exactly by the text (letter case matters: "mW" is not "MW"), or null.
    const UnitConv* GetUnitConv(const Text& unit) const;

  private:
    const std::vector<UnitConv>* m_units;
};

// The number converted to the internal unit; unchanged for a null conversion.
double calc_unit(double value, const UnitConv* conversion);
