// The decomposition of a distillation column, section by section: its pump-arounds with their
// draw and return streams, its condenser and reboiler (columnends.cpp) and its decanters with
// their draw, return and energy streams, all registered as generated objects of the column.
#include <cmath>
#include <string>
#include <vector>

#include "corvelint/corvelwrapper.h"
#include "corvelint/streams/streamtext.h"
#include "corvelint/unitops/columnqueries.h"
#include "platform/automation/inproc.h"
#include "platform/automation/oledispatchdriver.h"
#include "platform/framework/ctcollection.h"
#include "platform/framework/ctvalue.h"

using namespace corvel_columns;
using corvel_streams::BoundedName;
using corvel_streams::MarkedName;

namespace {

// The listed stages of a section as the component hands them out: count and the address of its
// own array, copied at once because the next call may replace it.
std::vector<int32_t> StageArray(COleDispatchDriver& data, DISPID dispid, const std::string& column,
                                int32_t s) {
    PointerSlot slot;
    const int32_t count = data.InvokeMethod<int32_t>(dispid, column, s, slot.AsI4Ref());
    const int32_t* stages = slot.GetInt32Array();
    // A null address or a count of zero or less gives an empty list, so the callers' loops simply
    // do nothing.
    if (!stages || count <= 0) return {};
    return std::vector<int32_t>(stages, stages + count);
}

}  // namespace

// Returns false when the list of new objects does not take the name. The section is recorded
// before that is known, while the object count and the definition, with the column as parent,
// follow only for a name that was taken.
bool CorvelWrapper::RegisterColumnObject(const std::string& name, const char* type, const std::string& column,
                                         int section) {
    m_columnSections.FindOrAdd(name, section);  // the first section given stays
    // The list call is handed a writable buffer, so it gets a copy and the caller's name stays
    // untouched.
    std::string listed = name;
    if (!PopulateNewObjectsList(listed.data())) return false;
    ++nNewObjects;
    PopulateDefDictionaries(name.c_str(), type, kGeneratedCategory, column.c_str());
    return true;
}

// Stores the number as it comes, a missing mark included, so whoever reads it back has to test for
// the mark.
void CorvelWrapper::StoreNumber(const std::string& name, const char* property, double number) {
    SetObjectProperty(name.c_str(), &number, property, 0);
}

// The substitute is returned only when nothing is stored; a stored missing mark comes back as it
// is.
double CorvelWrapper::StoredNumberOr(const char* name, const char* property, double otherwise) const {
    const CTValue* stored = FindStoredProperty(name, property);
    return stored ? stored->GetAsDouble() : otherwise;
}

// A null column name is queried as an empty one. Within a section the pump-arounds come first,
// because what they occupy is passed on to the condenser and reboiler step.
void CorvelWrapper::AddNecessaryColumnUnitOpsAndStreams(const char* column) {
    const std::string u = column ? column : "";
    const int32_t sections = pDataDriver->InvokeMethod<int32_t>(kDispSectionCount, u);
    // GetNewUnitOpPropertyTable asks for a column's section count only once this counter is above
    // zero; until then it takes every column to have one section.
    if (sections > 1) ++nMultiSectionColumns;
    for (int32_t s = 0; s < sections; ++s) {
        // The suffix goes into each generated name, so that equal pump-around ids or decanter
        // stages in two sections still give different names.
        const CString suffix(SectionSuffix(s, sections));
        std::vector<int32_t> listed = StageArray(*pDataDriver, kDispListedStages, u, s);
        const int32_t stageCount = pDataDriver->InvokeMethod<int32_t>(kDispStageCount, u, s);
        if (!listed.empty()) {
            // These turn false when a pump-around sits on the first or last stage. With a stage
            // count of 10, one on stage 0 clears topFree and one on stage 9 clears bottomFree.
            bool topFree = true, bottomFree = true;
            for (int32_t c : listed) {
                if (!pDataDriver->InvokeMethod<bool>(kDispHasPumpAround, u, s, c)) continue;
                AddColumnPumpAround(u, s, c, suffix);
                if (c == 0) topFree = false;
                if (c == stageCount - 1) bottomFree = false;
            }
            AddColumnCondenserAndReboiler(u, s, suffix, listed.data(), static_cast<int>(listed.size()),
                                          topFree, bottomFree);
        }
        // Decanter stages are listed one higher than the stage AddColumnDecanter expects: entry 5
        // is passed as 4. They are read even when the section lists no stages above.
        for (int32_t number : StageArray(*pDataDriver, kDispDecanterStages, u, s))
            AddColumnDecanter(u, s, number - 1, suffix);
    }
}

