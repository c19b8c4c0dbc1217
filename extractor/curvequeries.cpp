// The curve queries of the data object: the stream temperature the curve path asks for is a
// stream query; here are the settling of a side's end states (57), the curve of a unit's side
// (56) and the curve of a column's side (58). Curves are handed out by address in the data
// object's curve arrays (curvemaker.h says how they are made).
#include <algorithm>
#include <cmath>

#include "extractor/dataobject.h"
#include "platform/automation/inproc.h"

namespace extrabridge {

using namespace extraction;

namespace {

// An end whose vapour fraction lies strictly inside this margin is two-phase: its temperature
// alone does not fix its state, so the curve must be given the vapour fraction.
constexpr double kTwoPhaseMargin = 1e-6;
constexpr LONG kPhaseCodeVapourFractionGiven = 3;

bool TwoPhase(double vf) {
    return vf > kTwoPhaseMargin && vf < 1.0 - kTwoPhaseMargin;
}

// Writes a curve's count and addresses into the slots from `first` on: count, temperatures,
// an unused number, vapour fractions, enthalpies, an unused I4, phase properties.
void HandOut(const CurveArrays& c, const DispCall& call, UINT first) {
    call.OutI4(first, c.count);
    PutDoubleArrayInR8Slot(call.R8Slot(first + 1), c.temperatures.data());
    call.OutR8(first + 2, 0.0);
    PutDoubleArrayInR8Slot(call.R8Slot(first + 3), c.vapourFractions.data());
    PutDoubleArrayInR8Slot(call.R8Slot(first + 4), c.enthalpies.data());
    call.OutI4(first + 5, 0);
    PutDoubleArrayInR8Slot(call.R8Slot(first + 6), c.phases.data());
}

// A failed curve leaves the count as the caller passed it and hands out no address.
void HandOutNothing(const DispCall& call, UINT first) {
    for (UINT slot : {first + 1, first + 3, first + 4, first + 6})
        PutDoubleArrayInR8Slot(call.R8Slot(slot), nullptr);
}

// Stream; Tin, Pin, a number, VFin, phase code in; Tout, Pout, a number, VFout, phase code out;
// a flag; an answer flag. Marks a two-phase end with phase code 3 and changes nothing else.
HRESULT SettleEnds(const DataObject& data, const DispCall& call) {
    const bool known = data.Case().FindStream(call.Text(0)) != nullptr;
    if (known) {
        if (TwoPhase(*call.R8Slot(4))) call.OutI4(5, kPhaseCodeVapourFractionGiven);
        if (TwoPhase(*call.R8Slot(9))) call.OutI4(10, kPhaseCodeVapourFractionGiven);
    }
    *call.Arg(12).pboolVal = known ? VARIANT_TRUE : VARIANT_FALSE;
    call.ReturnI4(known ? 1 : 0);
    return S_OK;
}

// Stream; lower and higher temperature and pressure; two vapour-fraction flags and values; the
// point count (in and out) and the curve's slots. 1 with a curve, 0 without.
HRESULT SideCurve(const DataObject& data, const DispCall& call) {
    const CaseData& c = data.Case();
    const std::string stream = call.Text(0);
    CurveArrays& out = data.CurveBuffer();
    bool made = false;
    if (const CurveData* given = c.FindStreamCurve(stream)) {
        ServeGivenCurve(*given, out);
        made = true;
    } else {
        const int asked = c.curvePoints ? c.curvePoints : static_cast<int>(*call.Arg(9).plVal);
        made = MakeSideCurve(c, stream, call.R8(1), call.R8(2), asked, out);
    }
    if (made)
        HandOut(out, call, 9);
    else
        HandOutNothing(call, 9);
    call.ReturnI4(made ? 1 : 0);
    return S_OK;
}

// Column; section count; stage; phase; a selector; pump-around identifier; the two ends'
// temperatures, pressures and vapour fractions; the mass flow out, then the point count and the
// curve's slots. Served from a curve the case gives for the column's side; 0 without one (the
// case holds no enthalpies of a column's internal streams to interpolate between).
HRESULT ColumnCurve(const DataObject& data, const DispCall& call) {
    const CurveData* given =
        FindColumnCurve(data.Case(), call.Text(0), call.Text(3), call.Text(5), static_cast<long>(call.I4(2)));
    if (!given) {
        HandOutNothing(call, 15);
        call.ReturnI4(0);
        return S_OK;
    }
    CurveArrays& out = data.CurveBuffer();
    ServeGivenCurve(*given, out);
    call.OutR8(14, given->massFlow);
    HandOut(out, call, 15);
    call.ReturnI4(1);
    return S_OK;
}

}  // namespace

void AddCurveQueries(DataTable& t) {
    t[kDispSettleEnds] = {DISPATCH_METHOD,
                          {kText, kR8Out, kR8Out, kR8Out, kR8Out, kI4Out, kR8Out, kR8Out, kR8Out, kR8Out,
                           kI4Out, kBool, kBoolOut},
                          SettleEnds};
    t[kDispSideCurve] = {DISPATCH_METHOD,
                         {kText, kR8, kR8, kR8, kR8, kBool, kR8, kBool, kR8, kI4Out, kR8Out, kR8Out, kR8Out,
                          kR8Out, kI4Out, kR8Out},
                         SideCurve};
    t[kDispColumnCurve] = {
        DISPATCH_METHOD,
        {kText, kI4,   kI4, kText,  kI4,    kText,  kR8,    kR8,    kR8,    kR8,    kBool,
         kR8,   kBool, kR8, kR8Out, kI4Out, kR8Out, kR8Out, kR8Out, kR8Out, kI4Out, kR8Out},
        ColumnCurve};
}

}  // namespace extrabridge
