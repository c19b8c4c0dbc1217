// Destinations: an exchanger's outlet sent to another exchanger (directly when one exchanger
// names it, through a mixer when several do) or to "MIXER", a mixer at the end of its process
// stream with its own outlet stream and product block.
#include <cstring>
#include <string>

#include "corvelint/excelbuild/excelbuild.h"
#include "corvelint/excelbuild/excelitems.h"
#include "platform/framework/ctitem.h"

using namespace excelbuild;

void ExcelBuild::RowDestination(CTItem* pExchanger, long nRow, const char* szDestination,
                                const char* szStream, bool bStreamEnd, double dOutlet, const Side& side,
                                Case* pcase, Model* pmodel) {
    CTDictionary& destinations = bStreamEnd ? side.dictStreamEnds : side.dictDestinations;
    if (!destinations.ExistsKeyString(szDestination)) {
        // The first exchanger to name a destination waits: the completion step or a later row
        // decides where its outlet goes.
        destinations.AddKeyString(szDestination, pExchanger);
        return;
    }
    auto* mixer = static_cast<CTItem*>(
        (bStreamEnd ? side.dictEndMixers : side.dictMixers).FindKeyString(szDestination));
    if (!mixer) {
        auto* first = static_cast<CTItem*>(destinations.FindKeyString(szDestination));
        mixer = CreateDestinationMixer(first, nRow, szDestination, szStream, bStreamEnd, side, pcase, pmodel);
    }
    const std::string name = std::string(szStream) + "$" + pExchanger->_get_szName() + "Out";
    const CTRef<CTItem> outlet =
        CreateStream(name, szStream, {"the outlet stream", nRow, side.cStream}, pcase, pmodel);
    SetText(pExchanger, side.product, outlet->_get_szName());
    Connect(pExchanger, outlet.Get());
    SetNumber(outlet.Get(), Var::Temperature, dOutlet, Units::Celsius);
    Connect(outlet.Get(), mixer);
}

CTItem* ExcelBuild::CreateDestinationMixer(CTItem* pFirst, long nRow, const char* szDestination,
                                           const char* szStream, bool bStreamEnd, const Side& side,
                                           Case* pcase, Model* pmodel) {
    const CTRef<CTItem> mixer = CreateBlock(std::string(szDestination) + "Mixer", "ppMixer", side,
                                            {"the mixer", nRow, side.cStream}, pcase, pmodel);

    const std::string name = std::string(szStream) + "$" + pFirst->_get_szName() + "Out";
    const CTRef<CTItem> first =
        CreateStream(name, szStream, OriginOf("the outlet stream", pFirst, side), pcase, pmodel);
    SetText(pFirst, side.product, first->_get_szName());
    Connect(pFirst, first.Get());
    double outletTemperature = 0.0;
    if (PropertyTemperature(pFirst, side.feed, 1, &outletTemperature))
        SetNumber(first.Get(), Var::Temperature, outletTemperature, Units::Celsius);
    Connect(first.Get(), mixer.Get());

    if (bStreamEnd) {
        // "MIXER": the joined stream leaves the network here.
        const CTRef<CTItem> out =
            CreateStream(std::string(szStream) + "$Out", szStream,
                         {"the MIXER's outlet stream", nRow, side.cStream}, pcase, pmodel);
        Connect(mixer.Get(), out.Get());
        const CTRef<CTItem> block =
            CreateItem((std::string(out->_get_szName()) + "_ProductBlock").c_str(), "ppFeedOrProductBlock",
                       {"the MIXER's product block", nRow, side.cStream}, pcase, pmodel);
        Connect(out.Get(), block.Get());
    }
    (bStreamEnd ? side.dictEndMixers : side.dictMixers).AddKeyString(szDestination, mixer.Get());
    return mixer.Get();  // the case keeps the mixer when the handle goes
}

void ExcelBuild::CompleteDestinations() {
    const Side cold = ColdSide(), hot = HotSide();
    lstHeatExchangers.GotoTop();
    while (auto* exchanger = static_cast<CTItem*>(lstHeatExchangers.Get())) {
        CompleteDestinationSide(exchanger, cold);
        CompleteDestinationSide(exchanger, hot);
    }
}

void ExcelBuild::CompleteDestinationSide(CTItem* pExchanger, const Side& side) {
    if (std::strcmp(pExchanger->_get_szClassName(), side.szNoStreamClass) == 0) return;
    char feed[kTextSize];
    if (!VariableText(pExchanger, side.feed, feed)) return;
    CTItem* inlet = FindStream(feed);
    if (!inlet) return;
    const char* name = pExchanger->_get_szName();
    if (auto* mixer = static_cast<CTItem*>(side.dictMixers.FindKeyString(name))) {
        Connect(mixer, inlet);
    } else if (auto* from = static_cast<CTItem*>(side.dictDestinations.FindKeyString(name))) {
        // The predecessor's outlet is this exchanger's inlet stream itself.
        SetText(from, side.product, feed);
        Connect(from, inlet);
    }
}
