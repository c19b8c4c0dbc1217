// "PropertyTable" of a column's generated blocks: the curve call's ends and vapour-fraction
// rules, what a curve stores on the block's streams, and the straight-line table built from the
// stage duty when the component has no curve.
#include "extractor/dispcall.h"
#include "tests/corvelint/propertytable_fixture.h"

namespace {

using extrabridge::AnswerI4;
using extrabridge::AnswerR8;
using extrabridge::AnswerText;
using extrabridge::CallsOf;

// Column C-1: a condenser curve (any stage), a reboiler curve at stage 12 and a pump-around
// curve; DIST and BTMS are products the component knows.
const char* kColumnCase = R"({"format": 1,
  "streams": [
    {"name": "DIST", "class": "MATERIALSTREAM", "massFlow": 2, "massEnthalpy": 100},
    {"name": "BTMS", "class": "MATERIALSTREAM", "massFlow": 2, "massEnthalpy": 100},
    {"name": "DRY", "class": "MATERIALSTREAM", "massFlow": 0, "massEnthalpy": 100},
    {"name": "WET", "class": "MATERIALSTREAM", "massFlow": 2}],
  "units": [{"name": "C-1", "type": "DISTILL"}],
  "curves": [
    {"column": "C-1", "phase": "V", "massFlow": 5, "points": [
      {"temperature": 350, "vapourFraction": 0, "massEnthalpy": 10},
      {"temperature": 355, "vapourFraction": 0.5, "massEnthalpy": 15},
      {"temperature": 360, "vapourFraction": 1, "massEnthalpy": 20}]},
    {"column": "C-1", "phase": "L", "stage": 12, "massFlow": 7, "points": [
      {"temperature": 450, "vapourFraction": 0, "massEnthalpy": 30},
      {"temperature": 460, "vapourFraction": 0.6, "massEnthalpy": 50}]},
    {"column": "C-1", "phase": "L", "pumpAround": "PA1", "massFlow": 4, "points": [
      {"temperature": 400, "vapourFraction": 0, "massEnthalpy": 60},
      {"temperature": 420, "vapourFraction": 0, "massEnthalpy": 80}]}]})";

// A test describes a block with Block, gives its two ends their state with Ends and then calls
// Ask. Block and Ends may come in either order, but both must run before Ask, which reads what
// they left in the component's dictionaries. The table lands in `value`, and the numbers written
// back are read with Stored and StoredCount.
class GeneratedTableTest : public ComponentTableTest {
  protected:
    // Stage number 12 makes a liquid feed without a pump-around meet the curve at stage 12, and
    // KETTLE is the reboiler type unless a test replaces it. Tests that loop over cases call this
    // again for each row, so a row's own overrides have to be set after it.
    void SetUp() override {
        ComponentTableTest::SetUp();
        Load(kColumnCase);
        extrabridge::SetOverride(extraction::kDispStageNumber, AnswerI4(12));
        extrabridge::SetOverride(extraction::kDispReboilerType, AnswerText("KETTLE"));
    }

    // Block `block` fed by `feed` (stage index, phase, pump-around) with product `product`.
    void Block(const char* block, const char* feed, const char* product, int feedStage, const char* phase,
               const char* pumpAround = nullptr, int blockStage = -1) {
        // The block's entry links feed, product and the block's own stage. The feed's entry
        // carries the stage index, phase and pump-around that pick the curve. The two stages are
        // separate: the stage duty is asked with the block's, the curve's stage number with the
        // feed's.
        Access::PopulateInfoDictionaries(*w, block, feed, product, nullptr, blockStage, nullptr, nullptr,
                                         nullptr);
        Access::PopulateInfoDictionaries(*w, feed, nullptr, nullptr, nullptr, feedStage, phase, pumpAround,
                                         nullptr);
    }
    // The feed gets 150000 and the product 120000, so the pressures in the curve call show which
    // stream was taken as which end. Each Store also counts once in StoredCount: a count of 1
    // after Ask means the request left that value alone.
    void Ends(const char* feed, double tIn, double vfIn, const char* product, double tOut, double vfOut) {
        Store(feed, "Temperature", tIn);
        Store(feed, "Pressure", 150000);
        Store(feed, "VapourFraction", vfIn);
        Store(product, "Temperature", tOut);
        Store(product, "Pressure", 120000);
        Store(product, "VapourFraction", vfOut);
    }
    // Returns the request's status. The status and the content of `value` are separate results,
    // since a table can be built while the status is 0.
    short Ask(const char* block) { return Access::GetNewUnitOpPropertyTable(*w, block, "C-1", &value); }

