// Adiabatic ideal mixing of a unit's inlet streams, as the stand-in simulator computes it.
//
// Mass flows add; the mixture's mass enthalpy is the mass-weighted mean of the inlets'; its
// temperature (and vapour fraction) is the one at which that enthalpy is reached, interpolated
// linearly along the inlets' own (mass enthalpy, temperature) and (mass enthalpy, vapour
// fraction) points; its pressure is the lowest inlet pressure; its composition the mole-weighted
// mean of the inlets'. A value of kMissingValue or more is missing: it never enters a sum, and a
// result that would need it is itself missing.
#pragma once

#include <vector>

#include "extractor/casedata.h"

namespace extrabridge {

struct MixInlet {
    double temperature = kMissingValue;                // K
    double pressure = kMissingValue;                   // Pa
    double vapourFraction = kMissingValue;             // fraction
    double massFlow = kMissingValue;                   // kg/s
    double massEnthalpy = kMissingValue;               // J/kg
    double molecularWeight = kMissingValue;            // kg/kmol
    const std::vector<double>* composition = nullptr;  // mole fractions, null for none
};

struct MixResult {
    bool mixed = false;  // false: no inlet or a missing or non-positive total flow
    double temperature = kMissingValue;
    double pressure = kMissingValue;
    double vapourFraction = kMissingValue;
    double massEnthalpy = kMissingValue;
    double massFlow = kMissingValue;
    std::vector<double> composition;  // empty when an inlet lacks its composition or weight
};

MixResult MixInlets(const std::vector<MixInlet>& inlets);

inline bool IsKnown(double value) {
    return value < kMissingValue && value > -kMissingValue;
}

}  // namespace extrabridge
