// The distillation-column queries of the data object: sections, stages and their numbering,
// stage conditions, compositions and products, pump-arounds, decanters, the profile, the
// reboiler and the sections' own streams. The first argument is always the column's name.
//
// A column, section or stage the case does not have is no error: the queries answer what a
// simulator answers for an absent item (a count of 0, a stage number or index of -1, FALSE, an
// empty text, the missing-value mark), because the library asks for stages it computed itself.
#include "extractor/dataobject.h"
#include "platform/automation/inproc.h"

namespace extrabridge {

using namespace extraction;

namespace {

const ColumnData* ColumnOf(const DataObject& data, const DispCall& call) {
    const UnitData* unit = data.UnitNamed(call);
    return unit ? unit->column.get() : nullptr;
}

// The section of argument 1 (0-based), or null.
const ColumnSection* SectionOf(const DataObject& data, const DispCall& call, UINT arg = 1, LONG base = 0) {
    const ColumnData* column = ColumnOf(data, call);
    return column ? column->Section(call.I4(arg) - base) : nullptr;
}

// The stage of arguments 1 (section) and 2 (index), or null.
const ColumnStage* StageOf(const DataObject& data, const DispCall& call) {
    const ColumnSection* s = SectionOf(data, call);
    return s ? ColumnData::Stage(*s, call.I4(2)) : nullptr;
}

// The section code that kDispReboilerType, kDispThermosyphon and kDispProfile take is the section's position,
// from 1.
const ColumnSection* SectionOfCode(const DataObject& data, const DispCall& call) {
    return SectionOf(data, call, 1, 1);
}

HRESULT SectionCount(const DataObject& data, const DispCall& call) {
    const ColumnData* column = ColumnOf(data, call);
    call.ReturnI4(column ? CountAsI4(column->sections.size()) : 0);
    return S_OK;
}

HRESULT Numbering(const DataObject& data, const DispCall& call) {
    const ColumnData* column = ColumnOf(data, call);
    call.ReturnI4(column && column->shiftedNumbering ? 2 : 1);
    return S_OK;
}

HRESULT SectionCode(const DataObject&, const DispCall& call) {
    call.ReturnI4(call.I4(1) + 1);
    return S_OK;
}

HRESULT StageCount(const DataObject& data, const DispCall& call) {
    const ColumnSection* s = SectionOf(data, call);
    call.ReturnI4(s ? CountAsI4(s->stages.size()) : 0);
    return S_OK;
}

// An array of the case handed out through the caller's 8-byte slot (passed as I4 by reference).
HRESULT HandOutStages(const std::vector<int32_t>* stages, const DispCall& call, UINT slot) {
    PutPointerInI4Slot(call.Arg(slot).plVal, stages && !stages->empty() ? stages->data() : nullptr);
    call.ReturnI4(stages ? CountAsI4(stages->size()) : 0);
    return S_OK;
}

HRESULT ListedStages(const DataObject& data, const DispCall& call) {
    const ColumnSection* s = SectionOf(data, call);
    return HandOutStages(s ? &s->listedStages : nullptr, call, 2);
}

HRESULT DecanterStages(const DataObject& data, const DispCall& call) {
    const ColumnSection* s = SectionOf(data, call);
    return HandOutStages(s ? &s->decanterStages : nullptr, call, 2);
}

HRESULT HandOutNames(const std::vector<CString>* names, const DispCall& call, UINT slot) {
    PutStringArrayInBstrSlot(call.BstrSlot(slot), names && !names->empty() ? names->data() : nullptr);
    call.ReturnI4(names ? CountAsI4(names->size()) : 0);
    return S_OK;
}

HRESULT SectionOutlets(const DataObject& data, const DispCall& call) {
    const ColumnSection* s = SectionOf(data, call);
    return HandOutNames(s ? &s->outlets : nullptr, call, 2);
}

HRESULT SectionInlets(const DataObject& data, const DispCall& call) {
    const ColumnSection* s = SectionOf(data, call);
    return HandOutNames(s ? &s->inlets : nullptr, call, 2);
}

HRESULT StageNumber(const DataObject& data, const DispCall& call) {
    const ColumnData* column = ColumnOf(data, call);
    const ColumnSection* s = column ? column->Section(call.I4(1)) : nullptr;
    call.ReturnI4(s ? column->NumberOf(*s, call.I4(2)) : -1);
    return S_OK;
}

HRESULT StageIndex(const DataObject& data, const DispCall& call) {
    const ColumnData* column = ColumnOf(data, call);
    const ColumnSection* s = column ? column->Section(call.I4(1)) : nullptr;
    call.ReturnI4(s ? column->IndexOf(*s, call.I4(2)) : -1);
    return S_OK;
}

// Section and stage number in; the products of that stage.
HRESULT StageStreams(const DataObject& data, const DispCall& call) {
    const ColumnData* column = ColumnOf(data, call);
    const ColumnSection* s = column ? column->Section(call.I4(1)) : nullptr;
    const ColumnStage* st = s ? ColumnData::Stage(*s, column->IndexOf(*s, call.I4(2))) : nullptr;
    return HandOutNames(st ? &st->streams : nullptr, call, 3);
}

template <double ColumnStage::*Member>
HRESULT StageNumberValue(const DataObject& data, const DispCall& call) {
    const ColumnStage* st = StageOf(data, call);
    call.ReturnR8(st ? st->*Member : kColumnMissing);
    return S_OK;
}

HRESULT StageUtility(const DataObject& data, const DispCall& call) {
    const ColumnStage* st = StageOf(data, call);
    call.ReturnText(st ? st->utility : "");
    return S_OK;
}

const ColumnPumpAround* PumpAroundOn(const DataObject& data, const DispCall& call) {
    const ColumnSection* s = SectionOf(data, call);
    const LONG index = call.I4(2);
    if (!s || index < 0 || static_cast<size_t>(index) >= s->pumpAroundAt.size()) return nullptr;
    const int32_t pa = s->pumpAroundAt[static_cast<size_t>(index)];
    return pa >= 0 ? &s->pumpArounds[static_cast<size_t>(pa)] : nullptr;
}

HRESULT HasPumpAround(const DataObject& data, const DispCall& call) {
    call.ReturnBool(PumpAroundOn(data, call) != nullptr);
    return S_OK;
}

HRESULT PumpAroundId(const DataObject& data, const DispCall& call) {
    const ColumnPumpAround* pa = PumpAroundOn(data, call);
    call.ReturnText(pa ? pa->id : "");
    return S_OK;
}

// Section and identifier in; out: 4 draw stage number, 5 unused, 6 temperature change, 7 its
// sign, 8 unused, 9 and 10 unused.
HRESULT PumpAroundData(const DataObject& data, const DispCall& call) {
    const ColumnData* column = ColumnOf(data, call);
    const ColumnSection* s = column ? column->Section(call.I4(1)) : nullptr;
    const ColumnPumpAround* pa = nullptr;
    if (s) {
        auto it = s->pumpAroundById.find(call.Text(2));
        if (it != s->pumpAroundById.end()) pa = &s->pumpArounds[it->second];
    }
    call.OutI4(3, pa ? column->NumberOf(*s, pa->drawStage) : -1);
    call.OutI4(4, 0);
    call.OutR8(5, pa ? pa->temperatureChange : kColumnMissing);
    call.OutR8(6, pa ? pa->sign : kColumnMissing);
    call.OutR8(7, kColumnMissing);
    call.OutI4(8, 0);
    call.OutI4(9, 0);
    return S_OK;
}

// Section and stage number in; out: 4 the stage's position for a name, 5 return temperature,
// 6 duty, 7 mass flow.
HRESULT DecanterData(const DataObject& data, const DispCall& call) {
    const ColumnData* column = ColumnOf(data, call);
    const ColumnSection* s = column ? column->Section(call.I4(1)) : nullptr;
    const int32_t index = s ? column->IndexOf(*s, call.I4(2)) : -1;
    const ColumnDecanter* d = nullptr;
    if (index >= 0 && s->decanterAt[static_cast<size_t>(index)] >= 0)
        d = &s->decanters[static_cast<size_t>(s->decanterAt[static_cast<size_t>(index)])];
    call.OutI4(3, d ? index + 1 : -1);
    call.OutR8(4, d ? d->returnTemperature : kColumnMissing);
    call.OutR8(5, d ? d->duty : kColumnMissing);
    call.OutR8(6, d ? d->massFlow : kColumnMissing);
    return S_OK;
}

// Section (from 1), stage number, phase "V" or "L", an unused I4, a pump-around identifier
// (the draw of a pump-around is liquid), count and array out. 1 with the composition, 0
// without one.
HRESULT StageComposition(const DataObject& data, const DispCall& call) {
    const ColumnData* column = ColumnOf(data, call);
    const ColumnSection* s = column ? column->Section(call.I4(1) - 1) : nullptr;
    const ColumnStage* st = s ? ColumnData::Stage(*s, column->IndexOf(*s, call.I4(2))) : nullptr;
    const std::string phase = call.Text(3);
    const std::vector<double>* fractions = nullptr;
    if (st && phase == "V" && st->hasVapourComposition) fractions = &st->vapourComposition;
    if (st && phase == "L" && st->hasLiquidComposition) fractions = &st->liquidComposition;
    call.OutI4(6, fractions ? CountAsI4(fractions->size()) : 0);
    PutDoubleArrayInR8Slot(call.R8Slot(7), fractions ? fractions->data() : nullptr);
    call.ReturnI4(fractions ? 1 : 0);
    return S_OK;
}

// Section code in; out: condenser duty, reboiler duty, stage count, point count and the
// addresses of the temperature and pressure profiles. FALSE for a section without stages.
HRESULT Profile(const DataObject& data, const DispCall& call) {
    const ColumnSection* s = SectionOfCode(data, call);
    const bool has = s && !s->stages.empty();
    call.OutR8(2, has ? s->stages.front().duty : kColumnMissing);
    call.OutR8(3, has ? s->stages.back().duty : kColumnMissing);
    call.OutI4(4, has ? CountAsI4(s->stages.size()) : 0);
    call.OutI4(5, has ? CountAsI4(s->profileTemperatures.size()) : 0);
    PutDoubleArrayInR8Slot(call.R8Slot(6), has ? s->profileTemperatures.data() : nullptr);
    PutDoubleArrayInR8Slot(call.R8Slot(7), has ? s->profilePressures.data() : nullptr);
    call.ReturnBool(has);
    return S_OK;
}

HRESULT ReboilerType(const DataObject& data, const DispCall& call) {
    const ColumnSection* s = SectionOfCode(data, call);
    call.ReturnText(s ? s->reboilerType : "");
    return S_OK;
}

// Section code in; out: 3, 4 unused texts, 5 product temperature, 6 mass flow, 7, 8 unused,
// 9 outlet pressure, 10 outlet temperature, 11 outlet vapour fraction, 12 unused. TRUE when the
// section's reboiler is a working thermosyphon.
HRESULT Thermosyphon(const DataObject& data, const DispCall& call) {
    const ColumnSection* s = SectionOfCode(data, call);
    const bool has = s && s->hasThermosyphon;
    const ColumnThermosyphon none;
    const ColumnThermosyphon& t = has ? s->thermosyphon : none;
    call.OutText(2, "");
    call.OutText(3, "");
    call.OutR8(4, t.productTemperature);
    call.OutR8(5, t.massFlow);
    call.OutR8(6, kColumnMissing);
    call.OutR8(7, kColumnMissing);
    call.OutR8(8, t.outletPressure);
    call.OutR8(9, t.outletTemperature);
    call.OutR8(10, t.outletVapourFraction);
    call.OutR8(11, kColumnMissing);
    call.ReturnBool(has);
    return S_OK;
}

}  // namespace

void AddColumnQueries(DataTable& t) {
    t[kDispSectionCount] = {DISPATCH_METHOD, {kText}, SectionCount};
    t[kDispStageNumbering] = {DISPATCH_METHOD, {kText}, Numbering};
    t[kDispSectionOutlets] = {DISPATCH_METHOD, {kText, kI4, kTextOut}, SectionOutlets};
    t[kDispSectionInlets] = {DISPATCH_METHOD, {kText, kI4, kTextOut}, SectionInlets};
    t[kDispStageCount] = {DISPATCH_METHOD, {kText, kI4}, StageCount};
    t[kDispListedStages] = {DISPATCH_METHOD, {kText, kI4, kI4Out}, ListedStages};
    t[kDispStageNumber] = {DISPATCH_METHOD, {kText, kI4, kI4}, StageNumber};
    t[kDispStageIndex] = {DISPATCH_METHOD, {kText, kI4, kI4}, StageIndex};
    t[kDispStageStreams] = {DISPATCH_METHOD, {kText, kI4, kI4, kTextOut}, StageStreams};
    t[kDispStageTemperature] = {
        DISPATCH_METHOD, {kText, kI4, kI4}, StageNumberValue<&ColumnStage::temperature>};
    t[kDispStagePressure] = {DISPATCH_METHOD, {kText, kI4, kI4}, StageNumberValue<&ColumnStage::pressure>};
    t[kDispStageDuty] = {DISPATCH_METHOD, {kText, kI4, kI4}, StageNumberValue<&ColumnStage::duty>};
    t[kDispHasPumpAround] = {DISPATCH_METHOD, {kText, kI4, kI4}, HasPumpAround};
    t[kDispPumpAroundId] = {DISPATCH_METHOD, {kText, kI4, kI4}, PumpAroundId};
    t[kDispPumpAroundData] = {DISPATCH_METHOD,
                              {kText, kI4, kText, kI4Out, kI4Out, kR8Out, kR8Out, kR8Out, kI4Out, kI4Out},
                              PumpAroundData};
    t[kDispDecanterStages] = {DISPATCH_METHOD, {kText, kI4, kI4Out}, DecanterStages};
    t[kDispDecanterData] = {DISPATCH_METHOD, {kText, kI4, kI4, kI4Out, kR8Out, kR8Out, kR8Out}, DecanterData};
    t[kDispStageComposition] = {
        DISPATCH_METHOD, {kText, kI4, kI4, kText, kI4, kText, kI4Out, kR8Out}, StageComposition};
    t[kDispStageUtility] = {DISPATCH_METHOD, {kText, kI4, kI4}, StageUtility};
    t[kDispReboilerType] = {DISPATCH_METHOD, {kText, kI4}, ReboilerType};
    t[kDispThermosyphon] = {
        DISPATCH_METHOD,
        {kText, kI4, kTextOut, kTextOut, kR8Out, kR8Out, kR8Out, kR8Out, kR8Out, kR8Out, kR8Out, kR8Out},
        Thermosyphon};
    t[kDispProfile] = {
        DISPATCH_METHOD, {kText, kI4, kR8Out, kR8Out, kI4Out, kI4Out, kR8Out, kR8Out}, Profile};
    t[kDispSectionCode] = {DISPATCH_METHOD, {kText, kI4}, SectionCode};
    t[kDispVapourProductFlow] = {
        DISPATCH_METHOD, {kText, kI4, kI4}, StageNumberValue<&ColumnStage::vapourFlow>};
    t[kDispLiquidProductFlow] = {
        DISPATCH_METHOD, {kText, kI4, kI4}, StageNumberValue<&ColumnStage::liquidFlow>};
}

}  // namespace extrabridge
