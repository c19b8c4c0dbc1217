// The fields of a case file's objects that both of the case reader's paths know: the number
// fields of a stream and of a utility, mapped to their members, and the stream classes. The full
// reader (caseloader.cpp) and the fast stream reader (streamreader.cpp) take them from here, so
// that a field is added in one place.
#pragma once

#include <string_view>

#include "extractor/casedata.h"

namespace extrabridge {

template <class T>
struct NumberField {
    std::string_view key;
    double T::*member;
};

inline constexpr NumberField<StreamData> kStreamNumbers[] = {
    {"temperature", &StreamData::temperature},
    {"pressure", &StreamData::pressure},
    {"vapourFraction", &StreamData::vapourFraction},
    {"molecularWeight", &StreamData::molecularWeight},
    {"massFlow", &StreamData::massFlow},
    {"massEnthalpy", &StreamData::massEnthalpy},
    {"duty", &StreamData::duty},
};

inline constexpr std::string_view kStreamClasses[] = {"MATERIALSTREAM", "PUREWATER", "HEATSTREAM",
                                                      "WORKSTREAM"};

// The keys of a phase's transport data, in the order of PhaseProperties (two apart per phase).
inline constexpr std::string_view kPhaseKeys[] = {"viscosity", "density", "thermalConductivity"};
inline constexpr int kLiquidPhase = 0;
inline constexpr int kVapourPhase = 1;

}  // namespace extrabridge
