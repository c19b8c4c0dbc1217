// Network completion: the exchangers of each process stream in temperature order, the splitters
// where a stream divides (behind an exchanger or at the stream's start), and the feeder and
// product blocks that open and close each process stream.
#include <algorithm>
#include <string>
#include <vector>

#include "corvelint/excelbuild/excelbuild.h"
#include "corvelint/excelbuild/excelitems.h"
#include "corvelint/excelbuild/temperaturematch.h"
#include "platform/framework/ctitem.h"
#include "platform/win32/utf8.h"

using namespace excelbuild;

namespace {
// Exchangers without an inlet temperature on the side have no place on the stream's temperature
// scale; they follow all the others, in row order.
template <typename Record>
struct SortKey {
    Record* exchanger;
    bool known;
    double temperature;
};

template <typename Key>
int CompareKeys(const Key& a, const Key& b, int ascending) {
    if (a.known != b.known) return a.known ? -1 : 1;
    if (!a.known || a.temperature == b.temperature) return 0;
    return (a.temperature > b.temperature ? 1 : -1) * ascending;
}

// Sorts a stream's exchangers (stably) by the inlet temperature of their property table entry
// for the side (the records of ExcelBuild, which the list holds).
template <typename Record>
void SortByInletTemperature(CTList* plist, int side, int ascending) {
    using Key = SortKey<Record>;
    std::vector<Key> keys;
    keys.reserve(static_cast<size_t>(plist->Length()));
    for (long i = 0; i < plist->Length(); ++i) {
        auto* exchanger = static_cast<Record*>(plist->RetrieveIDX(i));
        const auto& record = exchanger->sides[side];
        keys.push_back(Key{exchanger, record.entry != nullptr, record.entry ? record.in : 0.0});
    }
    std::stable_sort(keys.begin(), keys.end(),
                     [ascending](const Key& a, const Key& b) { return CompareKeys(a, b, ascending) < 0; });
    plist->DestroyAll(nullptr);
    for (const Key& key : keys) plist->Add(key.exchanger);
}

// Each process stream with its list of exchangers.
template <typename F>
void ForEachList(CTDictionary& dict, F f) {
    dict.GotoTop();
    while (auto* list = static_cast<CTList*>(dict.Retrieve())) {
        f(dict.RetrieveKey(), list);
        dict.Next();
    }
}
}  // namespace

void ExcelBuild::BuildHeatExchangerNetwork(Model* pmodel) {
    CompleteDestinations();
    FindProcessStreamSplitters(pmodel);
    AddFeederAndProductBlocks(pmodel);
    CalculateProcessStreamEnthalpies();
}

void ExcelBuild::FindProcessStreamSplitters(Model* pmodel) {
    const Side cold = ColdSide(), hot = HotSide();
    ForEachList(dictColdStreamHXs,
                [&](const char* s, CTList* l) { FindSplittersOfStream(s, l, cold, pmodel); });
    ForEachList(dictHotStreamHXs,
                [&](const char* s, CTList* l) { FindSplittersOfStream(s, l, hot, pmodel); });
}

// The walk over one stream's sorted exchangers: the group's first exchanger, the count of
// branches placed since a splitter or a destination last fixed the order, and the number of the
// next splitter at a stream start.
struct ExcelBuild::SplitterSearch {
    SplitterSearch(const char* stream, const Side& s, Model* m) : processStream(stream), side(s), pmodel(m) {}
    const char* processStream;
    const Side& side;
    Model* pmodel;
    ExchangerRecord* groupFirst = nullptr;  // X: the exchanger the later ones may hang on
    long placedBranches = 0;
    int nextStartNumber = 1;
};

// Each exchanger is looked at as a candidate of one group only, so a stream costs one pass.
void ExcelBuild::FindSplittersOfStream(const char* szStream, CTList* plist, const Side& side, Model* pmodel) {
    SortByInletTemperature<ExchangerRecord>(plist, side.index, side.ascending);
    const long length = plist->Length();
    SplitterSearch search(szStream, side, pmodel);
    for (long groupStart = 0; groupStart < length;) {
        search.groupFirst = static_cast<ExchangerRecord*>(plist->RetrieveIDX(groupStart));
        long candidate = groupStart + 1;
        while (candidate < length &&
               HangsOnGroup(*static_cast<ExchangerRecord*>(plist->RetrieveIDX(candidate)), search))
            ++candidate;
        groupStart = candidate;  // the exchanger that stopped the group starts the next one
    }
}

// Whether `candidate` hangs on the group's first exchanger (it is then connected) or starts the
// next group.
bool ExcelBuild::HangsOnGroup(ExchangerRecord& candidate, SplitterSearch& search) {
    const Side& side = search.side;
    const SideRecord& record = candidate.Of(side);
    if (record.from) {
        // Another exchanger sends its outlet here: the order is already fixed.
        if (search.placedBranches == 0) return false;
        if (record.mixer) {
            search.placedBranches = 0;
            return false;
        }
        return true;
    }
    ExchangerRecord& first = *search.groupFirst;
    CTItem* firstOutlet = first.Of(side).outlet;
    double outletTemperature = 0.0;
    if (!firstOutlet || !first.Of(side).outletTemperature.Get(&outletTemperature)) return true;

    CTItem* entry = candidate.Of(side).inlet;
    double entryTemperature = 0.0;
    const bool hasEntryTemperature = entry && candidate.Of(side).inletTemperature.Get(&entryTemperature);
    if (hasEntryTemperature && SameTemperature(entryTemperature, outletTemperature)) {
        HangBehind(first, firstOutlet, entry, search);
        return true;
    }
    if (record.splitterBehind) return false;

    CTItem* firstInlet = first.Of(side).inlet;
    double inletTemperature = 0.0;
    if (!hasEntryTemperature || !firstInlet || !first.Of(side).inletTemperature.Get(&inletTemperature) ||
        !SameTemperature(entryTemperature, inletTemperature))
        return false;
    HangBeside(firstInlet, entry, entryTemperature, search);
    return true;
}

