// The unit-operation queries of the data object: count and names, block type, duty and utility,
// the connections to streams, the unit's own energy streams and the exchanger data of kDispExchanger.
// A name the case does not hold answers as a unit with nothing: "", 0, FALSE or the
// missing-value marker.
#include <string_view>

#include "extractor/dataobject.h"

namespace extrabridge {

using namespace extraction;

namespace {

const UnitData* Named(const DataObject& data, const DispCall& call) {
    return data.UnitNamed(call);
}

HRESULT UnitCount(const DataObject& data, const DispCall& call) {
    return AnswerCount(data.Case().units, call);
}

HRESULT UnitName(const DataObject& data, const DispCall& call) {
    return AnswerNameAt(data.Case().units, 0, call);
}

template <std::string UnitData::*Member>
HRESULT UnitText(const DataObject& data, const DispCall& call) {
    const UnitData* u = Named(data, call);
    call.ReturnText(u ? u->*Member : "");
    return S_OK;
}

HRESULT UnitDuty(const DataObject& data, const DispCall& call) {
    const UnitData* u = Named(data, call);
    call.ReturnR8(u ? u->duty : kMissingValue);
    return S_OK;
}

template <std::vector<std::string> UnitData::*List>
HRESULT ConnectionCount(const DataObject& data, const DispCall& call) {
    const UnitData* u = Named(data, call);
    call.ReturnI4(u ? CountAsI4((u->*List).size()) : 0);
    return S_OK;
}

// Unit, index from 0 and an I4 out-parameter the caller does not read (written 0). An index
// beyond the list answers "": callers walk one list by the count of another.
template <std::vector<std::string> UnitData::*List>
HRESULT ConnectionName(const DataObject& data, const DispCall& call) {
    const UnitData* u = Named(data, call);
    const LONG index = call.I4(1);
    call.OutI4(2, 0);
    const bool inRange = u && index >= 0 && static_cast<size_t>(index) < (u->*List).size();
    call.ReturnText(inRange ? (u->*List)[static_cast<size_t>(index)] : "");
    return S_OK;
}

// Unit and one of its inlets: the outlet that belongs to that inlet, "" when none does.
HRESULT ProductOfFeed(const DataObject& data, const DispCall& call) {
    const UnitData* u = Named(data, call);
    const std::string feed = call.Text(1);
    std::string_view product;
    if (u)
        for (const auto& [in, out] : u->productOf)
            if (in == feed) {
                product = out;
                break;
            }
    call.ReturnText(product);
    return S_OK;
}

template <bool UnitData::*Flag>
HRESULT UnitFlag(const DataObject& data, const DispCall& call) {
    const UnitData* u = Named(data, call);
    call.ReturnBool(u && u->*Flag);
    return S_OK;
}

HRESULT EnergyCount(const DataObject& data, const DispCall& call) {
    const UnitData* u = Named(data, call);
    call.ReturnI4(u ? CountAsI4(u->energyStreams.size()) : 0);
    return S_OK;
}

HRESULT EnergyName(const DataObject& data, const DispCall& call) {
    const UnitData* u = Named(data, call);
    const LONG index = call.I4(1);
    const bool inRange = u && index >= 0 && static_cast<size_t>(index) < u->energyStreams.size();
    call.ReturnText(inRange ? u->energyStreams[static_cast<size_t>(index)].name : "");
    return S_OK;
}

const EnergyStreamData* NamedEnergy(const DataObject& data, const DispCall& call) {
    const UnitData* u = Named(data, call);
    if (!u) return nullptr;
    const std::string name = call.Text(1);
    for (const EnergyStreamData& e : u->energyStreams)
        if (e.name == name) return &e;
    return nullptr;
}

HRESULT EnergyType(const DataObject& data, const DispCall& call) {
    const EnergyStreamData* e = NamedEnergy(data, call);
    call.ReturnText(e ? e->type : "");
    return S_OK;
}

HRESULT EnergyDuty(const DataObject& data, const DispCall& call) {
    const EnergyStreamData* e = NamedEnergy(data, call);
    call.ReturnR8(e ? e->duty : kMissingValue);
    return S_OK;
}

HRESULT EnergySign(const DataObject& data, const DispCall& call) {
    const EnergyStreamData* e = NamedEnergy(data, call);
    call.ReturnI4(e ? e->sign : 1);
    return S_OK;
}

// True when one of the unit's energy streams of `type` runs in the direction asked.
template <bool Enters, bool Work>
HRESULT EnergyDirection(const DataObject& data, const DispCall& call) {
    const UnitData* u = Named(data, call);
    bool found = false;
    if (u)
        for (const EnergyStreamData& e : u->energyStreams)
            found = found || (e.entersUnit == Enters && (e.type == "WORKSTREAM") == Work);
    call.ReturnBool(found);
    return S_OK;
}

// Unit; mode, one-sided mark, its other-side mark, tube feed, tube product, shell feed, shell
// product (texts); shells in series, in parallel, dirty coefficient and one unused number. A
// text the file does not give is not written (stays null), a number is the missing-value marker.
HRESULT ExchangerDetails(const DataObject& data, const DispCall& call) {
    const UnitData* u = Named(data, call);
    const bool has = u && u->hasExchanger;
    const ExchangerData none;
    const ExchangerData& x = has ? u->exchanger : none;
    auto put = [&](UINT slot, const std::optional<std::string>& text) {
        if (text) call.OutText(slot, *text);
    };
    put(1, x.mode);
    if (x.oneSided) call.OutText(2, u->utility);  // the utility side; never empty as a mark
    put(4, x.tubeFeed);
    put(5, x.tubeProduct);
    put(6, x.shellFeed);
    put(7, x.shellProduct);
    call.OutR8(8, x.shellsInSeries);
    call.OutR8(9, x.shellsInParallel);
    call.OutR8(10, x.overallDirtyCoefficient);
    call.OutR8(11, kMissingValue);
    call.ReturnBool(has);
    return S_OK;
}

}  // namespace

void AddUnitQueries(DataTable& t) {
    t[kDispUnitOpCount] = {DISPATCH_METHOD, {}, UnitCount};
    t[kDispUnitOpName] = {DISPATCH_METHOD, {VT_I4}, UnitName};
    t[kDispUnitType] = {DISPATCH_METHOD, {kText}, UnitText<&UnitData::type>};
    t[kDispOutletCount] = {DISPATCH_METHOD, {kText}, ConnectionCount<&UnitData::outlets>};
    t[kDispOutletName] = {DISPATCH_METHOD, {kText, VT_I4, kI4Out}, ConnectionName<&UnitData::outlets>};
    t[kDispInletCount] = {DISPATCH_METHOD, {kText}, ConnectionCount<&UnitData::inlets>};
    t[kDispInletName] = {DISPATCH_METHOD, {kText, VT_I4, kI4Out}, ConnectionName<&UnitData::inlets>};
    t[kDispUnitDuty] = {DISPATCH_METHOD, {kText}, UnitDuty};
    t[kDispProductOfFeed] = {DISPATCH_METHOD, {kText, kText}, ProductOfFeed};
    t[kDispEnergyFromSimulation] = {DISPATCH_METHOD, {kText}, UnitFlag<&UnitData::energyFromSimulation>};
    t[kDispEnergyLinked] = {DISPATCH_METHOD, {kText}, UnitFlag<&UnitData::energyLinked>};
    t[kDispEnergyCount] = {DISPATCH_METHOD, {kText}, EnergyCount};
    t[kDispEnergyName] = {DISPATCH_METHOD, {kText, VT_I4}, EnergyName};
    t[kDispEnergyType] = {DISPATCH_METHOD, {kText, kText}, EnergyType};
    t[kDispHeatLeaves] = {DISPATCH_METHOD, {kText}, EnergyDirection<false, false>};
    t[kDispWorkLeaves] = {DISPATCH_METHOD, {kText}, EnergyDirection<false, true>};
    t[kDispHeatEnters] = {DISPATCH_METHOD, {kText}, EnergyDirection<true, false>};
    t[kDispWorkEnters] = {DISPATCH_METHOD, {kText}, EnergyDirection<true, true>};
    t[kDispEnergyDuty] = {DISPATCH_METHOD, {kText, kText}, EnergyDuty};
    t[kDispEnergySign] = {DISPATCH_METHOD, {kText, kText}, EnergySign};
    t[kDispUnitUtility] = {DISPATCH_METHOD, {kText}, UnitText<&UnitData::utility>};
    t[kDispExchanger] = {DISPATCH_METHOD,
                         {kText, kTextOut, kTextOut, kTextOut, kTextOut, kTextOut, kTextOut, kTextOut, kR8Out,
                          kR8Out, kR8Out, kR8Out},
                         ExchangerDetails};
}

}  // namespace extrabridge