    // Arguments 7 to 14 of the curve call: temperatures, pressures, both vapour-fraction pairs.
    static Numbers CurveEnds() {
        // The order is lower then higher temperature, lower then higher pressure, then a given
        // flag and a value for the lower end and the same for the higher. An end that is not given
        // has flag 0 with the value 0 (lower) or 1 (higher). Without exactly one logged call the
        // result is empty, so a stale or repeated call cannot pass for the expected one.
        const auto calls = CallsOf(extraction::kDispColumnCurve);
        Numbers out;
        if (calls.size() != 1) return out;
        for (size_t i = 6; i < 14; ++i) out.push_back(calls[0].args[i].number);
        return out;
    }
};

TEST_F(GeneratedTableTest, CondenserCurveIsAskedFromTheProductUpAndStoredOnItsStreams) {
    // The feed at 360 is hotter than the product at 350, so this is a cooled side with the product
    // as its lower end.
    Block("C-1@COND", "C-1@VAP", "DIST", 0, "V");
    Ends("C-1@VAP", 360, 1, "DIST", 350, 0.1);
    Store("DIST", "FlashCode", 3.0);

    EXPECT_EQ(Ask("C-1@COND"), 1);
    const auto calls = CallsOf(extraction::kDispColumnCurve);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args[0].text, "C-1");
    EXPECT_EQ(calls[0].args[1].number, 1);   // one section: kDispSectionCount is not asked
    EXPECT_EQ(calls[0].args[2].number, 12);  // the stage kDispStageNumber gave
    EXPECT_EQ(calls[0].args[3].text, "V");
    EXPECT_EQ(calls[0].args[4].number, -1);
    EXPECT_EQ(calls[0].args[5].text, "");
    // Lower end the product (its vapour fraction given: flash code 3), higher end the feed.
    ExpectNear(CurveEnds(), {350, 360, 120000, 150000, 1, 0.1, 0, 1}, "ends");
    EXPECT_EQ(extrabridge::CallCount(extraction::kDispSectionCount), 0u);
    const auto stage = CallsOf(extraction::kDispStageNumber);
    ASSERT_EQ(stage.size(), 1u);
    EXPECT_EQ(stage[0].args[1].number, 0);  // section count - 1
    EXPECT_EQ(stage[0].args[2].number, 0);  // the feed's stage index

    // The feed had no mass flow before, so it takes the curve's 5, from which the heat flow 20 * 5
    // = 100 follows.
    EXPECT_EQ(Stored("C-1@VAP", "MassFlow"), 5);
    // The vapour feed is the curve's hot end: its last point.
    EXPECT_EQ(Stored("C-1@VAP", "HeatFlow"), 20 * 5);
    // The curve's massEnthalpy number is stored under this name as it is, with no conversion by
    // molar mass.
    EXPECT_EQ(Stored("C-1@VAP", "MolarEnthalpy"), 20);
    EXPECT_EQ(Stored("C-1@VAP", "Temperature"), 360);
    EXPECT_EQ(Stored("DIST", "Temperature"), 350);
    // A product that is not a pump-around return gets no flow from the curve.
    EXPECT_EQ(StoredCount("DIST", "MassFlow"), 0u);
    // The table is filed under the feed's name; the product gets none of its own.
    ASSERT_EQ(ChildNames(&value), std::vector<std::string>{"C-1@VAP"});
    // The curve's kelvins become degrees Celsius in the table: 350 - 273.15 = 76.85.
    ExpectNear(At(Table("C-1@VAP"), "prpTemperature"), {76.85, 81.85, 86.85}, "temperature");
    // Enthalpies are divided by 1000 for the table, so 10 becomes 0.01, while the value stored on
    // the stream stays undivided.
    ExpectNear(At(Table("C-1@VAP"), "prpMassEnthalpy"), {0.01, 0.015, 0.02}, "enthalpy");
}

