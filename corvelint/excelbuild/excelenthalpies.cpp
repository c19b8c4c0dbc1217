// Stream properties and heat contents. The heat content runs along each process stream from the
// workbook's total duty, growing by each exchanger's duty. Between a splitter and the point where
// its branches join, every branch keeps its own running sum; where they join, each branch's split
// fraction is its share of the duty added since the splitter (corrected by the temperature rises
// when the branches join in front of an exchanger).
#include <cmath>
#include <limits>
#include <unordered_map>
#include <vector>

#include "corvelint/excelbuild/excelbuild.h"
#include "corvelint/excelbuild/excelitems.h"
#include "platform/framework/ctitem.h"

using namespace excelbuild;

namespace {
constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();

// The branch bookkeeping between a splitter and the point where its branches join.
struct BranchGroup {
    bool open = false;
    CTItem* splitter = nullptr;
    long count = 0;         // the splitter's outlets
    double start = 0.0;     // G: heat content at the splitter
    double e = kUnknown;    // temperature of the stream entering the splitter
    std::vector<double> heat, temperature;       // H, T per branch (grown past count if need be)
    std::unordered_map<CTItem*, long> branchOf;  // first exchanger of a branch -> its index
    long branches = 0;

    void Open(CTItem* tee, double g) {
        open = true;
        splitter = tee;
        CTValue* outlets = Variable(tee, "Outlets");
        count = outlets ? outlets->ValueCount() : 0;
        start = g;
        e = kUnknown;
        heat.assign(static_cast<size_t>(count), g);
        temperature.assign(static_cast<size_t>(count), kUnknown);
        branchOf.clear();
        branches = 0;
    }
    void Close() { *this = BranchGroup(); }
    void Fit(long k) {
        if (k >= static_cast<long>(heat.size())) {
            heat.resize(static_cast<size_t>(k) + 1, start);
            temperature.resize(static_cast<size_t>(k) + 1, kUnknown);
        }
    }
    // Share of the duty added since the splitter; equal shares when none was added.
    double DutyShare(long j, double r) const {
        return r - start == 0.0 ? 1.0 / static_cast<double>(count) : (heat[static_cast<size_t>(j)] - start) / (r - start);
    }
    // Temperature rise of the joined stream over the branch's own; 1 when it is not defined.
    double RiseRatio(long j, double f) const {
        double t = temperature[static_cast<size_t>(j)];
        if (std::isnan(e) || std::isnan(f) || std::isnan(t) || t - e == 0.0) return 1.0;
        return (f - e) / (t - e);
    }
};

CTItem* TemperatureOf(CTItem* stream, double* t) {
    *t = kUnknown;
    if (stream) Temperature(stream, t);
    return stream;
}
}  // namespace

void ExcelBuild::AddStreamProperties() {
    lstStreams.GotoTop();
    while (auto* stream = static_cast<CTItem*>(lstStreams.Get())) {
        SetText(stream, "BriscaName", stream->_get_szName());
        if (CTValue* v = Variable(stream, "CompMolarFraction")) v->AddSubvalue(1.0, nullptr, 0);
    }
}

void ExcelBuild::CalculateProcessStreamEnthalpies() {
    const Side cold = ColdSide(), hot = HotSide();
    for (auto [dict, side] : {std::pair{&dictColdStreamHXs, &cold}, std::pair{&dictHotStreamHXs, &hot}}) {
        dict->GotoTop();
        while (auto* list = static_cast<CTList*>(dict->Retrieve())) {
            CalculateStreamEnthalpies(list, *side);
            dict->Next();
        }
    }
}

