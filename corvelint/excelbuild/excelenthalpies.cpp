// Heat contents. The heat content runs along each process stream from the
// workbook's total duty, growing by each exchanger's duty. Between a splitter and the point where
// its branches join, every branch keeps its own running sum; where they join, each branch's split
// fraction is its share of the duty added since the splitter (corrected by the temperature rises
// when the branches join in front of an exchanger). Branches that never join get their shares
// where their group ends: at the stream's end, or where the stream's next splitter opens.
#include <cmath>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "corvelint/excelbuild/excelbuild.h"
#include "corvelint/excelbuild/excelitems.h"
#include "platform/framework/builders.h"
#include "platform/framework/ctitem.h"

using namespace excelbuild;

namespace {
constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();

// The branch bookkeeping between a splitter and the point where its branches join (`Record`:
// the importer's exchanger record).
template <typename Record>
struct BranchGroup {
    bool open = false;
    CTItem* splitter = nullptr;
    long count = 0;                                    // the splitter's outlets
    double start = 0.0;                                // G: heat content at the splitter
    double e = kUnknown;                               // temperature of the stream entering the splitter
    std::vector<double> heat, temperature;             // H, T per branch (grown past count if need be)
    std::unordered_map<const Record*, long> branchOf;  // every exchanger walked in the group -> its branch
    long branches = 0;