// The vapour-fraction rules of the curve's two ends.
TEST_F(GeneratedTableTest, FlashCodesFixTheEndsVapourFractions) {
    // A row gives the two temperatures, the flash codes and the reboiler type, and the four
    // vapour-fraction arguments they must lead to. The vapour fractions themselves are fixed in
    // the loop: 0.2 for the feed and 0.6 for the product.
    struct Rule {
        const char* what;
        const char* phase;
        double tIn, tOut;
        double feedCode, productCode;  // 0: not stored
        const char* reboiler;
        Numbers flags;  // lower given, lower value, higher given, higher value
    };
    // The feed's rule goes by temperature: with 440 to 460 the feed is the lower end and 0.2 goes
    // there, with 460 to 440 it goes to the higher. The product's rule goes by the feed's phase:
    // higher end for liquid, lower for vapour. In the last row both rules aim at the lower end,
    // and 0.6 replaces 0.2. The feed's code is cut to a whole number, the product's must equal 3.
    const Rule rules[] = {
        {"nothing stored", "L", 440, 460, 0, 0, "KETTLE", {0, 0, 0, 1}},
        {"feed code 3, heated: the feed is the lower end", "L", 440, 460, 3, 0, "KETTLE", {1, 0.2, 0, 1}},
        {"feed code 3, cooled: the feed is the higher end", "V", 460, 440, 3, 0, "KETTLE", {0, 0, 1, 0.2}},
        {"feed code 3.7 counts as 3", "L", 440, 460, 3.7, 0, "KETTLE", {1, 0.2, 0, 1}},
        {"a missing mark is no feed code", "L", 440, 460, 1e35, 0, "KETTLE", {0, 0, 0, 1}},
        {"product code 3, liquid feed", "L", 440, 460, 0, 3, "KETTLE", {0, 0, 1, 0.6}},
        {"product code 3, thermosyphon", "L", 440, 460, 0, 3, "THERMOSYPHON", {0, 0, 0, 1}},
        {"product code 3, vapour feed", "V", 460, 440, 0, 3, "KETTLE", {1, 0.6, 0, 1}},
        {"product code 3.5 is not 3", "L", 440, 460, 0, 3.5, "KETTLE", {0, 0, 0, 1}},
        {"both codes, the product's rule last", "V", 440, 460, 3, 3, "KETTLE", {1, 0.6, 0, 1}},
    };
    for (const Rule& r : rules) {
        SCOPED_TRACE(r.what);
        // CurveEnds wants a single logged call and a flash code from an earlier row would change
        // the next, so each row starts from a fresh component.
        TearDown();
        SetUp();
        extrabridge::SetOverride(extraction::kDispReboilerType, AnswerText(r.reboiler));
        Block("C-1@REB", "F", "P", 11, r.phase);
        Ends("F", r.tIn, 0.2, "P", r.tOut, 0.6);
        // A code of 0 in the row means that no entry is made at all, which differs from storing
        // the number 0.
        if (r.feedCode) Store("F", "FlashCode", r.feedCode);
        if (r.productCode) Store("P", "FlashCode", r.productCode);
        Ask("C-1@REB");
        const Numbers ends = CurveEnds();
        // The checks below index up to 7, so the test must stop here if the curve was not asked
        // exactly once.
        ASSERT_EQ(ends.size(), 8u);
        ExpectNear({ends[4], ends[5], ends[6], ends[7]}, r.flags, "vapour fractions");
    }
}