// The candidate enters at the first exchanger's outlet temperature: the stream divides behind it.
void ExcelBuild::HangBehind(ExchangerRecord& first, CTItem* firstOutlet, CTItem* entry,
                            SplitterSearch& search) {
    const Side& side = search.side;
    const char* firstName = first.item->_get_szName();
    CTItem* splitter = first.Of(side).splitterBehind;
    if (!splitter) {
        const CTRef<CTItem> made = CreateBlock(std::string(firstName) + "Splitter", "ppTee", side,
                                               OriginOf("the splitter", first, side), search.pmodel);
        splitter = made.Get();  // the case keeps it when the handle goes
        Connect(firstOutlet, splitter);
        first.Of(side).splitterBehind = splitter;
    }
    Connect(splitter, entry);
    ++search.placedBranches;
}

// The candidate enters where the first exchanger does: parallel from the stream's start, on a
// splitter with an inlet stream of its own.
void ExcelBuild::HangBeside(CTItem* firstInlet, CTItem* entry, double temperature, SplitterSearch& search) {
    const Side& side = search.side;
    const std::string name =
        std::string(search.processStream) + "$Splitter" + std::to_string(search.nextStartNumber);
    ++search.nextStartNumber;
    // The splitter at the stream's start belongs to the group's first exchanger, whose inlet it feeds.
    CTItem*& splitter = search.groupFirst->Of(side).splitterBefore;
    if (!splitter) {
        // The splitter's inlet stream is named after it: both names must be free.
        const CTRef<CTItem> made = CreateBlock(
            name, "ppTee", side, OriginOf("the splitter", *search.groupFirst, side), search.pmodel, "In");
        splitter = made.Get();  // the case keeps it when the handle goes
        const CTRef<CTItem> in =
            CreateStream(std::string(splitter->_get_szName()) + "In", search.processStream,
                         OriginOf("the splitter's inlet stream", *search.groupFirst, side), search.pmodel);
        SetNumber(in.Get(), Var::Temperature, temperature, Units::Celsius);
        Connect(in.Get(), splitter);
        search.groupFirst->Of(side).splitterBeforeInlet = in.Get();
        Connect(splitter, firstInlet);
        ++search.placedBranches;
    }
    Connect(splitter, entry);
    ++search.placedBranches;
}

void ExcelBuild::AddFeederAndProductBlocks(Model* pmodel) {
    const Side cold = ColdSide(), hot = HotSide();
    ForEachList(dictColdStreamHXs, [&](const char*, CTList* l) { AddBlocksOfStream(l, cold, pmodel); });
    ForEachList(dictHotStreamHXs, [&](const char*, CTList* l) { AddBlocksOfStream(l, hot, pmodel); });
}

void ExcelBuild::AddBlocksOfStream(CTList* plist, const Side& side, Model* pmodel) {
    char q[kTextSize];
    plist->GotoTop();
    auto* first = static_cast<ExchangerRecord*>(plist->Retrieve());
    if (first && first->Of(side).inlet) {
        // The stream opens at the first exchanger's inlet, or at the inlet of the splitter in
        // front of it (the first inlet the splitter lists, which is that stream).
        CTItem* stream = first->Of(side).inlet;
        CopyBounded(q, kTextSize, stream->_get_szName());
        if (CTItem* splitter = first->Of(side).splitterBefore) {
            CTValue* inlets = Variable(splitter, Var::Inlets);
            if (CTValue* in = inlets ? inlets->GetSubvalueByIndex(0) : nullptr) {
                in->GetAsString(q, 6, kTextSize);
                stream = first->Of(side).splitterBeforeInlet;
            }
        }
        const CTRef<CTItem> feeder =
            CreateItem((std::string(q) + "_FeederBlock").c_str(), "ppFeedOrProductBlock",
                       OriginOf("the feeder block", *first, side), pmodel);
        AddEntry(feeder.Get(), Var::Outlets, q);
        AddEntry(stream, Var::Inlets, feeder->_get_szName());
    }

    plist->GotoBottom();
    auto* last = static_cast<ExchangerRecord*>(plist->Retrieve());
    // A last exchanger whose outlet was never settled has no stream to close.
    if (!last || !last->Of(side).outlet) return;
    CTItem* const stream = last->Of(side).outlet;
    CopyBounded(q, kTextSize, stream->_get_szName());
    const char* processStream = last->Of(side).outletProcess;
    if (processStream && side.dictEndMixers.ExistsKeyString(processStream)) return;  // ends in its "MIXER"
    const CTRef<CTItem> product =
        CreateItem((std::string(q) + "_ProductBlock").c_str(), "ppFeedOrProductBlock",
                   OriginOf("the product block", *last, side), pmodel);
    AddEntry(product.Get(), Var::Inlets, q);
    AddEntry(stream, Var::Outlets, product->_get_szName());
}

int ExcelBuild::itFindsStreamItem(void* pitem, void* szName) {
    return std::string_view(static_cast<CTItem*>(pitem)->_get_szName()) == static_cast<const char*>(szName)
               ? 1
               : 0;
}

void ExcelBuild::itKillsStreamHXLists(void* plist, void*) {
    delete static_cast<CTList*>(plist);
}
