// The mixing rule of the stand-in simulator (see mixing.h).
#include "extractor/mixing.h"

#include <algorithm>
#include <utility>

namespace extrabridge {
namespace {

// The value of y where the piecewise-linear curve through the (h, y) points reaches h = target;
// the end value outside the points' range. Missing when no point is usable.
double AlongEnthalpy(std::vector<std::pair<double, double>> points, double target) {
    if (points.empty()) return kMissingValue;
    // The stable sort keeps inlets of equal enthalpy in their given order, which decides whose
    // value is answered at either end.
    std::stable_sort(points.begin(), points.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    if (target <= points.front().first) return points.front().second;
    if (target >= points.back().first) return points.back().second;
    for (size_t k = 1; k < points.size(); ++k) {
        const auto& [h0, y0] = points[k - 1];
        const auto& [h1, y1] = points[k];
        // Points (100, 300) and (400, 360) with target 200 give 300 + 60 * 100 / 300 = 320.
        if (target <= h1) return h1 == h0 ? (y0 + y1) / 2 : y0 + (y1 - y0) * (target - h0) / (h1 - h0);
    }
    return points.back().second;
}

}  // namespace

// Fills the result in stages, so a missing input leaves only the values that depend on it unset.
// `mixed` says that the flows added up, not that every other value is known.
MixResult MixInlets(const std::vector<MixInlet>& inlets) {
    MixResult r;
    double flow = 0;
    for (const MixInlet& in : inlets) {
        // One unknown or negative flow refuses the whole mix; a zero flow is accepted as long as
        // the total is positive.
        if (!IsKnown(in.massFlow) || in.massFlow < 0) return r;
        flow += in.massFlow;
    }
    if (inlets.empty() || !(flow > 0)) return r;
    r.mixed = true;
    r.massFlow = flow;

    bool enthalpyKnown = true;
    double heat = 0;
    // The enthalpy is the mean weighted by mass flow: flows 2 and 1 at 100 and 400 J/kg give 600 /
    // 3 = 200.
    for (const MixInlet& in : inlets) {
        enthalpyKnown = enthalpyKnown && IsKnown(in.massEnthalpy);
        if (enthalpyKnown) heat += in.massFlow * in.massEnthalpy;
    }
    if (enthalpyKnown) {
        r.massEnthalpy = heat / flow;
        // Temperature and vapour fraction are not averaged by flow but read at the mix's enthalpy,
        // along the line through the inlets' own states.
        std::vector<std::pair<double, double>> temperatures, fractions;
        for (const MixInlet& in : inlets) {
            if (IsKnown(in.temperature)) temperatures.emplace_back(in.massEnthalpy, in.temperature);
            if (IsKnown(in.vapourFraction)) fractions.emplace_back(in.massEnthalpy, in.vapourFraction);
        }
        // Every inlet must have its temperature: a curve through some of them is not this mix.
        if (temperatures.size() == inlets.size()) r.temperature = AlongEnthalpy(temperatures, r.massEnthalpy);
        if (fractions.size() == inlets.size()) r.vapourFraction = AlongEnthalpy(fractions, r.massEnthalpy);
    }

    // The mix takes the lowest inlet pressure, and none at all when one inlet's is unknown.
    bool pressureKnown = true;
    double pressure = inlets.front().pressure;
    for (const MixInlet& in : inlets) {
        pressureKnown = pressureKnown && IsKnown(in.pressure);
        pressure = std::min(pressure, in.pressure);
    }
    if (pressureKnown) r.pressure = pressure;

    // Composition comes last because its early returns must keep everything set above.
    double moles = 0;
    std::vector<double> amounts;
    for (const MixInlet& in : inlets) {
        if (!in.composition || !IsKnown(in.molecularWeight) || !(in.molecularWeight > 0)) return r;
        if (amounts.empty()) amounts.assign(in.composition->size(), 0.0);
        if (in.composition->size() != amounts.size()) return r;
        // Mass becomes moles before the fractions are weighted: 36 of weight 18 and 32 of weight
        // 32 count as 2 and 1, so two pure, different inlets mix to 2/3 and 1/3.
        const double n = in.massFlow / in.molecularWeight;
        moles += n;
        for (size_t c = 0; c < amounts.size(); ++c) amounts[c] += n * (*in.composition)[c];
    }
    if (moles > 0) {
        for (double& a : amounts) a /= moles;
        r.composition = std::move(amounts);
    }
    return r;
}

}  // namespace extrabridge
