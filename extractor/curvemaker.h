// Heating and cooling curves as the component answers them: a curve the case gives point by
// point, or one made between the two end states of a unit's side.
//
// A made curve has its temperatures evenly spaced between the two end temperatures the library
// asks for; its vapour fractions, enthalpies and phase properties are interpolated linearly, by
// temperature, along the known states of the side's streams (the inlet and its outlet, or, for a
// unit fed by several inlets, their mixture (mixing.h) and the first outlet). When the known
// states all lie at one temperature (a pure substance changing phase) they are interpolated by
// position instead, from the lower to the higher enthalpy. A phase property that no stream of
// the side gives is answered 0: the phase has no data.
//
// The arrays live in a CurveArrays that the data object owns; they stay valid until its next
// curve replaces them, which is what the library's by-address contract asks for.
#pragma once

#include <string_view>
#include <vector>

#include "extractor/casedata.h"

namespace extrabridge {

struct CurveArrays {
    int count = 0;
    std::vector<double> temperatures;     // K
    std::vector<double> vapourFractions;  // mass fraction
    std::vector<double> enthalpies;       // J/kg
    std::vector<double> phases;           // kPhasePropertyCount blocks of `count` values

    void Resize(int n);
    void Set(int i, double temperature, double vapourFraction, double enthalpy, const PhaseProperties& p);
};

// Copies a given curve's points.
void ServeGivenCurve(const CurveData& curve, CurveArrays& out);

// Makes `points` points (2 .. kMaxCurvePoints) of the side that the library names by `stream`
// between the end temperatures `lower` and `higher` (K). False when the case has no such side or
// its streams lack a temperature, vapour fraction or enthalpy.
bool MakeSideCurve(const CaseData& data, std::string_view stream, double lower, double higher, int points,
                   CurveArrays& out);

// The curve given for a column's side: the one of the stage `stage`, else one for any stage;
// null when the case gives none.
const CurveData* FindColumnCurve(const CaseData& data, std::string_view column, std::string_view phase,
                                 std::string_view pumpAround, long stage);

}  // namespace extrabridge
