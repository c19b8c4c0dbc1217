// Curves of a unit's side: the given points, or interpolation between the side's known states.
#include "extractor/curvemaker.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "extractor/mixing.h"

namespace extrabridge {
namespace {

// Known states closer in temperature than this are taken as one temperature.
constexpr double kFlatSpan = 1e-6;  // K

struct State {
    double temperature;
    double vapourFraction;
    double enthalpy;
    PhaseProperties phases;
};

std::optional<State> StateOf(const StreamData* s) {
    if (!s || !IsKnown(s->temperature) || !IsKnown(s->vapourFraction) || !IsKnown(s->massEnthalpy))
        return std::nullopt;
    return State{s->temperature, s->vapourFraction, s->massEnthalpy, s->phases};
}

// The inlets' mixture as the simulator mixes them (mixing.h), with each phase property
// weighted by mass flow over the inlets that give it.
std::optional<State> MixtureOf(const CaseData& data, const std::vector<std::string>& inlets) {
    std::vector<MixInlet> mix;
    double propertyMass[kPhasePropertyCount] = {}, property[kPhasePropertyCount] = {};
    for (const std::string& name : inlets) {
        const StreamData* s = data.FindStream(name);
        if (!s) return std::nullopt;
        mix.push_back({s->temperature, s->pressure, s->vapourFraction, s->massFlow, s->massEnthalpy,
                       s->molecularWeight, nullptr});
        for (int k = 0; k < kPhasePropertyCount; ++k)
            if (IsKnown(s->phases.values[k]) && IsKnown(s->massFlow) && s->massFlow > 0) {
                propertyMass[k] += s->massFlow;
                property[k] += s->massFlow * s->phases.values[k];
            }
    }
    const MixResult r = MixInlets(mix);
    if (!r.mixed || !IsKnown(r.temperature) || !IsKnown(r.vapourFraction) || !IsKnown(r.massEnthalpy))
        return std::nullopt;
    State state{r.temperature, r.vapourFraction, r.massEnthalpy, {}};
    for (int k = 0; k < kPhasePropertyCount; ++k)
        state.phases.values[k] = propertyMass[k] > 0 ? property[k] / propertyMass[k] : kMissingValue;
    return state;
}

using Side = std::vector<State>;

// The side that `stream` enters: the stream and the outlet that belongs to it (the unit's
// "productOf", else the outlet with the inlet's position).
std::optional<Side> DownstreamSide(const CaseData& data, const StreamData& stream) {
    const UnitData* unit = data.UnitFedBy(stream.name);
    if (!unit) return std::nullopt;
    const auto at = std::find(unit->inlets.begin(), unit->inlets.end(), stream.name);
    if (at == unit->inlets.end()) return std::nullopt;
    std::string outlet;
    for (const auto& [in, out] : unit->productOf)
        if (in == stream.name) outlet = out;
    while (!outlet.empty() && outlet.back() == '!') outlet.pop_back();  // the simulator's marks
    const size_t position = static_cast<size_t>(at - unit->inlets.begin());
    if (outlet.empty() && position < unit->outlets.size()) outlet = unit->outlets[position];
    const std::optional<State> in = StateOf(&stream), out = StateOf(data.FindStream(outlet));
    if (!in || !out) return std::nullopt;
    return Side{*in, *out};
}

// The side of a unit fed by several inlets, which the library names by the unit's first outlet.
std::optional<Side> MixedSide(const CaseData& data, const StreamData& stream) {
    const UnitData* unit = data.UnitFirstLeftBy(stream.name);
    if (!unit || unit->inlets.size() < 2) return std::nullopt;
    const std::optional<State> in = MixtureOf(data, unit->inlets), out = StateOf(&stream);
    if (!in || !out) return std::nullopt;
    return Side{*in, *out};
}

// How far a side's temperatures lie from the asked ends.
double Distance(const Side& side, double lower, double higher) {
    double low = side.front().temperature, high = low;
    for (const State& s : side) low = std::min(low, s.temperature), high = std::max(high, s.temperature);
    return std::fabs(low - lower) + std::fabs(high - higher);
}

// Linear interpolation through (xs, ys), held constant beyond the ends; xs rises.
double Interpolate(const std::vector<double>& xs, const std::vector<double>& ys, double x) {
    if (x <= xs.front()) return ys.front();
    if (x >= xs.back()) return ys.back();
    size_t j = 0;
    while (j + 2 < xs.size() && x > xs[j + 1]) ++j;
    const double width = xs[j + 1] - xs[j];
    return width > 0 ? ys[j] + (ys[j + 1] - ys[j]) * (x - xs[j]) / width : ys[j + 1];
}

// One quantity along the side, from the states that have it; 0 when none has.
struct Track {
    std::vector<double> xs, ys;
    double At(double x) const { return xs.empty() ? 0.0 : Interpolate(xs, ys, x); }
};

void Fill(Side side, double lower, double higher, int n, CurveArrays& out) {
    std::sort(side.begin(), side.end(), [](const State& a, const State& b) {
        return a.temperature != b.temperature ? a.temperature < b.temperature : a.enthalpy < b.enthalpy;
    });
    const bool flat = side.back().temperature - side.front().temperature < kFlatSpan;
    if (flat)
        std::stable_sort(side.begin(), side.end(),
                         [](const State& a, const State& b) { return a.enthalpy < b.enthalpy; });
    // Positions of the states: their temperatures, or for a flat side 0 .. 1 in enthalpy order.
    const auto position = [&](size_t k) {
        return flat ? static_cast<double>(k) / static_cast<double>(side.size() - 1) : side[k].temperature;
    };
    Track vf, h, phase[kPhasePropertyCount];
    for (size_t k = 0; k < side.size(); ++k) {
        const double x = position(k);
        vf.xs.push_back(x), vf.ys.push_back(side[k].vapourFraction);
        h.xs.push_back(x), h.ys.push_back(side[k].enthalpy);
        for (int p = 0; p < kPhasePropertyCount; ++p)
            if (IsKnown(side[k].phases.values[p]))
                phase[p].xs.push_back(x), phase[p].ys.push_back(side[k].phases.values[p]);
    }
    out.Resize(n);
    for (int i = 0; i < n; ++i) {
        const double f = static_cast<double>(i) / static_cast<double>(n - 1);
        const double t = lower + (higher - lower) * f;
        const double x = flat ? f : t;
        PhaseProperties p;
        for (int k = 0; k < kPhasePropertyCount; ++k) p.values[k] = phase[k].At(x);
        out.Set(i, t, vf.At(x), h.At(x), p);
    }
}

}  // namespace

void CurveArrays::Resize(int n) {
    count = n;
    const size_t size = static_cast<size_t>(n);
    temperatures.assign(size, 0.0);
    vapourFractions.assign(size, 0.0);
    enthalpies.assign(size, 0.0);
    phases.assign(size * kPhasePropertyCount, 0.0);
}

void CurveArrays::Set(int i, double temperature, double vapourFraction, double enthalpy,
                      const PhaseProperties& p) {
    const size_t at = static_cast<size_t>(i);
    temperatures[at] = temperature;
    vapourFractions[at] = vapourFraction;
    enthalpies[at] = enthalpy;
    for (int k = 0; k < kPhasePropertyCount; ++k)
        phases[static_cast<size_t>(k) * static_cast<size_t>(count) + at] =
            IsKnown(p.values[k]) ? p.values[k] : 0.0;
}

void ServeGivenCurve(const CurveData& curve, CurveArrays& out) {
    out.Resize(static_cast<int>(curve.points.size()));
    for (size_t i = 0; i < curve.points.size(); ++i) {
        const CurvePoint& p = curve.points[i];
        out.Set(static_cast<int>(i), p.temperature, p.vapourFraction, p.massEnthalpy, p.phases);
    }
}

bool MakeSideCurve(const CaseData& data, std::string_view stream, double lower, double higher, int points,
                   CurveArrays& out) {
    const StreamData* s = data.FindStream(stream);
    if (!s || !IsKnown(lower) || !IsKnown(higher)) return false;
    std::optional<Side> down = DownstreamSide(data, *s), mixed = MixedSide(data, *s);
    // A stream may leave a mixing unit and enter another: the side nearer the asked ends wins.
    if (down && mixed)
        (Distance(*down, lower, higher) <= Distance(*mixed, lower, higher) ? mixed : down).reset();
    const std::optional<Side>& side = down ? down : mixed;
    if (!side) return false;
    Fill(*side, lower, higher, std::clamp(points, 2, kMaxCurvePoints), out);
    return true;
}

const CurveData* FindColumnCurve(const CaseData& data, std::string_view column, std::string_view phase,
                                 std::string_view pumpAround, long stage) {
    auto it = data.columnCurveIndex.find(ColumnCurveKey(column, phase, pumpAround));
    if (it == data.columnCurveIndex.end()) return nullptr;
    const CurveData* any = nullptr;
    for (size_t i : it->second) {
        const CurveData& c = data.curves[i];
        if (c.stage == stage) return &c;
        if (c.stage < 0) any = &c;
    }
    return any;
}

}  // namespace extrabridge
