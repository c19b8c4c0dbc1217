// Destinations: an exchanger's outlet sent to another exchanger (directly when one exchanger
// names it, through a mixer when several do) or to "MIXER", a mixer at the end of its process
// stream with its own outlet stream and product block.
#include <cstring>
#include <string>

#include "corvelint/excelbuild/excelbuild.h"
#include "corvelint/excelbuild/excelitems.h"
#include "platform/framework/ctitem.h"

using namespace excelbuild;

void ExcelBuild::RowDestination(ExchangerRecord& exchanger, const char* szDestination, const char* szStream,
                                bool bStreamEnd, double dOutlet, const Side& side, Model* pmodel) {
    CTDictionary& destinations = bStreamEnd ? side.dictStreamEnds : side.dictDestinations;
    if (!destinations.ExistsKeyString(szDestination)) {
        // The first exchanger to name a destination waits: the completion step or a later row
        // decides where its outlet goes.
        destinations.AddKeyString(szDestination, &exchanger);
        return;
    }
    CTItem* const pExchanger = exchanger.item;
    const long nRow = exchanger.row;
    auto* mixer = static_cast<CTItem*>(
        (bStreamEnd ? side.dictEndMixers : side.dictMixers).FindKeyString(szDestination));
    if (!mixer) {
        auto* first = static_cast<ExchangerRecord*>(destinations.FindKeyString(szDestination));
        mixer = CreateDestinationMixer(*first, nRow, szDestination, szStream, bStreamEnd, side, pmodel);
    }
    const std::string name = std::string(szStream) + "$" + pExchanger->_get_szName() + "Out";
    const CTRef<CTItem> outlet =
        CreateStream(name, szStream, {"the outlet stream", nRow, side.cStream}, pmodel);
    if (SetText(pExchanger, side.product, outlet->_get_szName())) {
        exchanger.Of(side).outlet = outlet.Get();
        exchanger.Of(side).outletProcess = m_lastProcessStream;  // the outlet's, made last
    }
    Connect(pExchanger, outlet.Get());
    exchanger.Of(side).outletTemperature = {
        SetNumber(outlet.Get(), Var::Temperature, dOutlet, Units::Celsius), dOutlet};
    Connect(outlet.Get(), mixer);
}

CTItem* ExcelBuild::CreateDestinationMixer(ExchangerRecord& firstExchanger, long nRow,
                                           const char* szDestination, const char* szStream, bool bStreamEnd,
                                           const Side& side, Model* pmodel) {
    CTItem* const pFirst = firstExchanger.item;
    SideRecord& firstSide = firstExchanger.Of(side);
    const CTRef<CTItem> mixer = CreateBlock(std::string(szDestination) + "Mixer", "ppMixer", side,
                                            {"the mixer", nRow, side.cStream}, pmodel);

    const std::string name = std::string(szStream) + "$" + pFirst->_get_szName() + "Out";
    const CTRef<CTItem> first =
        CreateStream(name, szStream, OriginOf("the outlet stream", firstExchanger, side), pmodel);
    if (SetText(pFirst, side.product, first->_get_szName())) {
        firstSide.outlet = first.Get();
        firstSide.outletProcess = m_lastProcessStream;  // the outlet's, made last
    }
    Connect(pFirst, first.Get());
    // The outlet temperature of the first exchanger's property table entry, when it has one.
    if (firstSide.entry)
        firstSide.outletTemperature = {
            SetNumber(first.Get(), Var::Temperature, firstSide.out, Units::Celsius), firstSide.out};
    Connect(first.Get(), mixer.Get());

    if (bStreamEnd) {
        // "MIXER": the joined stream leaves the network here.
        const CTRef<CTItem> out = CreateStream(std::string(szStream) + "$Out", szStream,
                                               {"the MIXER's outlet stream", nRow, side.cStream}, pmodel);
        Connect(mixer.Get(), out.Get());
        const CTRef<CTItem> block =
            CreateItem((std::string(out->_get_szName()) + "_ProductBlock").c_str(), "ppFeedOrProductBlock",
                       {"the MIXER's product block", nRow, side.cStream}, pmodel);
        Connect(out.Get(), block.Get());
    }
    (bStreamEnd ? side.dictEndMixers : side.dictMixers).AddKeyString(szDestination, mixer.Get());
    return mixer.Get();  // the case keeps the mixer when the handle goes
}

void ExcelBuild::CompleteDestinations() {
    const Side cold = ColdSide(), hot = HotSide();
    SettleNames();
    // The destination tables are complete now: every exchanger they name keeps, in its record,
    // what they say of it (the first exchanger that sends its outlet there, the mixer in front).
    // The tables are walked once, key by key, instead of asking them for every exchanger's name.
    for (const Side* side : {&cold, &hot}) {
        // A key the table holds twice counts with its first value, as a lookup answers it.
        ForEachDestination(side->dictDestinations, *side, [](SideRecord& record, void* first) {
            if (!record.from) record.from = static_cast<ExchangerRecord*>(first);
        });
        ForEachDestination(side->dictMixers, *side, [](SideRecord& record, void* mixer) {
            if (!record.mixer) record.mixer = static_cast<CTItem*>(mixer);
        });
    }
    // Then the connections, exchanger by exchanger, in the order of the rows.
    for (ExchangerRecord& exchanger : m_exchangers) {
        CompleteDestinationSide(exchanger, cold);
        CompleteDestinationSide(exchanger, hot);
    }
}

template <typename Take>
void ExcelBuild::ForEachDestination(CTDictionary& destinations, const Side& side, Take take) {
    destinations.GotoTop();
    for (; destinations.Retrieve(); destinations.Next()) {
        // A destination that names no exchanger of the workbook connects nothing.
        const size_t position = m_names.Find(destinations.RetrieveKey());
        if (position >= m_exchangerCount || position >= m_exchangers.size()) continue;
        ExchangerRecord& exchanger = m_exchangers[position];
        // A side without a process stream (its feed names a utility) has no inlet to complete.
        if (std::strcmp(exchanger.item->_get_szClassName(), side.szNoStreamClass) == 0) continue;
        take(exchanger.Of(side), destinations.Retrieve());
    }
}

void ExcelBuild::CompleteDestinationSide(ExchangerRecord& exchanger, const Side& side) {
    // A side without a process stream (its feed names a utility) and a class without the feed
    // variable have no inlet stream to complete.
    if (std::strcmp(exchanger.item->_get_szClassName(), side.szNoStreamClass) == 0) return;
    SideRecord& record = exchanger.Of(side);
    CTItem* inlet = record.inlet;
    if (!inlet) return;
    if (CTItem* mixer = record.mixer) {
        Connect(mixer, inlet);
    } else if (ExchangerRecord* from = record.from) {
        // The predecessor's outlet is this exchanger's inlet stream itself.
        if (SetText(from->item, side.product, inlet->_get_szName())) {
            from->Of(side).outlet = inlet;
            from->Of(side).outletProcess = record.inletProcess;
            from->Of(side).outletTemperature = exchanger.Of(side).inletTemperature;
        }
        Connect(from->item, inlet);
    }
}
