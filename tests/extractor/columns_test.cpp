// The component's distillation columns: the "column" object of a unit, checked with its place,
// and the column queries answered from it.
#include "extractor/caseloader.h"
#include "extractor/dataobject.h"
#include "extractortest.h"
#include "platform/automation/inproc.h"

namespace {

using extrabridge::kMissingValue;

// The argument is spliced in unescaped as the value of "column", so it must be one complete JSON
// value. The unit sits at index 0, hence the places beginning with /units/0/column. The two
// components fix a composition at two values, and D1 and F1 are the stream names that resolve.
std::string CaseWithColumn(const std::string& column) {
    return R"({"format": 1, "components": ["A", "B"],
      "streams": [{"name": "D1", "class": "MATERIALSTREAM"}, {"name": "F1", "class": "MATERIALSTREAM"}],
      "units": [{"name": "C1", "type": "DISTILL", "column": )" +
           column + "}]}";
}

// Places are paths with array indices from 0, while stage positions inside the texts count from 1.
// The loop compares the whole text, so a reworded loader message has to be changed here as well.
TEST(ColumnFile, MalformedColumnsAreCaseErrorsWithTheirPlace) {
    struct Case {
        const char* column;
        const char* error;
    } cases[] = {
        {R"({"sections": [{"stages": [{}], "colour": 1}]})",
         "/units/0/column/sections/0/colour: unknown field"},
        {R"({"stages": []})", "/units/0/column/stages: unknown field"},
        {R"({})", "/units/0/column/sections: missing required field"},
        {R"({"sections": [{}]})", "/units/0/column/sections/0/stages: missing required field"},
        {R"({"sections": [{"stages": [{"temperature": "hot"}]}]})",
         "/units/0/column/sections/0/stages/0/temperature: must be a number, not a text"},
        {R"({"sections": [{"stages": [{"streams": ["D9"]}]}]})",
         "/units/0/column/sections/0/stages/0/streams/0: no stream named \"D9\" in the case"},
        {R"({"sections": [{"stages": [{"liquidComposition": [1]}]}]})",
         "/units/0/column/sections/0/stages/0/liquidComposition: has 1 values, but the case has 2 "
         "components"},
        {R"({"sections": [{"stages": [{}, {}], "pumpArounds": [{"id": "P", "stage": 3, "drawStage": 1}]}]})",
         "/units/0/column/sections/0/pumpArounds/0/stage: must be a stage position from 1 to 2, not 3"},
        {R"({"sections": [{"stages": [{}, {}], "pumpArounds": [{"id": "P", "stage": 1.5, "drawStage": 1}]}]})",
         "/units/0/column/sections/0/pumpArounds/0/stage: must be a stage position from 1 to 2, not 1.5"},
        {R"({"sections": [{"stages": [{}, {}], "pumpArounds": [{"id": "P", "stage": 1}]}]})",
         "/units/0/column/sections/0/pumpArounds/0/drawStage: missing required field"},
        {R"({"sections": [{"stages": [{}, {}], "pumpArounds": [{"id": "P", "stage": 1, "drawStage": 2},
                                                               {"id": "P", "stage": 2, "drawStage": 2}]}]})",
         "/units/0/column/sections/0/pumpArounds/1/id: duplicate pump-around id \"P\""},
        {R"({"sections": [{"stages": [{}, {}], "pumpArounds": [{"id": "P", "stage": 1, "drawStage": 2,
                                                                "temperatureChange": 5}]}]})",
         "/units/0/column/sections/0/pumpArounds/0/sign: missing: a temperature change needs its sign"},
        {R"({"sections": [{"stages": [{}], "decanters": [{"stage": 1}, {"stage": 1}]}]})",
         "/units/0/column/sections/0/decanters/1/stage: a second decanter on this stage"},
        {R"({"sections": [{"stages": [{}], "reboiler": {"thermosyphon": {"massflow": 1}}}]})",
         "/units/0/column/sections/0/reboiler/thermosyphon/massflow: unknown field"},
        {R"({"stageNumbering": "odd", "sections": []})",
         "/units/0/column/stageNumbering: \"odd\" is not plain or shifted"},
        {R"({"sections": [{"stages": [], "outlets": ["X"]}]})",
         "/units/0/column/sections/0/outlets/0: no stream named \"X\" in the case"},
    };
    for (const Case& c : cases) {
        extrabridge::CaseLoadResult r = extrabridge::ParseCaseText(CaseWithColumn(c.column), "plant.json");
        EXPECT_FALSE(r.data) << c.column;
        EXPECT_EQ(r.error, std::string("plant.json: ") + c.error);
    }
}

