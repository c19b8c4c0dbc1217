// Unit conversion from named units into the framework's internal units.
#include "platform/framework/unitconv.h"

#include "platform/win32/plaintext.h"

namespace {
// Factors and offsets lead to degrees Celsius, with the offset added after scaling. For 212 F, 212
// * 5/9 - 32 * 5/9 gives 100; for 491.67 R, 491.67 * 5/9 - 273.15 gives 0.
const std::vector<UnitConv>& TemperatureUnits() {
    static const std::vector<UnitConv> units = {
        {"C", 1.0, 0.0},
        {"degC", 1.0, 0.0},
        {"\u00b0C", 1.0, 0.0},
        {"K", 1.0, -273.15},
        {"F", 5.0 / 9.0, -32.0 * 5.0 / 9.0},
        {"degF", 5.0 / 9.0, -32.0 * 5.0 / 9.0},
        {"\u00b0F", 5.0 / 9.0, -32.0 * 5.0 / 9.0},
        {"R", 5.0 / 9.0, -273.15},
    };
    return units;
}

// Factors lead to kW, which is kJ/s, so hourly units are divided by 3600: 7200 kJ/h becomes 2 kW.
const std::vector<UnitConv>& PowerUnits() {
    constexpr double kJ_per_kcal = 4.1868;
    constexpr double kJ_per_Btu = 1.05505585262;
    static const std::vector<UnitConv> units = {
        {"kJ*s^-1", 1.0, 0.0},
        {"kJ/s", 1.0, 0.0},
        {"kW", 1.0, 0.0},
        {"W", 0.001, 0.0},
        {"MW", 1000.0, 0.0},
        {"kJ/h", 1.0 / 3600.0, 0.0},
        {"MJ/h", 1000.0 / 3600.0, 0.0},
        {"GJ/h", 1.0e6 / 3600.0, 0.0},
        {"kcal/h", kJ_per_kcal / 3600.0, 0.0},
        {"Gcal/h", kJ_per_kcal * 1.0e6 / 3600.0, 0.0},
        {"Btu/h", kJ_per_Btu / 3600.0, 0.0},
        {"MMBtu/h", kJ_per_Btu * 1.0e6 / 3600.0, 0.0},
    };
    return units;
}

const std::vector<UnitConv>& NoUnits() {
    static const std::vector<UnitConv> none;
    return none;
}

}  // namespace

// Types other than temperature and duty get ucNone, whose table is empty, so their values pass
// through calc_unit unchanged.
int GetUnitConvTypeFromVarType(VariableType type) {
    switch (type) {
        case kVarTypeTemperature:
            return ucTemperature;
        case kVarTypeDuty:
            return ucPower;
        default:
            return ucNone;
    }
}

Text::Text(const char* text) : m_text(TrimBlanks(text ? text : "")) {}

// The list only points at a shared static table, so making one copies no units.
UnitConvList::UnitConvList(int convType)
    : m_units(convType == ucTemperature ? &TemperatureUnits()
              : convType == ucPower     ? &PowerUnits()
                                        : &NoUnits()) {}

const UnitConv* UnitConvList::GetUnitConv(const Text& unit) const {
    if (unit.str().empty()) return nullptr;
    // Names must match exactly, including case, once Text has trimmed the blanks: " kW " is found,
    // "KW" is not.
    for (const UnitConv& u : *m_units)
        if (u.name == unit.str()) return &u;
    return nullptr;
}

double calc_unit(double value, const UnitConv* conversion) {
    // A null conversion, as GetUnitConv gives for an empty or unknown unit, leaves the value as it
    // is, so a caller that must reject unknown units has to check for null first.
    if (!conversion) return value;
    return value * conversion->factor + conversion->offset;
}
