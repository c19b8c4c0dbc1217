// The mixing queries of the data object: kDispMixByName mixes inlet streams known by name,
// kDispMixFromConditions mixes from the inlet conditions the caller passes (its enthalpies, weights and
// compositions come from the case by name). Both write the mixture's temperature, pressure, vapour fraction,
// mass enthalpy and mass flow, the component count and the address of the mole fractions, and
// answer 1 when they mixed, else 0 with missing values, count 0 and a null address.
#include "extractor/dataobject.h"
#include "extractor/mixing.h"
#include "platform/automation/inproc.h"

namespace extrabridge {

using namespace extraction;

namespace {

// A names array beyond this is not a unit's inlet list; it is refused rather than read.
constexpr LONG kMaxInlets = 1 << 20;

const StreamData* NameAt(const DataObject& data, const DispCall& call, LONG k) {
    CString* const* names = CStringPointersFromBstrRef(call.BstrSlot(1));
    const CString* name = names[k];
    return name ? data.Case().FindStream(name->GetString()) : nullptr;
}

// The seven outputs start at argument `first`.
HRESULT AnswerMix(const DataObject& data, const DispCall& call, UINT first, const MixResult& mix) {
    std::vector<double>& fractions = data.MixedComposition();
    fractions = mix.mixed ? mix.composition : std::vector<double>();
    call.OutR8(first, mix.temperature);
    call.OutR8(first + 1, mix.pressure);
    call.OutR8(first + 2, mix.vapourFraction);
    call.OutR8(first + 3, mix.massEnthalpy);
    call.OutR8(first + 4, mix.massFlow);
    call.OutI4(first + 5, CountAsI4(fractions.size()));
    PutDoubleArrayInR8Slot(call.R8Slot(first + 6), fractions.empty() ? nullptr : fractions.data());
    call.ReturnI4(mix.mixed ? 1 : 0);
    return S_OK;
}

MixInlet FromCase(const StreamData* s) {
    MixInlet in;
    if (!s) return in;
    in.temperature = s->temperature;
    in.pressure = s->pressure;
    in.vapourFraction = s->vapourFraction;
    in.massFlow = s->massFlow;
    in.massEnthalpy = s->massEnthalpy;
    in.molecularWeight = s->molecularWeight;
    in.composition = s->hasComposition ? &s->composition : nullptr;
    return in;
}

// Fails unless every inlet is a stream of the case with its flow, enthalpy and temperature.
HRESULT MixByName(const DataObject& data, const DispCall& call) {
    const LONG n = call.I4(0);
    if (n < 1 || n > kMaxInlets) return AnswerMix(data, call, 2, {});
    std::vector<MixInlet> inlets;
    for (LONG k = 0; k < n; ++k) {
        const StreamData* s = NameAt(data, call, k);
        if (!s || !IsKnown(s->massFlow) || !IsKnown(s->massEnthalpy) || !IsKnown(s->temperature))
            return AnswerMix(data, call, 2, {});
        inlets.push_back(FromCase(s));
    }
    return AnswerMix(data, call, 2, MixInlets(inlets));
}

// The caller's temperatures, pressures, vapour fractions and mass flows win over the case's.
HRESULT MixFromConditions(const DataObject& data, const DispCall& call) {
    const LONG n = call.I4(0);
    if (n < 1 || n > kMaxInlets) return AnswerMix(data, call, 6, {});
    const double* temperatures = call.R8Slot(2);
    const double* pressures = call.R8Slot(3);
    const double* fractions = call.R8Slot(4);
    const double* flows = call.R8Slot(5);
    std::vector<MixInlet> inlets;
    for (LONG k = 0; k < n; ++k) {
        MixInlet in = FromCase(NameAt(data, call, k));
        in.temperature = temperatures[k];
        in.pressure = pressures[k];
        in.vapourFraction = fractions[k];
        in.massFlow = flows[k];
        inlets.push_back(in);
    }
    return AnswerMix(data, call, 6, MixInlets(inlets));
}

}  // namespace

void AddMixingQueries(DataTable& t) {
    t[kDispMixByName] = {DISPATCH_METHOD,
                         {VT_I4, kTextOut, kR8Out, kR8Out, kR8Out, kR8Out, kR8Out, kI4Out, kR8Out},
                         MixByName};
    t[kDispMixFromConditions] = {DISPATCH_METHOD,
                                 {VT_I4, kTextOut, kR8Out, kR8Out, kR8Out, kR8Out, kR8Out, kR8Out, kR8Out,
                                  kR8Out, kR8Out, kI4Out, kR8Out},
                                 MixFromConditions};
}

}  // namespace extrabridge