// With a thermosyphon the feed's own flow of 40 stays, but its heat flow is still worked out with
// the curve's flow: 30 * 7 = 210, not 30 * 40.
TEST_F(GeneratedTableTest, ThermosyphonFeedKeepsItsMassFlow) {
    extrabridge::SetOverride(extraction::kDispReboilerType, AnswerText("THERMOSYPHON"));
    Block("C-1@REB", "C-1@LIQ", "BTMS", 11, "L");
    Ends("C-1@LIQ", 450, 0, "BTMS", 460, 0.6);
    Store("C-1@LIQ", "MassFlow", 40);
    EXPECT_EQ(Ask("C-1@REB"), 1);
    // One entry is the Store above, so the request did not write the flow again, not even with the
    // same number.
    EXPECT_EQ(StoredCount("C-1@LIQ", "MassFlow"), 1u);
    EXPECT_EQ(Stored("C-1@LIQ", "MassFlow"), 40);
    EXPECT_EQ(Stored("C-1@LIQ", "HeatFlow"), 30 * 7);
    EXPECT_EQ(Stored("C-1@LIQ", "MolarEnthalpy"), 30);
    // Liquid feed: the product is the curve's hot end, the feed its cold one.
    EXPECT_EQ(Stored("BTMS", "Temperature"), 460);
    EXPECT_EQ(Stored("C-1@LIQ", "Temperature"), 450);
}

// Each of the block's streams takes the state of the curve's end it was asked as: the feed is
// the lower end (first point) of a heated side and the higher end (last point) of a cooled one.
TEST_F(GeneratedTableTest, EachStreamTakesTheStateOfItsOwnEnd) {
    // The expected values of one side. Zero is used as a mark for "not written", which works
    // because no curve point in the case has an enthalpy or temperature of 0.
    struct Side {
        const char* what;
        const char* phase;
        const char* pumpAround;
        double tIn, tOut;
        double feedEnthalpy, feedTemperature, productTemperature;  // 0 temperature: none written
        double productEnthalpy;                                    // 0: none stored
    };
    // The first two rows use the curve at stage 12, the last two the one of PA1. All four feeds
    // are liquid, so the end is chosen by temperature and not by phase: a liquid cooled from 460
    // to 450 takes the last point, 50, and one heated from 450 to 460 the first, 30.
    const Side sides[] = {
        {"reboiler: heated liquid", "L", nullptr, 450, 460, 30, 450, 460, 0},
        {"decanter: cooled liquid", "L", nullptr, 460, 450, 50, 460, 450, 0},
        {"pump-around drawn hot, returned cold", "L", "PA1", 420, 400, 80, 0, 0, 60},
        {"pump-around that heats its liquid", "L", "PA1", 400, 420, 60, 0, 0, 80},
    };
    for (const Side& c : sides) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Block("C-1@B", "C-1@DRAW", "C-1@RET", 4, c.phase, c.pumpAround);
        Ends("C-1@DRAW", c.tIn, 0, "C-1@RET", c.tOut, 0);
        EXPECT_EQ(Ask("C-1@B"), 1);
        // 4 is the flow of the PA1 curve, 7 that of the curve at stage 12.
        const double massFlow = c.pumpAround ? 4 : 7;
        EXPECT_EQ(Stored("C-1@DRAW", "MassFlow"), massFlow);
        EXPECT_EQ(Stored("C-1@DRAW", "HeatFlow"), c.feedEnthalpy * massFlow);
        EXPECT_EQ(Stored("C-1@DRAW", "MolarEnthalpy"), c.feedEnthalpy);
        // Only the pump-around rows expect a state on the product. Drawn hot, the feed carries 80
        // * 4 = 320 and the return 60 * 4 = 240.
        if (c.productEnthalpy != 0) {
            EXPECT_EQ(Stored("C-1@RET", "MassFlow"), massFlow);
            EXPECT_EQ(Stored("C-1@RET", "HeatFlow"), c.productEnthalpy * massFlow);
            EXPECT_EQ(Stored("C-1@RET", "MolarEnthalpy"), c.productEnthalpy);
        } else {
            EXPECT_EQ(StoredCount("C-1@RET", "MassFlow"), 0u);
        }
        if (c.feedTemperature != 0) {
            EXPECT_EQ(Stored("C-1@DRAW", "Temperature"), c.feedTemperature);
            EXPECT_EQ(Stored("C-1@RET", "Temperature"), c.productTemperature);
        } else {  // a pump-around's temperatures are its own, not the curve's
            // The single entry is the one made by Ends.
            EXPECT_EQ(StoredCount("C-1@DRAW", "Temperature"), 1u);
            EXPECT_EQ(StoredCount("C-1@RET", "Temperature"), 1u);
        }
    }
    // The log still holds the last row's call, as nothing resets it after the loop.
    EXPECT_EQ(CallsOf(extraction::kDispColumnCurve).at(0).args[5].text, "PA1");
}