// A column of one section of five stages and a second of three, served in-process.
class ColumnQueriesTest : public ComponentTest {
  protected:
    void SetUp() override {
        ComponentTest::SetUp();
        // Positions in the file count from 1: the pump-around at stage 2 with draw stage 4 is seen
        // by the queries at indices 1 and 3, and the decanter on stage 3 at index 2. Values left
        // out let the tests tell a missing value from zero.
        ASSERT_TRUE(Extract(WriteCase(CaseWithColumn(R"({"sections": [
          {"stages": [{"temperature": 320, "pressure": 1.1e5, "duty": -2e6, "streams": ["D1"], "utility": "CW",
                       "vapourFlow": 1, "liquidFlow": 3},
                      {"temperature": 330, "vapourComposition": [0.9, 0.1]},
                      {"temperature": 340},
                      {"temperature": 350, "liquidComposition": [0.2, 0.8]},
                      {"temperature": 360, "duty": 3e6}],
           "pumpArounds": [{"id": "PA1", "stage": 2, "drawStage": 4, "temperatureChange": 20, "sign": -1}],
           "decanters": [{"stage": 3, "returnTemperature": 300, "duty": 5e5, "massFlow": 2}],
           "reboiler": {"type": "THERMOSYPHON", "thermosyphon": {"massFlow": 7, "outletTemperature": 365}},
           "inlets": ["F1"], "outlets": ["D1"]},
          {"stages": [{}, {}, {}]}]})"))));
    }
};

// The section argument of these queries is an index from 0, unlike the section code from 1 that
// the profile, reboiler and composition queries take. Absence is answered by value: 0 for a count,
// -1 for a number or index, kMissingValue for a quantity.
TEST_F(ColumnQueriesTest, SectionsStagesAndTheirNumbers) {
    EXPECT_EQ(data->InvokeMethod<int32_t>(extraction::kDispSectionCount, "C1"), 2);
    EXPECT_EQ(data->InvokeMethod<int32_t>(extraction::kDispSectionCount, "NOT A COLUMN"), 0);
    // The column gives no stageNumbering, so 1 is the answer for the plain default.
    EXPECT_EQ(data->InvokeMethod<int32_t>(extraction::kDispStageNumbering, "C1"), 1);
    EXPECT_EQ(data->InvokeMethod<int32_t>(extraction::kDispStageCount, "C1", int32_t{0}), 5);
    EXPECT_EQ(data->InvokeMethod<int32_t>(extraction::kDispStageCount, "C1", int32_t{1}), 3);
    EXPECT_EQ(data->InvokeMethod<int32_t>(extraction::kDispSectionCode, "C1", int32_t{1}), 2);
    // Listed: the stages with a duty or a pump-around.
    PointerSlot slot;
    // Indices 0 and 4 come from the duties -2e6 and 3e6, index 1 from the pump-around at position
    // 2. The draw stage at index 3 and the decanter stage at index 2 are not listed, although the
    // decanter has a duty of its own.
    ASSERT_EQ(data->InvokeMethod<int32_t>(extraction::kDispListedStages, "C1", int32_t{0}, slot.AsI4Ref()),
              3);
    EXPECT_EQ(std::vector<int32_t>(slot.GetInt32Array(), slot.GetInt32Array() + 3),
              (std::vector<int32_t>{0, 1, 4}));
    // Plain numbering: the number is the index; absent stages answer -1.
    EXPECT_EQ(data->InvokeMethod<int32_t>(extraction::kDispStageNumber, "C1", int32_t{0}, int32_t{3}), 3);
    // Five stages give indices and numbers 0 to 4, so -1 and 5 lie just outside the two ends.
    EXPECT_EQ(data->InvokeMethod<int32_t>(extraction::kDispStageNumber, "C1", int32_t{0}, int32_t{-1}), -1);
    EXPECT_EQ(data->InvokeMethod<int32_t>(extraction::kDispStageIndex, "C1", int32_t{0}, int32_t{5}), -1);
    EXPECT_EQ(data->InvokeMethod<double>(extraction::kDispStageTemperature, "C1", int32_t{0}, int32_t{2}),
              340);
    EXPECT_EQ(data->InvokeMethod<double>(extraction::kDispStagePressure, "C1", int32_t{0}, int32_t{0}),
              1.1e5);
    EXPECT_EQ(data->InvokeMethod<double>(extraction::kDispStagePressure, "C1", int32_t{0}, int32_t{1}),
              kMissingValue);
    EXPECT_EQ(data->InvokeMethod<double>(extraction::kDispStageDuty, "C1", int32_t{0}, int32_t{4}), 3e6);
    EXPECT_EQ(data->InvokeMethod<double>(extraction::kDispStageDuty, "C1", int32_t{7}, int32_t{0}),
              kMissingValue);
    EXPECT_EQ(data->InvokeMethod<double>(extraction::kDispVapourProductFlow, "C1", int32_t{0}, int32_t{0}),
              1);
    EXPECT_EQ(data->InvokeMethod<double>(extraction::kDispLiquidProductFlow, "C1", int32_t{0}, int32_t{0}),
              3);
    EXPECT_EQ(data->InvokeMethod<std::string>(extraction::kDispStageUtility, "C1", int32_t{0}, int32_t{0}),
              "CW");
    // This BSTR is a slot for a string array, not a single string, so it is read through
    // GetStringArrayFromBstrSlot, and the call's return value is the array's length.
    BSTR names = nullptr;
    ASSERT_EQ(
        data->InvokeMethod<int32_t>(extraction::kDispStageStreams, "C1", int32_t{0}, int32_t{0}, &names), 1);
    EXPECT_STREQ(GetStringArrayFromBstrSlot(names)[0].GetString(), "D1");
    // Clearing the slot before reuse keeps a name from the previous query from passing for the
    // next answer.
    names = nullptr;
    ASSERT_EQ(data->InvokeMethod<int32_t>(extraction::kDispSectionInlets, "C1", int32_t{0}, &names), 1);
    EXPECT_STREQ(GetStringArrayFromBstrSlot(names)[0].GetString(), "F1");
    names = nullptr;
    EXPECT_EQ(data->InvokeMethod<int32_t>(extraction::kDispSectionOutlets, "C1", int32_t{1}, &names), 0);
}

TEST_F(ColumnQueriesTest, PumpAroundsDecantersAndCompositions) {
    // A pump-around is found at its "stage", not its "drawStage": position 2 is index 1, so 1
    // answers true and 2 false.
    EXPECT_TRUE(data->InvokeMethod<bool>(extraction::kDispHasPumpAround, "C1", int32_t{0}, int32_t{1}));
    EXPECT_FALSE(data->InvokeMethod<bool>(extraction::kDispHasPumpAround, "C1", int32_t{0}, int32_t{2}));
    EXPECT_EQ(data->InvokeMethod<std::string>(extraction::kDispPumpAroundId, "C1", int32_t{0}, int32_t{1}),
              "PA1");
    int32_t draw = 0, i5 = 9, i9 = 9, i10 = 9;
    double change = 0, sign = 0, r8 = 0;
    // The lookup is by section and id, with no stage given. The file's drawStage 4 comes back as
    // 3, and the temperature change and its sign stay separate values, 20 and -1.
    data->InvokeMethod<void>(extraction::kDispPumpAroundData, "C1", int32_t{0}, "PA1", &draw, &i5, &change,
                             &sign, &r8, &i9, &i10);
    EXPECT_EQ(draw, 3);
    EXPECT_EQ(change, 20);
    EXPECT_EQ(sign, -1);
    // The variables still hold 3 and 20 from the call before, so -1 and kMissingValue show that an
    // unknown id overwrites these outputs.
    data->InvokeMethod<void>(extraction::kDispPumpAroundData, "C1", int32_t{0}, "PA9", &draw, &i5, &change,
                             &sign, &r8, &i9, &i10);
    EXPECT_EQ(draw, -1);
    EXPECT_EQ(change, kMissingValue);

    // The decanter on the third stage is handed out as number + 1 and found by its number.
    PointerSlot slot;
    ASSERT_EQ(data->InvokeMethod<int32_t>(extraction::kDispDecanterStages, "C1", int32_t{0}, slot.AsI4Ref()),
              1);
    EXPECT_EQ(slot.GetInt32Array()[0], 3);
    int32_t n = 0;
    double ret = 0, duty = 0, flow = 0;
    // Asked with 2, the stage's number, not with the 3 that the list handed out; n comes back in
    // the list's form, as 3.
    data->InvokeMethod<void>(extraction::kDispDecanterData, "C1", int32_t{0}, int32_t{2}, &n, &ret, &duty,
                             &flow);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(ret, 300);
    EXPECT_EQ(duty, 5e5);
    EXPECT_EQ(flow, 2);

    // Section from 1, stage number, phase.
    int32_t count = 0;
    double fractions = 0;
    // The first 1 is a section code and means the first section; the second is a plain stage
    // number and means the second stage, which has the vapour fractions 0.9 and 0.1. The return
    // value tells whether a composition exists, count how many fractions it has.
    EXPECT_EQ(data->InvokeMethod<int32_t>(extraction::kDispStageComposition, "C1", int32_t{1}, int32_t{1},
                                          "V", int32_t{-1}, "", &count, &fractions),
              1);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(GetDoubleArrayFromR8Slot(fractions)[0], 0.9);
    // That stage gives no liquid composition. count must fall from the earlier 2 to 0, so that a
    // caller looping over it reads nothing stale.
    EXPECT_EQ(data->InvokeMethod<int32_t>(extraction::kDispStageComposition, "C1", int32_t{1}, int32_t{1},
                                          "L", int32_t{-1}, "", &count, &fractions),
              0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(data->InvokeMethod<int32_t>(extraction::kDispStageComposition, "C1", int32_t{2}, int32_t{3},
                                          "L", int32_t{-1}, "", &count, &fractions),
              0);
}

// The condenser's duty is that of the section's first stage, -2e6, and the reboiler's that of the
// last, 3e6. The temperature and pressure arrays run by stage index, so entry 4 is the bottom
// stage.
TEST_F(ColumnQueriesTest, ProfileAndReboiler) {
    double condenser = 0, reboiler = 0, t = 0, p = 0;
    int32_t stages = 0, points = 0;
    ASSERT_TRUE(data->InvokeMethod<bool>(extraction::kDispProfile, "C1", int32_t{1}, &condenser, &reboiler,
                                         &stages, &points, &t, &p));
    EXPECT_EQ(condenser, -2e6);
    EXPECT_EQ(reboiler, 3e6);
    EXPECT_EQ(stages, 5);
    ASSERT_EQ(points, 5);
    EXPECT_EQ(GetDoubleArrayFromR8Slot(t)[4], 360);
    EXPECT_EQ(GetDoubleArrayFromR8Slot(p)[0], 1.1e5);
    EXPECT_FALSE(data->InvokeMethod<bool>(extraction::kDispProfile, "C1", int32_t{0}, &condenser, &reboiler,
                                          &stages, &points, &t, &p))
        << "section codes count from 1";

    EXPECT_EQ(data->InvokeMethod<std::string>(extraction::kDispReboilerType, "C1", int32_t{1}),
              "THERMOSYPHON");
    // These two BSTRs are strings that the caller frees, unlike the array slots of the other
    // queries. SysFreeString accepts null, so a text that is absent needs no check.
    BSTR a = nullptr, b = nullptr;
    double x[8] = {};
    EXPECT_TRUE(data->InvokeMethod<bool>(extraction::kDispThermosyphon, "C1", int32_t{1}, &a, &b, &x[0],
                                         &x[1], &x[2], &x[3], &x[4], &x[5], &x[6], &x[7]));
    SysFreeString(a);
    SysFreeString(b);
    EXPECT_EQ(x[0], kMissingValue) << "a product temperature the file does not give";
    EXPECT_EQ(x[1], 7);
    EXPECT_EQ(x[5], 365);
}

// For n stages the top is n + 1, the bottom 0 and an inner index i is n - i. With five stages,
// index 0 gives 6, index 1 gives 5 - 1 = 4 and index 4 gives 0, so the numbers 5 and 1 stay
// unused.
TEST(ColumnNumbering, ShiftedNumbersCountFromTheBottomAroundTheEnds) {
    extrabridge::CaseLoadResult r = extrabridge::ParseCaseText(
        CaseWithColumn(R"({"stageNumbering": "shifted", "sections": [{"stages": [{}, {}, {}, {}, {}]}]})"),
        "c.json");
    ASSERT_TRUE(r.data) << r.error;
    // These references point into the loaded case, so r has to outlive their use.
    const extrabridge::ColumnData& column = *r.data->FindUnit("C1")->column;
    const extrabridge::ColumnSection& s = column.sections[0];
    const int32_t expected[] = {6, 4, 3, 2, 0};
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(column.NumberOf(s, i), expected[i]);
        EXPECT_EQ(column.IndexOf(s, expected[i]), i);
    }
    EXPECT_EQ(column.IndexOf(s, 1), -1);
    EXPECT_EQ(column.IndexOf(s, 5), -1);
    // The condenser's feed is its number - 2, the reboiler's its number + 2.
    EXPECT_EQ(column.IndexOf(s, column.NumberOf(s, 0) - 2), 1);
    // Here 0 + 2 = 2 is index 3, just as 6 - 2 = 4 was index 1: the gaps beside the ends make a
    // step of two land on the neighbouring stage.
    EXPECT_EQ(column.IndexOf(s, column.NumberOf(s, 4) + 2), 3);
}

}  // namespace