void CorvelWrapper::AddColumnPumpAround(CString column, int section, int stage, CString suffix) {
    const std::string u = column.GetString(), x = suffix.GetString();
    const int32_t s = section;
    const std::string id = pDataDriver->InvokeMethod<std::string>(kDispPumpAroundId, u, s, int32_t{stage});
    // For id "PA1" in the second section of column "T1", the text given to MarkedName is
    // "PA1(COL2)@T1"; the draw below uses "PA1_Draw(COL2)@T1".
    const std::string block = MarkedName(id + x + "@" + u);
    RegisterColumnObject(block, "PUMPAROUND", u, s);

    // The numbered names give the argument's position in the call below; those outputs only fill
    // their places, and just the draw stage, the change and its sign are used.
    int32_t drawNumber = -1, unused5 = 0, unused9 = 0, unused10 = 0;
    double change = 0.0, sign = 0.0, unused8 = 0.0;
    pDataDriver->InvokeMethod<void>(kDispPumpAroundData, u, s, id, &drawNumber, &unused5, &change, &sign,
                                    &unused8, &unused9, &unused10);

    const std::string draw = MarkedName(id + "_Draw" + x + "@" + u);
    RegisterColumnObject(draw, "COLSTREAM", u, s);
    // The component's draw stage number is turned into an index first, since the temperature and
    // pressure queries take the index.
    const int32_t drawIndex = pDataDriver->InvokeMethod<int32_t>(kDispStageIndex, u, s, drawNumber);
    // Stage index, phase and pump-around id are recorded on the draw because
    // GetNewUnitOpPropertyTable looks them up under the block's feed, not under the block.
    PopulateInfoDictionaries(draw.c_str(), nullptr, block.c_str(), nullptr, drawIndex, "L", id.c_str(),
                             nullptr);
    const double drawTemperature = pDataDriver->InvokeMethod<double>(kDispStageTemperature, u, s, drawIndex);
    StoreNumber(draw, "Temperature", drawTemperature);
    StoreNumber(draw, "Pressure", pDataDriver->InvokeMethod<double>(kDispStagePressure, u, s, drawIndex));

    const std::string ret = MarkedName(id + "_Return" + x + "@" + u);
    RegisterColumnObject(ret, "COLSTREAM", u, s);
    PopulateInfoDictionaries(ret.c_str(), block.c_str(), nullptr, nullptr, drawIndex, "L", id.c_str(),
                             nullptr);
    // A draw temperature or a change the component does not have leaves the return
    // temperature missing: it is not computed from the missing-value mark.
    const double d = std::fabs(change);
    // Only the separate sign sets the direction, as the change enters by its size. A draw at 400
    // with a change of -15 returns at 385 for a negative sign and at 415 for a zero or positive
    // one.
    const double returnTemperature = IsMissing(drawTemperature) || IsMissing(change) ? kMissingMark
                                     : sign < 0                                      ? drawTemperature - d
                                                                                     : drawTemperature + d;
    StoreNumber(ret, "Temperature", returnTemperature);
    // The return takes the pressure of the stage the pump-around is listed on, whereas the draw
    // took that of its own draw stage.
    StoreNumber(ret, "Pressure", pDataDriver->InvokeMethod<double>(kDispStagePressure, u, s, int32_t{stage}));

    PopulateInfoDictionaries(block.c_str(), draw.c_str(), ret.c_str(), nullptr, stage, nullptr, nullptr,
                             nullptr);
}

void CorvelWrapper::AddColumnDecanter(CString column, int section, int stage, CString suffix) {
    const std::string u = column.GetString(), x = suffix.GetString();
    const int32_t s = section;
    int32_t number = 0;
    double returnTemperature = 0.0, duty = 0.0, massFlow = 0.0;
    pDataDriver->InvokeMethod<void>(kDispDecanterData, u, s, int32_t{stage}, &number, &returnTemperature,
                                    &duty, &massFlow);
    // A decanter with no duty or a missing one is dropped here, before anything is registered, so
    // no block is left without its streams. A negative duty passes.
    if (duty == 0 || IsMissing(duty)) return;
    const int32_t index = pDataDriver->InvokeMethod<int32_t>(kDispStageIndex, u, s, int32_t{stage});

    // The number reported by the component serves only for the names, as in "Decanter from Stage
    // 5"; the queries use the stage and its index.
    const std::string base = "Decanter from Stage " + std::to_string(number);
    const std::string block = MarkedName(base + x + "@" + u);
    RegisterColumnObject(block, "DECANTER", u, s);
    StoreNumber(block, "Duty", duty);

    const std::string draw = MarkedName(base + "_Draw" + x + "@" + u);
    RegisterColumnObject(draw, "COLSTREAM", u, s);
    PopulateInfoDictionaries(draw.c_str(), nullptr, block.c_str(), nullptr, index, "L", nullptr, nullptr);
    const double pressure = pDataDriver->InvokeMethod<double>(kDispStagePressure, u, s, index);
    StoreNumber(draw, "Temperature", pDataDriver->InvokeMethod<double>(kDispStageTemperature, u, s, index));
    StoreNumber(draw, "Pressure", pressure);
    StoreNumber(draw, "MassFlow", massFlow);

    const std::string ret = MarkedName(base + "_Return" + x + "@" + u);
    RegisterColumnObject(ret, "COLSTREAM", u, s);
    PopulateInfoDictionaries(ret.c_str(), block.c_str(), nullptr, nullptr, -1, nullptr, nullptr, nullptr);
    StoreNumber(ret, "Temperature", returnTemperature);
    // Draw and return share one pressure and one mass flow; only their temperatures come from
    // different sources, the draw's from the stage and the return's from the decanter data.
    StoreNumber(ret, "Pressure", pressure);
    StoreNumber(ret, "MassFlow", massFlow);

    const std::string energy = MarkedName("Q-" + block);
    RegisterColumnObject(energy, "HEATSTREAM", u, s);
    PopulateInfoDictionaries(energy.c_str(), block.c_str(), nullptr, nullptr, -1, nullptr, nullptr, nullptr);
    // The energy stream carries the same figure as the block's "Duty", with its sign unchanged.
    StoreNumber(energy, "HeatFlow", duty);

    PopulateInfoDictionaries(block.c_str(), draw.c_str(), ret.c_str(), energy.c_str(), -1, nullptr, nullptr,
                             nullptr);
    StoreText(dictOutlets, block.c_str(), energy.c_str());
}