// The section count is asked once the component has noted a column with several sections. The
// answer 3 then reaches the curve call as it is, and the stage number call as 3 - 1 = 2.
TEST_F(GeneratedTableTest, ColumnWithSeveralSectionsAsksForItsSectionCount) {
    w->nMultiSectionColumns = 1;
    extrabridge::SetOverride(extraction::kDispSectionCount, AnswerI4(3));
    Block("C-1@COND", "C-1@VAP", "DIST", 0, "V");
    Ends("C-1@VAP", 360, 1, "DIST", 350, 0);
    Ask("C-1@COND");
    EXPECT_EQ(CallsOf(extraction::kDispStageNumber).at(0).args[1].number, 2);
    EXPECT_EQ(CallsOf(extraction::kDispColumnCurve).at(0).args[1].number, 3);
}

// Without a curve: the feed's state follows from the product and the stage duty.
TEST_F(GeneratedTableTest, StraightLineTableOfAReboilerAndACondenser) {
    // What the feed must end up with, and the first and last temperature of its table in Celsius.
    struct Line {
        const char* what;
        int blockStage;
        double heatFlow, molarEnthalpy, temperature;
        Numbers celsius;
    };
    // BTMS carries 2 * 100 = 200 and the duty is 50. A reboiler's feed has the duty taken off:
    // 150, or 75 per unit of flow. At stage 0 it is added: 250, or 125. The feed's temperature is
    // set half a kelvin below the product's 400 for the reboiler and half a kelvin above it for
    // the condenser; the 390 stored by Ends is replaced.
    const Line lines[] = {
        {"reboiler", 9, 150, 75, 399.5, {126.85, 126.35}},
        {"condenser (stage 0)", 0, 250, 125, 400.5, {126.85, 127.35}},
    };
    for (const Line& l : lines) {
        SCOPED_TRACE(l.what);
        TearDown();
        SetUp();
        extrabridge::SetOverride(extraction::kDispStageDuty, AnswerR8(50));
        Block("C-1@X", "C-1@XF", "BTMS", 8, "L", nullptr, l.blockStage);
        Ends("C-1@XF", 390, 0, "BTMS", 400, 0);
        // Must follow Ends, which stores 120000. The distinct value shows that the feed takes over
        // its product's pressure and loses its own 150000.
        Store("BTMS", "Pressure", 130000);
        extrabridge::SetOverride(extraction::kDispStageNumber, AnswerI4(99));  // no curve at that stage

        EXPECT_EQ(Ask("C-1@X"), 1);
        // The duty is asked for the block's stage, 9 or 0, and not for the feed's stage 8.
        EXPECT_EQ(CallsOf(extraction::kDispStageDuty).at(0).args[2].number, l.blockStage);
        EXPECT_EQ(Stored("C-1@XF", "MassFlow"), 2);
        EXPECT_EQ(Stored("C-1@XF", "HeatFlow"), l.heatFlow);
        EXPECT_EQ(Stored("C-1@XF", "MolarEnthalpy"), l.molarEnthalpy);
        EXPECT_EQ(Stored("C-1@XF", "Temperature"), l.temperature);
        EXPECT_EQ(Stored("C-1@XF", "Pressure"), 130000);
        const CTValue* table = Table("C-1@XF");
        const Numbers t = At(table, "prpTemperature"), h = At(table, "prpMassEnthalpy");
        ASSERT_EQ(t.size(), 10u);
        // The table starts at the product and ends at the feed, whichever of them is hotter: 400 -
        // 273.15 = 126.85 comes first in both rows.
        EXPECT_NEAR(t.front(), l.celsius[0], 1e-9);
        EXPECT_NEAR(t.back(), l.celsius[1], 1e-9);
        EXPECT_NEAR(h.front(), 0.1, 1e-12);
        EXPECT_NEAR(h.back(), l.molarEnthalpy / 1000, 1e-12);
        // Ten points make nine steps, so index 3 lies a third of the way. For the reboiler that is
        // 100 - 25 / 3, about 91.67, divided by 1000.
        EXPECT_NEAR(h[3], (100 + (l.molarEnthalpy - 100) / 3) / 1000, 1e-12);
        ExpectNear(At(table, "prpMassVapourFraction"), Numbers(10, 0), "vapour fraction");
        ExpectNear(At(table, "LiquidPhase/prpViscosity"), Numbers(10, 0), "phase properties");
    }
}

