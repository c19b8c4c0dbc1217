// The process-stream queries of the data object: count and names, the conditions of kDispStreamConditions,
// single values by name, the connections to units and the composition.
#include "extractor/dataobject.h"
#include "platform/automation/inproc.h"

namespace extrabridge {

using namespace extraction;

namespace {

const StreamData* Named(const DataObject& data, const DispCall& call) {
    return data.StreamNamed(call);
}

HRESULT StreamCount(const DataObject& data, const DispCall& call) {
    return AnswerCount(data.Case().streams, call);
}

// Counts from 1.
HRESULT StreamName(const DataObject& data, const DispCall& call) {
    return AnswerNameAt(data.Case().streams, 1, call);
}

// Name in; class, two unused texts, mass flow, mass enthalpy, temperature, pressure, vapour
// fraction and molecular weight out. FALSE, with empty texts and missing numbers, for a name the
// case does not hold.
HRESULT StreamConditions(const DataObject& data, const DispCall& call) {
    const StreamData* s = Named(data, call);
    call.OutText(1, s ? s->streamClass : "");
    call.OutText(2, "");
    call.OutText(3, "");
    const StreamData none;
    const StreamData& v = s ? *s : none;
    // A heat or work stream's duty goes out as a flow of 1 with an enthalpy of 1000 x duty, so
    // that the library's heat flow, mass enthalpy / 1000 x mass flow, is the duty in W.
    const bool duty = v.duty != kMissingValue;
    call.OutR8(4, duty ? 1.0 : v.massFlow);
    call.OutR8(5, duty ? v.duty * 1000 : v.massEnthalpy);
    call.OutR8(6, v.temperature);
    call.OutR8(7, v.pressure);
    call.OutR8(8, v.vapourFraction);
    call.OutR8(9, v.molecularWeight);
    call.ReturnBool(s != nullptr);
    return S_OK;
}

template <double StreamData::*Member>
HRESULT StreamNumber(const DataObject& data, const DispCall& call) {
    const StreamData* s = Named(data, call);
    call.ReturnR8(s ? s->*Member : kMissingValue);
    return S_OK;
}

template <std::string StreamData::*Member>
HRESULT StreamUnit(const DataObject& data, const DispCall& call) {
    const StreamData* s = Named(data, call);
    call.ReturnText(s ? s->*Member : "");
    return S_OK;
}

// Name in; component count and the address of the case's own mole-fraction array out. 1 with a
// composition, 0 (count 0, null address) without one.
HRESULT StreamComposition(const DataObject& data, const DispCall& call) {
    const StreamData* s = Named(data, call);
    const bool has = s && s->hasComposition;
    call.OutI4(1, has ? CountAsI4(s->composition.size()) : 0);
    PutDoubleArrayInR8Slot(call.R8Slot(2), has ? s->composition.data() : nullptr);
    call.ReturnI4(has ? 1 : 0);
    return S_OK;
}

}  // namespace

void AddStreamQueries(DataTable& t) {
    t[kDispStreamCount] = {DISPATCH_METHOD, {}, StreamCount};
    t[kDispStreamName] = {DISPATCH_METHOD, {VT_I4}, StreamName};
    t[kDispStreamConditions] = {
        DISPATCH_METHOD,
        {kText, kTextOut, kTextOut, kTextOut, kR8Out, kR8Out, kR8Out, kR8Out, kR8Out, kR8Out},
        StreamConditions};
    t[kDispMassFlow] = {DISPATCH_METHOD, {kText}, StreamNumber<&StreamData::massFlow>};
    t[kDispMassEnthalpy] = {DISPATCH_METHOD, {kText}, StreamNumber<&StreamData::massEnthalpy>};
    t[kDispStreamTemperature] = {DISPATCH_METHOD, {kText}, StreamNumber<&StreamData::temperature>};
    t[kDispMolecularWeight] = {DISPATCH_METHOD, {kText}, StreamNumber<&StreamData::molecularWeight>};
    t[kDispInlets] = {DISPATCH_METHOD, {kText}, StreamUnit<&StreamData::from>};
    t[kDispOutlets] = {DISPATCH_METHOD, {kText}, StreamUnit<&StreamData::to>};
    t[kDispComposition] = {DISPATCH_METHOD, {kText, kI4Out, kR8Out}, StreamComposition};
}

}  // namespace extrabridge
