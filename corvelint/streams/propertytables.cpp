// The property-table builder: writes a heating or cooling curve, handed over as the component's
// raw arrays, into the caller's value as the fixed tree of named nodes the host reads, with the
// host's units (degrees Celsius, kJ/kg, mPa s).
#include "corvelint/corvelwrapper.h"
#include "platform/framework/ctvalue.h"

namespace {

constexpr double kKelvinOffset = 273.15;  // kelvin to degrees Celsius
constexpr double kPerKilo = 1000.0;       // J/kg to kJ/kg
constexpr double kMilli = 1000.0;         // Pa s to mPa s

// The blocks of the phase-property array, n values each, in the component's order.
enum PhaseBlock {
    kLiquidViscosity,
    kVapourViscosity,
    kLiquidDensity,
    kVapourDensity,
    kLiquidConductivity,
    kVapourConductivity
};

struct PhaseNodes {
    CTValue* viscosity;
    CTValue* density;
    CTValue* conductivity;
    CTValue* fraction;
    CTValue* temperature;
};

struct TableNodes {
    CTValue* temperature;
    CTValue* vapourFraction;
    CTValue* enthalpy;
    PhaseNodes vapour;
    PhaseNodes liquid;
};

CTValue* Node(CTValue* parent, const char* name) {
    return parent->AddSubvalue(0.0, name, 0);
}

PhaseNodes AddPhaseNodes(CTValue* table, const char* name) {
    CTValue* phase = Node(table, name);
    PhaseNodes p;
    p.viscosity = Node(phase, "prpViscosity");
    p.density = Node(phase, "prpMassDensity");
    p.conductivity = Node(phase, "prpThermalConductivity");
    p.fraction = Node(phase, "prpPhaseMassFeedFraction");
    p.temperature = Node(phase, "prpTemperature");
    return p;
}

// The table node and its children, in the order the host expects them.
TableNodes AddTableNodes(CTValue* value, const char* name) {
    CTValue* table = Node(value, name);
    TableNodes t;
    t.temperature = Node(table, "prpTemperature");
    t.vapourFraction = Node(table, "prpMassVapourFraction");
    t.enthalpy = Node(table, "prpMassEnthalpy");
    t.vapour = AddPhaseNodes(table, "VapourPhase");
    t.liquid = AddPhaseNodes(table, "LiquidPhase");
    return t;
}

void Append(CTValue* node, double x) {
    node->AddSubvalue(x, nullptr, 0);
}

// One point of both phases: the properties at index `at` of each block (of length n), and the
// phase's state from vapour fraction `vf` and temperature `t` (K).
void AppendPhasePoint(const TableNodes& t, const double* p, int n, int at, double vf, double kelvin) {
    const auto block = [&](PhaseBlock b) { return p[static_cast<long>(b) * n + at]; };
    Append(t.vapour.viscosity, block(kVapourViscosity) * kMilli);
    Append(t.vapour.density, block(kVapourDensity));
    Append(t.vapour.conductivity, block(kVapourConductivity));
    Append(t.vapour.fraction, vf);
    Append(t.vapour.temperature, kelvin - kKelvinOffset);
    Append(t.liquid.viscosity, block(kLiquidViscosity) * kMilli);
    Append(t.liquid.density, block(kLiquidDensity));
    Append(t.liquid.conductivity, block(kLiquidConductivity));
    Append(t.liquid.fraction, 1.0 - vf);
    Append(t.liquid.temperature, kelvin - kKelvinOffset);
}

bool HasArrays(const double* t, const double* vf, const double* h, const double* p) {
    return t && vf && h && p;
}

}  // namespace

void CorvelWrapper::SetPropertyTableCTvalue(CTValue* value, const char* name, const double* temperatures,
                                            const double* vapourFractions, const double* enthalpies,
                                            const double* properties, int n) {
    if (!value || !name) return;
    const TableNodes t = AddTableNodes(value, name);
    if (!HasArrays(temperatures, vapourFractions, enthalpies, properties)) return;
    for (int i = 0; i < n; ++i) {
        Append(t.temperature, temperatures[i] - kKelvinOffset);
        Append(t.vapourFraction, vapourFractions[i]);
        Append(t.enthalpy, enthalpies[i] / kPerKilo);
        AppendPhasePoint(t, properties, n, i, vapourFractions[i], temperatures[i]);
    }
}

// A side that changes phase at one temperature: exactly two points, whatever n is. The phase
// nodes repeat the first point's state; the enthalpies come already in kJ/kg. A block length
// below 1 leaves the nodes empty: the phase array then holds no value to read.
void CorvelWrapper::SetPropTableforZeroDT(CTValue* value, const char* name, const double* temperatures,
                                          const double* vapourFractions, const double* enthalpies,
                                          const double* properties, int n) {
    if (!value || !name) return;
    const TableNodes t = AddTableNodes(value, name);
    if (n < 1 || !HasArrays(temperatures, vapourFractions, enthalpies, properties)) return;
    for (int i = 0; i < 2; ++i) {
        Append(t.temperature, temperatures[i] - kKelvinOffset);
        Append(t.vapourFraction, vapourFractions[i]);
        Append(t.enthalpy, enthalpies[i]);
        AppendPhasePoint(t, properties, n, 0, vapourFractions[0], temperatures[0]);
    }
}