// The straight line needs the product's flow, its enthalpy and the stage duty. If one cannot be
// had, the request fails before it touches the feed, so no half-written state is left behind.
TEST_F(GeneratedTableTest, StraightLineWithoutItsNumbersBuildsNothing) {
    struct Missing {
        const char* what;
        const char* product;
        double duty;
    };
    // Each row spoils one input: a flow of 0, an unknown stream, a stream without massEnthalpy,
    // and a duty equal to the missing mark 1e35.
    const Missing cases[] = {
        {"no flow", "DRY", 50},
        {"a product the component does not know", "GONE", 50},
        {"no enthalpy", "WET", 50},
        {"no stage duty", "BTMS", 1e35},
    };
    for (const Missing& m : cases) {
        SCOPED_TRACE(m.what);
        TearDown();
        SetUp();
        extrabridge::SetOverride(extraction::kDispStageNumber, AnswerI4(99));
        extrabridge::SetOverride(extraction::kDispStageDuty, AnswerR8(m.duty));
        Block("C-1@X", "C-1@XF", m.product, 8, "L", nullptr, 9);
        Ends("C-1@XF", 390, 0, m.product, 400, 0);
        EXPECT_EQ(Ask("C-1@X"), 0);
        EXPECT_EQ(value.GetSubvalueCount(), 0);
        EXPECT_EQ(StoredCount("C-1@XF", "MassFlow"), 0u);
        EXPECT_EQ(StoredCount("C-1@XF", "MolarEnthalpy"), 0u);
        // The one entry is the 390 from Ends, not a calculated temperature.
        EXPECT_EQ(StoredCount("C-1@XF", "Temperature"), 1u);
    }
}

TEST_F(GeneratedTableTest, StraightLineStatusFollowsTheBlocksOutletAndHasAtLeastTwoPoints) {
    // A curve call that claims a table without points falls back; its point count of 1 counts as 2.
    extrabridge::SetOverride(extraction::kDispColumnCurve, [](DISPPARAMS* params, VARIANT* result) {
        // Output argument 15 is the point count. The call reports success but fills in no points.
        extrabridge::DispCall call(params, result);
        call.OutI4(15, 1);
        call.ReturnI4(1);
        return S_OK;
    });
    extrabridge::SetOverride(extraction::kDispStageDuty, AnswerR8(0));
    // The first block names no product, so flow and enthalpy are answered by override instead of
    // being read from a stream of the case.
    extrabridge::SetOverride(extraction::kDispMassFlow, AnswerR8(2));
    extrabridge::SetOverride(extraction::kDispMassEnthalpy, AnswerR8(100));
    // The entry is made directly because Block would also add one for the feed. The null after the
    // feed's name is the absent outlet.
    Access::PopulateInfoDictionaries(*w, "C-1@X", "C-1@XF", nullptr, nullptr, 9, nullptr, nullptr, nullptr);
    EXPECT_EQ(Ask("C-1@X"), 0);  // a table, but the block has no outlet entry
    EXPECT_EQ(At(Table("C-1@XF"), "prpTemperature").size(), 2u);
    // The table of the first request is still in `value` and has to go before the second block is
    // asked.
    value.RemoveAllSubvalues();

    Access::PopulateInfoDictionaries(*w, "C-1@Y", "C-1@YF", "BTMS", nullptr, 9, nullptr, nullptr, nullptr);
    // Same fallback and same two points as before; the outlet BTMS is what turns the status to 1.
    EXPECT_EQ(Ask("C-1@Y"), 1);
    EXPECT_EQ(At(Table("C-1@YF"), "prpTemperature").size(), 2u);
}

}  // namespace
