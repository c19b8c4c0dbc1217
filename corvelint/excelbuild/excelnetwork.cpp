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

using namespace excelbuild;

namespace {
// Exchangers without an inlet temperature on the side have no place on the stream's temperature
// scale; they follow all the others, in row order.
struct SortKey {
    CTItem* exchanger;
    bool known;
    double temperature;
};

int CompareKeys(const SortKey& a, const SortKey& b, int ascending) {
    if (a.known != b.known) return a.known ? -1 : 1;
    if (!a.known || a.temperature == b.temperature) return 0;
    return (a.temperature > b.temperature ? 1 : -1) * ascending;
}

// Sorts a stream's exchangers (stably) by the inlet temperature of the side, read once each.
void SortByInletTemperature(CTList* plist, Var feed, int ascending) {
    std::vector<SortKey> keys;
    keys.reserve(static_cast<size_t>(plist->Length()));
    for (long i = 0; i < plist->Length(); ++i) {
        auto* exchanger = static_cast<CTItem*>(plist->RetrieveIDX(i));
        SortKey key{exchanger, false, 0.0};
        key.known = PropertyTemperature(exchanger, feed, 0, &key.temperature);
        keys.push_back(key);
    }
    std::stable_sort(keys.begin(), keys.end(), [ascending](const SortKey& a, const SortKey& b) {
        return CompareKeys(a, b, ascending) < 0;
    });
    plist->DestroyAll(nullptr);
    for (const SortKey& key : keys) plist->Add(key.exchanger);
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

void ExcelBuild::BuildHeatExchangerNetwork(Case* pcase, Model* pmodel) {
    CompleteDestinations();
    FindProcessStreamSplitters(pcase, pmodel);
    AddFeederAndProductBlocks(pcase, pmodel);
    AddStreamProperties();
    CalculateProcessStreamEnthalpies();
}

void ExcelBuild::FindProcessStreamSplitters(Case* pcase, Model* pmodel) {
    const Side cold = ColdSide(), hot = HotSide();
    ForEachList(dictColdStreamHXs,
                [&](const char* s, CTList* l) { FindSplittersOfStream(s, l, cold, pcase, pmodel); });
    ForEachList(dictHotStreamHXs,
                [&](const char* s, CTList* l) { FindSplittersOfStream(s, l, hot, pcase, pmodel); });
}

// The walk over one stream's sorted exchangers: the group's first exchanger, the count of
// branches placed since a splitter or a destination last fixed the order, and the number of the
// next splitter at a stream start.
struct ExcelBuild::SplitterSearch {
    SplitterSearch(const char* stream, const Side& s, Case* c, Model* m)
        : processStream(stream), side(s), pcase(c), pmodel(m) {}
    const char* processStream;
    const Side& side;
    Case* pcase;
    Model* pmodel;
    CTItem* groupFirst = nullptr;  // X: the exchanger the later ones may hang on
    long placedBranches = 0;
    int nextStartNumber = 1;
};

// Each exchanger is looked at as a candidate of one group only, so a stream costs one pass.
void ExcelBuild::FindSplittersOfStream(const char* szStream, CTList* plist, const Side& side, Case* pcase,
                                       Model* pmodel) {
    SortByInletTemperature(plist, side.feed, side.ascending);
    const long length = plist->Length();
    SplitterSearch search(szStream, side, pcase, pmodel);
    for (long groupStart = 0; groupStart < length;) {
        search.groupFirst = static_cast<CTItem*>(plist->RetrieveIDX(groupStart));
        long candidate = groupStart + 1;
        while (candidate < length &&
               HangsOnGroup(static_cast<CTItem*>(plist->RetrieveIDX(candidate)), search))
            ++candidate;
        groupStart = candidate;  // the exchanger that stopped the group starts the next one
    }
}

// Whether `candidate` hangs on the group's first exchanger (it is then connected) or starts the
// next group.
bool ExcelBuild::HangsOnGroup(CTItem* candidate, SplitterSearch& search) {
    const Side& side = search.side;
    const char* candidateName = candidate->_get_szName();
    if (side.dictDestinations.ExistsKeyString(candidateName)) {
        // Another exchanger sends its outlet here: the order is already fixed.
        if (search.placedBranches == 0) return false;
        if (side.dictMixers.ExistsKeyString(candidateName)) {
            search.placedBranches = 0;
            return false;
        }
        return true;
    }
    char text[kTextSize];
    CTItem* first = search.groupFirst;
    CTItem* firstOutlet = VariableValueText(first, side.product, text) ? FindStream(text) : nullptr;
    double outletTemperature = 0.0;
    if (!firstOutlet || !Temperature(firstOutlet, &outletTemperature)) return true;

    CTItem* entry = VariableValueText(candidate, side.feed, text) ? FindStream(text) : nullptr;
    double entryTemperature = 0.0;
    const bool hasEntryTemperature = entry && Temperature(entry, &entryTemperature);
    if (hasEntryTemperature && SameTemperature(entryTemperature, outletTemperature)) {
        HangBehind(first, firstOutlet, entry, search);
        return true;
    }
    if (side.dictSplitters.ExistsKeyString(candidateName)) return false;

    char firstFeed[kTextSize];
    CTItem* firstInlet = VariableValueText(first, side.feed, firstFeed) ? FindStream(firstFeed) : nullptr;
    double inletTemperature = 0.0;
    if (!hasEntryTemperature || !firstInlet || !Temperature(firstInlet, &inletTemperature) ||
        !SameTemperature(entryTemperature, inletTemperature))
        return false;
    HangBeside(firstFeed, firstInlet, entry, entryTemperature, search);
    return true;
}

// The candidate enters at the first exchanger's outlet temperature: the stream divides behind it.
void ExcelBuild::HangBehind(CTItem* first, CTItem* firstOutlet, CTItem* entry, SplitterSearch& search) {
    const Side& side = search.side;
    auto* splitter = static_cast<CTItem*>(side.dictSplitters.FindKeyString(first->_get_szName()));
    if (!splitter) {
        const CTRef<CTItem> made =
            CreateBlock(std::string(first->_get_szName()) + "Splitter", "ppTee", side,
                        OriginOf("the splitter", first, side), search.pcase, search.pmodel);
        splitter = made.Get();  // the case keeps it when the handle goes
        Connect(firstOutlet, splitter);
        side.dictSplitters.AddKeyString(first->_get_szName(), splitter);
    }
    Connect(splitter, entry);
    ++search.placedBranches;
}

// The candidate enters where the first exchanger does: parallel from the stream's start, on a
// splitter with an inlet stream of its own.
void ExcelBuild::HangBeside(const char* firstFeed, CTItem* firstInlet, CTItem* entry, double temperature,
                            SplitterSearch& search) {
    const Side& side = search.side;
    const std::string name =
        std::string(search.processStream) + "$Splitter" + std::to_string(search.nextStartNumber);
    ++search.nextStartNumber;
    auto* splitter = static_cast<CTItem*>(side.dictSplitters.FindKeyString(firstFeed));
    if (!splitter) {
        // The splitter's inlet stream is named after it: both names must be free.
        const CTRef<CTItem> made =
            CreateBlock(name, "ppTee", side, OriginOf("the splitter", search.groupFirst, side), search.pcase,
                        search.pmodel, "In");
        splitter = made.Get();  // the case keeps it when the handle goes
        const CTRef<CTItem> in = CreateStream(
            std::string(splitter->_get_szName()) + "In", search.processStream,
            OriginOf("the splitter's inlet stream", search.groupFirst, side), search.pcase, search.pmodel);
        SetNumber(in.Get(), Var::Temperature, temperature, Units::Celsius);
        Connect(in.Get(), splitter);
        Connect(splitter, firstInlet);
        side.dictSplitters.AddKeyString(firstFeed, splitter);
        ++search.placedBranches;
    }
    Connect(splitter, entry);
    ++search.placedBranches;
}

void ExcelBuild::AddFeederAndProductBlocks(Case* pcase, Model* pmodel) {
    const Side cold = ColdSide(), hot = HotSide();
    ForEachList(dictColdStreamHXs,
                [&](const char*, CTList* l) { AddBlocksOfStream(l, cold, pcase, pmodel); });
    ForEachList(dictHotStreamHXs, [&](const char*, CTList* l) { AddBlocksOfStream(l, hot, pcase, pmodel); });
}

void ExcelBuild::AddBlocksOfStream(CTList* plist, const Side& side, Case* pcase, Model* pmodel) {
    char q[kTextSize];
    plist->GotoTop();
    auto* first = static_cast<CTItem*>(plist->Retrieve());
    if (first && VariableValueText(first, side.feed, q)) {
        if (auto* splitter = static_cast<CTItem*>(side.dictSplitters.FindKeyString(q))) {
            CTValue* inlets = Variable(splitter, Var::Inlets);
            if (CTValue* in = inlets ? inlets->GetSubvalueByIndex(0) : nullptr)
                in->GetAsString(q, 6, kTextSize);
        }
        const CTRef<CTItem> feeder =
            CreateItem((std::string(q) + "_FeederBlock").c_str(), "ppFeedOrProductBlock",
                       OriginOf("the feeder block", first, side), pcase, pmodel);
        AddEntry(feeder.Get(), Var::Outlets, q);
        if (CTItem* stream = FindStream(q)) AddEntry(stream, Var::Inlets, feeder->_get_szName());
    }

    plist->GotoBottom();
    auto* last = static_cast<CTItem*>(plist->Retrieve());
    // A last exchanger whose outlet was never settled has no stream to close.
    if (!last || !VariableValueText(last, side.product, q)) return;
    const char* processStream = ProcessStreamOf(q);
    if (processStream && side.dictEndMixers.ExistsKeyString(processStream)) return;  // ends in its "MIXER"
    const CTRef<CTItem> product =
        CreateItem((std::string(q) + "_ProductBlock").c_str(), "ppFeedOrProductBlock",
                   OriginOf("the product block", last, side), pcase, pmodel);
    AddEntry(product.Get(), Var::Inlets, q);
    if (CTItem* stream = FindStream(q)) AddEntry(stream, Var::Outlets, product->_get_szName());
}

int ExcelBuild::itFindsStreamItem(void* pitem, void* szName) {
    return std::string_view(static_cast<CTItem*>(pitem)->_get_szName()) == static_cast<const char*>(szName)
               ? 1
               : 0;
}

void ExcelBuild::itKillsStreamHXLists(void* plist, void*) {
    delete static_cast<CTList*>(plist);
}