void ExcelBuild::CalculateStreamEnthalpies(CTList* plist, const Side& side) {
    double r = dTotalDuty, f = kUnknown;
    long k = 0;
    BranchGroup group;
    group.start = r;
    char text[kTextSize], feed[kTextSize];

    plist->GotoTop();
    while (auto* x = static_cast<CTItem*>(plist->Get())) {
        const char* name = x->_get_szName();
        const bool hasFeed = VariableText(x, side.szFeed, feed);
        if (hasFeed) {
            CTItem* inlet = TemperatureOf(FindStream(feed), &f);
            if (side.dictMixers.ExistsKeyString(name)) {
                // Branches join in front of this exchanger.
                if (group.open) {
                    if (CTValue* splits = Variable(group.splitter, "Splits"))
                        for (long j = 0; j < group.count; ++j)
                            splits->AddSubvalue(group.RiseRatio(j, f) * group.DutyShare(j, r), nullptr, 0);
                }
                group.Close();
                group.start = r;
            }
            if (auto* tee = static_cast<CTItem*>(side.dictSplitters.FindKeyString(feed))) {
                group.Open(tee, r);
                CTValue* inlets = Variable(tee, "Inlets");
                CTValue* first = inlets ? inlets->GetSubvalueByIndex(0) : nullptr;
                if (first) first->GetAsString(text, 6, kTextSize);
                if (CTItem* in = first ? TemperatureOf(FindStream(text), &group.e) : nullptr) SetHeatContent(in, r);
            }
            if (inlet) {
                // An exchanger that continues a branch is fed at the branch's heat content.
                double heat = group.open ? group.start : r;
                if (group.open)
                    if (auto* from = static_cast<CTItem*>(side.dictDestinations.FindKeyString(name))) {
                        auto it = group.branchOf.find(from);
                        if (it != group.branchOf.end()) heat = group.heat[static_cast<size_t>(it->second)];
                    }
                SetHeatContent(inlet, heat);
            }
        }

        CTValue* table = Variable(x, "PropertyTable");
        if (table) {
            CTValue* entry = hasFeed ? table->GetSubvalueByName(feed) : nullptr;
            CTValue* v = entry ? entry->AddSubvalue(0.0, "prpMassEnthalpy", 0) : nullptr;
            double inletHeat = r;
            if (group.open) {
                auto* from = static_cast<CTItem*>(side.dictDestinations.FindKeyString(name));
                if (from) {
                    auto it = group.branchOf.find(from);
                    if (it != group.branchOf.end()) k = it->second;
                } else {
                    k = group.branches++;
                    group.branchOf.emplace(x, k);
                    group.Fit(k);
                    group.heat[static_cast<size_t>(k)] = group.start;
                }
                group.Fit(k);
                inletHeat = group.heat[static_cast<size_t>(k)];
            }
            if (v) v->AddSubvalue(inletHeat, nullptr, 0);
            if (CTValue* duty = Variable(x, "Duty")) {
                r += duty->GetAsDouble();
                if (!group.open) {
                    if (v) v->AddSubvalue(r, nullptr, 0);
                } else {
                    double& h = group.heat[static_cast<size_t>(k)];
                    h += duty->GetAsDouble();
                    if (v) v->AddSubvalue(h, nullptr, 0);
                    CTItem* out = VariableValueText(x, side.szProduct, text) ? FindStream(text) : nullptr;
                    if (out) {
                        SetHeatContent(out, h);
                        Temperature(out, &group.temperature[static_cast<size_t>(k)]);
                    }
                }
            }
        }

        if (auto* tee = static_cast<CTItem*>(side.dictSplitters.FindKeyString(name))) {
            // The stream divides behind this exchanger.
            group.Open(tee, r);
            CTItem* out = VariableValueText(x, side.szProduct, text) ? FindStream(text) : nullptr;
            if (TemperatureOf(out, &group.e)) SetHeatContent(out, r);
        }
    }

    plist->GotoBottom();
    auto* last = static_cast<CTItem*>(plist->Retrieve());
    CTItem* end = last && VariableValueText(last, side.szProduct, text) ? FindStream(text) : nullptr;
    if (!end) return;
    auto* mixer = static_cast<CTItem*>(side.dictMixers.FindKeyString(ProcessStreamName(text).c_str()));
    if (!mixer) {
        SetHeatContent(end, r);
        return;
    }
    // The stream ends in its "MIXER": the joined stream's temperature is the fraction-weighted
    // mean of the branch temperatures, inlets and branches paired by position.
    double mixed = 0.0;
    bool weighted = false;
    if (group.open)
        if (CTValue* splits = Variable(group.splitter, "Splits")) {
            CTValue* inlets = Variable(mixer, "Inlets");
            for (long j = 0; j < group.count; ++j) {
                double fraction = group.DutyShare(j, r);
                splits->AddSubvalue(fraction, nullptr, 0);
                weighted = true;
                CTValue* in = inlets ? inlets->GetSubvalueByIndex(j) : nullptr;
                double t = 0.0;
                if (in) in->GetAsString(text, 6, kTextSize);
                if (in && TemperatureOf(FindStream(text), &t) && !std::isnan(t)) mixed += fraction * t;
            }
        }
    CTValue* outlets = Variable(mixer, "Outlets");
    CTValue* first = outlets ? outlets->GetSubvalueByIndex(0) : nullptr;
    if (first) first->GetAsString(text, 6, kTextSize);
    if (CTItem* out = first ? FindStream(text) : nullptr) {
        SetHeatContent(out, r);
        if (weighted) SetNumber(out, "Temperature", mixed, "C");
    }
}