    void Open(CTItem* tee, double g) {
        open = true;
        splitter = tee;
        CTValue* outlets = Variable(tee, Var::Outlets);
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
        return r - start == 0.0 ? 1.0 / static_cast<double>(count)
                                : (heat[static_cast<size_t>(j)] - start) / (r - start);
    }
    // Without a join: each branch's share of the duty added since the splitter, in "Splits".
    void WriteDutyShares(double r) const {
        if (!open) return;
        if (CTValue* splits = Variable(splitter, Var::Splits))
            for (long j = 0; j < count; ++j) splits->AddSubvalue(DutyShare(j, r), nullptr, 0);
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

void ExcelBuild::CalculateProcessStreamEnthalpies() {
    const Side cold = ColdSide(), hot = HotSide();
    // The walks find streams by name, side by side: every name is registered first.
    SettleNames();
    struct Walk {
        CTList* list;
        const Side* side;
        CTItem* endMixer;  // the "MIXER" the stream ends in, looked up before the walks start
    };
    std::vector<Walk> walks;
    bool apart = m_clash.empty();
    for (auto [dict, side] : {std::pair{&dictColdStreamHXs, &cold}, std::pair{&dictHotStreamHXs, &hot}}) {
        dict->GotoTop();
        while (auto* list = static_cast<CTList*>(dict->Retrieve())) {
            list->GotoBottom();
            const auto* last = static_cast<const ExchangerRecord*>(list->Retrieve());
            const char* end = last && last->Of(*side).outlet ? last->Of(*side).outletProcess : nullptr;
            walks.push_back(
                {list, side, end ? static_cast<CTItem*>(side->dictEndMixers.FindKeyString(end)) : nullptr});
            apart = apart && WalkStaysOnStream(dict->RetrieveKey(), list, *side);
            dict->Next();
        }
    }
    // A stream's walk gives values to its own streams, splitters, mixer and property table
    // entries only, when every one of its exchangers takes its inlet from and sends its outlet
    // to the stream itself and no two objects share a name: then the walks may run side by side,
    // each giving its objects the values in the order of one walk after the other.
    constexpr size_t kWalksBeside = 64;
    const unsigned threads = apart && walks.size() >= kWalksBeside ? BuilderThreads() : 1;
    BuildBeside(walks.size(), threads, [&](size_t i) {
        CalculateStreamEnthalpies(walks[i].list, *walks[i].side, walks[i].endMixer);
    });
}

bool ExcelBuild::WalkStaysOnStream(const char* szStream, CTList* plist, const Side& side) {
    const std::string_view stream = szStream ? szStream : "";
    for (long i = 0, n = plist->Length(); i < n; ++i) {
        const SideRecord& record = static_cast<const ExchangerRecord*>(plist->RetrieveIDX(i))->Of(side);
        if ((record.inlet && (!record.inletProcess || record.inletProcess != stream)) ||
            (record.outlet && (!record.outletProcess || record.outletProcess != stream)))
            return false;
    }
    return true;
}

// The walk along one stream's sorted exchangers: the running heat content R, the inlet
// temperature f of the exchanger in hand, the branch k it is booked to, and the open group.
struct ExcelBuild::HeatWalk {
    HeatWalk(const Side& s, double totalDuty) : side(s), running(totalDuty) { group.start = totalDuty; }
    const Side& side;
    double running;
    double inletTemperature = kUnknown;
    long branch = 0;
    BranchGroup<ExchangerRecord> group;
};

void ExcelBuild::CalculateStreamEnthalpies(CTList* plist, const Side& side, CTItem* endMixer) {
    HeatWalk walk(side, dTotalDuty);
    plist->GotoTop();
    while (auto* exchanger = static_cast<ExchangerRecord*>(plist->Get())) {
        // An exchanger whose class has no feed variable has no inlet to enter by.
        if (exchanger->Of(side).inlet) EnterExchanger(*exchanger, walk);
        BookExchanger(*exchanger, walk);
        OpenGroupBehind(*exchanger, walk);
    }
    plist->GotoBottom();
    EndStream(static_cast<ExchangerRecord*>(plist->Retrieve()), endMixer, walk);
}

// The exchanger's inlet: branches that join in front of it close the group, a splitter at the
// stream's start opens one, and the inlet stream gets its heat content.
void ExcelBuild::EnterExchanger(ExchangerRecord& exchanger, HeatWalk& walk) {
    const Side& side = walk.side;
    auto& group = walk.group;
    CTItem* inlet = exchanger.Of(side).inlet;
    walk.inletTemperature = kUnknown;
    exchanger.Of(side).inletTemperature.Get(&walk.inletTemperature);
    if (exchanger.Of(side).mixer) {
        if (group.open)
            if (CTValue* splits = Variable(group.splitter, Var::Splits))
                for (long j = 0; j < group.count; ++j)
                    splits->AddSubvalue(
                        group.RiseRatio(j, walk.inletTemperature) * group.DutyShare(j, walk.running), nullptr,
                        0);
        group.Close();
        group.start = walk.running;
    }
    if (CTItem* splitter = exchanger.Of(side).splitterBefore) {
        group.WriteDutyShares(walk.running);
        group.Open(splitter, walk.running);
        // The splitter's first inlet is its own inlet stream.
        CTValue* inlets = Variable(splitter, Var::Inlets);
        if (inlets && inlets->GetSubvalueByIndex(0))
            if (CTItem* in = TemperatureOf(exchanger.Of(side).splitterBeforeInlet, &group.e))
                SetHeatContent(in, walk.running);
    }
    if (!inlet) return;
    // An exchanger that continues a branch is fed at the branch's heat content.
    double heat = group.open ? group.start : walk.running;
    if (const long* branch = group.open ? PredecessorBranch(exchanger, walk) : nullptr)
        heat = group.heat[static_cast<size_t>(*branch)];
    SetHeatContent(inlet, heat);
}

// The branch of the exchanger that sends its outlet into this one, when the open group has
// booked it.
const long* ExcelBuild::PredecessorBranch(const ExchangerRecord& exchanger, const HeatWalk& walk) {
    const ExchangerRecord* from = exchanger.Of(walk.side).from;
    if (!from) return nullptr;
    auto it = walk.group.branchOf.find(from);
    return it == walk.group.branchOf.end() ? nullptr : &it->second;
}

// The exchanger's heat contents at its inlet and outlet, in its property table: the running sum,
// or inside an open group the sum of its branch, which its duty raises.
void ExcelBuild::BookExchanger(ExchangerRecord& exchanger, HeatWalk& walk) {
    if (!exchanger.hasTable) return;
    auto& group = walk.group;
    const SideRecord& record = exchanger.Of(walk.side);
    CTValue* enthalpies = record.entry ? record.entry->AddSubvalue(0.0, "prpMassEnthalpy", 0) : nullptr;
    double inletHeat = walk.running;
    if (group.open) {
        // An exchanger fed by another continues that one's branch (the previous branch when the
        // group has not met its predecessor); any other starts a branch of its own.
        if (exchanger.Of(walk.side).from) {
            if (const long* branch = PredecessorBranch(exchanger, walk)) walk.branch = *branch;
        } else {
            walk.branch = group.branches++;
            group.Fit(walk.branch);
            group.heat[static_cast<size_t>(walk.branch)] = group.start;
        }
        group.branchOf[&exchanger] = walk.branch;
        group.Fit(walk.branch);
        inletHeat = group.heat[static_cast<size_t>(walk.branch)];
    }
    if (enthalpies) enthalpies->AddSubvalue(inletHeat, nullptr, 0);
    if (!exchanger.hasDuty) return;
    walk.running += exchanger.duty;
    if (!group.open) {
        if (enthalpies) enthalpies->AddSubvalue(walk.running, nullptr, 0);
        return;
    }
    double& branchHeat = group.heat[static_cast<size_t>(walk.branch)];
    branchHeat += exchanger.duty;
    if (enthalpies) enthalpies->AddSubvalue(branchHeat, nullptr, 0);
    if (CTItem* outlet = record.outlet) {
        SetHeatContent(outlet, branchHeat);
        record.outletTemperature.Get(&group.temperature[static_cast<size_t>(walk.branch)]);
    }
}

// The stream divides behind this exchanger: its outlet carries the running sum into the group.
void ExcelBuild::OpenGroupBehind(ExchangerRecord& exchanger, HeatWalk& walk) {
    CTItem* splitter = exchanger.Of(walk.side).splitterBehind;
    if (!splitter) return;
    walk.group.WriteDutyShares(walk.running);
    walk.group.Open(splitter, walk.running);
    const SideRecord& record = exchanger.Of(walk.side);
    walk.group.e = kUnknown;
    if (record.outlet) {
        record.outletTemperature.Get(&walk.group.e);
        SetHeatContent(record.outlet, walk.running);
    }
}

// The stream's end behind its last exchanger: its outlet stream, or the joined stream of its
// "MIXER" (`mixer`, when the stream ends in one) with the fraction-weighted mean of the branch
// temperatures (inlets and branches paired by position).
void ExcelBuild::EndStream(ExchangerRecord* last, CTItem* mixer, HeatWalk& walk) {
    CTItem* end = last ? last->Of(walk.side).outlet : nullptr;
    if (!end) return;
    auto& group = walk.group;
    char text[kTextSize];
    if (!mixer) {
        // Branches still open here never join: the last outlet keeps its own branch's heat.
        auto booked = group.open ? group.branchOf.find(last) : group.branchOf.end();
        SetHeatContent(end, booked != group.branchOf.end() ? group.heat[static_cast<size_t>(booked->second)]
                                                           : walk.running);
        group.WriteDutyShares(walk.running);
        return;
    }
    double mixed = 0.0;
    bool weighted = false;
    if (group.open)
        if (CTValue* splits = Variable(group.splitter, Var::Splits)) {
            CTValue* inlets = Variable(mixer, Var::Inlets);
            for (long j = 0; j < group.count; ++j) {
                double fraction = group.DutyShare(j, walk.running);
                splits->AddSubvalue(fraction, nullptr, 0);
                weighted = true;
                CTValue* in = inlets ? inlets->GetSubvalueByIndex(j) : nullptr;
                double t = 0.0;
                if (in) in->GetAsString(text, 6, kTextSize);
                if (in && TemperatureOf(FindStream(text), &t) && !std::isnan(t)) mixed += fraction * t;
            }
        }
    CTValue* outlets = Variable(mixer, Var::Outlets);
    CTValue* first = outlets ? outlets->GetSubvalueByIndex(0) : nullptr;
    if (first) first->GetAsString(text, 6, kTextSize);
    if (CTItem* out = first ? FindStream(text) : nullptr) {
        SetHeatContent(out, walk.running);
        if (weighted) SetNumber(out, Var::Temperature, mixed, Units::Celsius);
    }
}
