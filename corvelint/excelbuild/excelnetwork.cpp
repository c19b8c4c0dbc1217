// Network completion: the exchangers of each process stream in temperature order, the splitters
// where a stream divides (behind an exchanger or at the stream's start), and the feeder and
// product blocks that open and close each process stream.
#include <cmath>
#include <string>

#include "corvelint/excelbuild/excelbuild.h"
#include "corvelint/excelbuild/excelitems.h"
#include "platform/framework/ctitem.h"
#include "platform/framework/ctstring.h"

using namespace excelbuild;

namespace {
// Temperatures closer than this are the same point of a stream.
constexpr double kSameTemperature = 0.001;

bool Matches(double a, double b) { return std::fabs(a - b) < kSameTemperature; }

// Exchangers without an inlet temperature on the side have no place on the stream's temperature
// scale; they follow all the others, in row order.
int CompareKeys(const void* a, const void* b, const char* feed, int ascending) {
    double ka = 0.0, kb = 0.0;
    bool ha = PropertyTemperature(*static_cast<CTItem* const*>(a), feed, 0, &ka);
    bool hb = PropertyTemperature(*static_cast<CTItem* const*>(b), feed, 0, &kb);
    if (ha != hb) return ha ? -1 : 1;
    if (!ha || ka == kb) return 0;
    return (ka > kb ? 1 : -1) * ascending;
}

template <typename F>
void ForEachList(CTDictionary& dict, F f) {
    dict.GotoTop();
    while (auto* list = static_cast<CTList*>(dict.Retrieve())) {
        f(list);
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
    ForEachList(dictColdStreamHXs, [&](CTList* l) { FindSplittersOfStream(l, cold, pcase, pmodel); });
    ForEachList(dictHotStreamHXs, [&](CTList* l) { FindSplittersOfStream(l, hot, pcase, pmodel); });
}

// Each exchanger is looked at as a candidate Y of one group only, so a stream costs one pass.
void ExcelBuild::FindSplittersOfStream(CTList* plist, const Side& side, Case* pcase, Model* pmodel) {
    plist->Sort(side.compare);
    const long length = plist->Length();
    long splits = 0;
    int number = 1;
    char text[kTextSize];
    for (long c = 0; c < length;) {
        auto* x = static_cast<CTItem*>(plist->RetrieveIDX(c));
        long y = c + 1;
        for (; y < length; ++y) {
            auto* other = static_cast<CTItem*>(plist->RetrieveIDX(y));
            const char* otherName = other->_get_szName();
            if (side.dictDestinations.ExistsKeyString(otherName)) {
                // Another exchanger sends its outlet here: the order is already fixed.
                if (splits == 0) break;
                if (side.dictMixers.ExistsKeyString(otherName)) {
                    splits = 0;
                    break;
                }
                continue;
            }
            CTItem* outlet = VariableValueText(x, side.szProduct, text) ? FindStream(text) : nullptr;
            double d = 0.0;
            if (!outlet || !Temperature(outlet, &d)) continue;

            CTItem* entry = VariableValueText(other, side.szFeed, text) ? FindStream(text) : nullptr;
            double b = 0.0;
            const bool hasB = entry && Temperature(entry, &b);
            if (hasB && Matches(b, d)) {
                auto* splitter = static_cast<CTItem*>(side.dictSplitters.FindKeyString(x->_get_szName()));
                if (!splitter) {
                    std::string name = std::string(x->_get_szName()) + "Splitter";
                    splitter = CreateItem(name.c_str(), "ppTee", pcase, pmodel);
                    Connect(outlet, splitter);
                    side.dictSplitters.AddKeyString(x->_get_szName(), splitter);
                    splitter->Release();
                }
                Connect(splitter, entry);
                ++splits;
                continue;
            }
            if (side.dictSplitters.ExistsKeyString(otherName)) break;

            char feed[kTextSize];
            CTItem* start = VariableValueText(x, side.szFeed, feed) ? FindStream(feed) : nullptr;
            double a = 0.0;
            if (!hasB || !start || !Temperature(start, &a) || !Matches(b, a)) break;

            // X and Y enter the stream at the same temperature: parallel from the stream's start.
            CTString name(StreamPrefix(feed));
            name += "Splitter";
            name += number;
            ++number;
            auto* splitter = static_cast<CTItem*>(side.dictSplitters.FindKeyString(feed));
            if (!splitter) {
                splitter = CreateItem(name.GetString(), "ppTee", pcase, pmodel);
                CTItem* in = CreateItem((std::string(splitter->_get_szName()) + "In").c_str(), "ppMaterialStream",
                                        pcase, pmodel);
                SetNumber(in, "Temperature", b, "C");
                Connect(in, splitter);
                in->Release();
                Connect(splitter, start);
                side.dictSplitters.AddKeyString(feed, splitter);
                splitter->Release();
                ++splits;
            }
            Connect(splitter, entry);
            ++splits;
        }
        c = y;
    }
}

void ExcelBuild::AddFeederAndProductBlocks(Case* pcase, Model* pmodel) {
    const Side cold = ColdSide(), hot = HotSide();
    ForEachList(dictColdStreamHXs, [&](CTList* l) { AddBlocksOfStream(l, cold, pcase, pmodel); });
    ForEachList(dictHotStreamHXs, [&](CTList* l) { AddBlocksOfStream(l, hot, pcase, pmodel); });
}

void ExcelBuild::AddBlocksOfStream(CTList* plist, const Side& side, Case* pcase, Model* pmodel) {
    char q[kTextSize];
    plist->GotoTop();
    auto* first = static_cast<CTItem*>(plist->Retrieve());
    if (first && VariableValueText(first, side.szFeed, q)) {
        if (auto* splitter = static_cast<CTItem*>(side.dictSplitters.FindKeyString(q))) {
            CTValue* inlets = Variable(splitter, "Inlets");
            if (CTValue* in = inlets ? inlets->GetSubvalueByIndex(0) : nullptr) in->GetAsString(q, 6, kTextSize);
        }
        CTItem* feeder = CreateItem((std::string(q) + "_FeederBlock").c_str(), "ppFeedOrProductBlock", pcase, pmodel);
        AddEntry(feeder, "Outlets", q);
        if (CTItem* stream = FindStream(q)) AddEntry(stream, "Inlets", feeder->_get_szName());
        feeder->Release();
    }

    plist->GotoBottom();
    auto* last = static_cast<CTItem*>(plist->Retrieve());
    // A last exchanger whose outlet was never settled has no stream to close.
    if (!last || !VariableValueText(last, side.szProduct, q)) return;
    if (side.dictMixers.ExistsKeyString(ProcessStreamName(q).c_str())) return;  // ends in its "MIXER"
    CTItem* product = CreateItem((std::string(q) + "_ProductBlock").c_str(), "ppFeedOrProductBlock", pcase, pmodel);
    AddEntry(product, "Inlets", q);
    if (CTItem* stream = FindStream(q)) AddEntry(stream, "Outlets", product->_get_szName());
    product->Release();
}

int ExcelBuild::itFindsStreamItem(void* pitem, void* szName) {
    return std::string_view(static_cast<CTItem*>(pitem)->_get_szName()) == static_cast<const char*>(szName) ? 1 : 0;
}

int ExcelBuild::itSortsColdStreamHXs(const void* a, const void* b) { return CompareKeys(a, b, "TubeSideFeed", 1); }

int ExcelBuild::itSortsHotStreamHXs(const void* a, const void* b) { return CompareKeys(a, b, "ShellSideFeed", -1); }

void ExcelBuild::itKillsStreamHXLists(void* plist, void*) { delete static_cast<CTList*>(plist); }
