// The decomposition of distillation columns into pump-arounds, decanters, condensers and
// reboilers, against the in-process component.
#include "tests/corvelint/columns_fixture.h"

namespace {

using extrabridge::CallsOf;

// std::to_string writes the temperature out in full digits, so the marker 1e35 that some cases
// pass for an unknown temperature still reaches the case as a number.
std::string Product(const char* name, double temperature) {
    return std::string("{\"name\": \"") + name +
           "\", \"class\": \"MATERIALSTREAM\", \"temperature\": " + std::to_string(temperature) +
           ", \"pressure\": 150000, \"massFlow\": 3, \"massEnthalpy\": -1000}";
}

// The temperatures matter to the tests: D2 at 310 is the colder condenser product, and B1 at 380
// lies below the 390 that most sections here give their bottom stage.
const std::string kProducts = Product("D1", 320) + ", " + Product("D2", 310) + ", " + Product("B1", 380);

// Twenty stages: a condenser listing D1 and D2, pump-arounds PA1 (back on stage 4, drawn from
// stage 6, 15 K colder) and PA2 (back on 8, drawn from 10, 15 K warmer), a reboiler listing B1.
std::string PlainSection(const std::string& more = "") {
    // The text in more is appended to the section's members, with the comma added when it is not
    // empty so that the JSON stays valid.
    return Section(
        20,
        {{1, Stage(300, "\"duty\": -5e6, \"streams\": [\"D1\", \"D2\"], \"vapourComposition\": [0.5, 0.5]")},
         {20, Stage(390, "\"duty\": 6e6, \"streams\": [\"B1\"], \"liquidComposition\": [0.5, 0.5]")}},
        R"("pumpArounds": [{"id": "PA1", "stage": 4, "drawStage": 6, "temperatureChange": -15, "sign": -1},
                                      {"id": "PA2", "stage": 8, "drawStage": 10, "temperatureChange": 15, "sign": 1}],
                      "reboiler": {"type": "KETTLE"})" +
            (more.empty() ? "" : ", " + more));
}

TEST_F(ColumnsTest, OneSectionGivesPumpAroundsCondenserAndReboilerWithoutSuffix) {
    Decompose("C1", PlainSection(), kProducts);
    // The order is part of the expectation: pump-arounds as listed, then the condenser, then the
    // reboiler, with the block ahead of its streams. The total is 2 * 3 + 3 + 3 = 12.
    const std::vector<std::string> expected = {"PA1@C1",       "PA1_Draw@C1",     "PA1_Return@C1",
                                               "PA2@C1",       "PA2_Draw@C1",     "PA2_Return@C1",
                                               "Condenser@C1", "To Condenser@C1", "Condenser@C1_heat",
                                               "Reboiler@C1",  "To Reboiler@C1",  "Reboiler@C1_heat"};
    EXPECT_EQ(NewObjects(), expected);
    EXPECT_EQ(w->nNewObjects, 12);
    EXPECT_EQ(w->nMultiSectionColumns, 0);
    EXPECT_EQ(TextIn(w->dictNewObjectTypes, "PA1@C1"), "PUMPAROUND");
    EXPECT_EQ(TextIn(w->dictNewObjectTypes, "PA1_Draw@C1"), "COLSTREAM");
    EXPECT_EQ(TextIn(w->dictNewObjectTypes, "Condenser@C1"), "CONDENSER");
    EXPECT_EQ(TextIn(w->dictNewObjectTypes, "Reboiler@C1"), "REBOILER");
    for (const std::string& name : expected)
        if (name.find("_heat") == std::string::npos) {
            EXPECT_EQ(TextIn(w->dictParents, name), "C1") << name;
        }

    // The pump-around: block between draw and return; both streams on the draw stage (index 5).
    EXPECT_EQ(TextIn(w->dictInlets, "PA1@C1"), "PA1_Draw@C1");
    EXPECT_EQ(TextIn(w->dictOutlets, "PA1@C1"), "PA1_Return@C1");
    // The block itself belongs to stage 4, where the liquid returns, hence index 3 rather than the
    // draw's 5.
    EXPECT_EQ(StageIndexOf("PA1@C1"), 3);
    EXPECT_EQ(TextIn(w->dictOutlets, "PA1_Draw@C1"), "PA1@C1");
    EXPECT_EQ(TextIn(w->dictInlets, "PA1_Return@C1"), "PA1@C1");
    EXPECT_EQ(StageIndexOf("PA1_Draw@C1"), 5);
    EXPECT_EQ(StageIndexOf("PA1_Return@C1"), 5);
    EXPECT_EQ(TextIn(w->dictPhases, "PA1_Return@C1"), "L");
    EXPECT_EQ(TextIn(w->dictPumpAroundIDs, "PA1_Draw@C1"), "PA1");
    EXPECT_DOUBLE_EQ(Stored("PA1_Draw@C1", "Temperature"), 362);  // stage 6
    // The sign gives the direction and the change its size: -15 with sign -1 cools to 362 - 15 =
    // 347 K, while PA2 with sign 1 heats to 370 + 15 = 385 K.
    EXPECT_DOUBLE_EQ(Stored("PA1_Return@C1", "Temperature"), 347);
    EXPECT_DOUBLE_EQ(Stored("PA2_Return@C1", "Temperature"), 385);  // stage 10 is 370 K

    // The condenser takes the colder of its two products and the vapour from stage 2.
    EXPECT_EQ(TextIn(w->dictOutlets, "Condenser@C1"), "D2");
    EXPECT_EQ(TextIn(w->dictInlets, "Condenser@C1"), "To Condenser@C1");
    EXPECT_EQ(StageIndexOf("Condenser@C1"), 0);
    EXPECT_EQ(StageIndexOf("To Condenser@C1"), 1);
    EXPECT_EQ(TextIn(w->dictPhases, "To Condenser@C1"), "V");
    // Stages without a listed temperature follow 350 + 2 * stage in these tests: 354 K on stage 2,
    // 388 K on stage 19.
    EXPECT_DOUBLE_EQ(Stored("To Condenser@C1", "Temperature"), 354);
    EXPECT_DOUBLE_EQ(Stored("To Condenser@C1", "VapourFraction"), 1.0);
    EXPECT_DOUBLE_EQ(Stored("To Condenser@C1", "FlashCode"), 3.0);
    EXPECT_DOUBLE_EQ(Stored("Condenser@C1", "Duty"), -5e6);
    // Stored gives -1 where nothing was stored, which differs from 1e35, a missing value that was
    // stored.
    EXPECT_EQ(Stored("D2", "FlashCode"), -1) << "an end that is not pure sets no flash code";

    // The reboiler: liquid from stage 19, its product B1 at the reboiler stage's temperature.
    EXPECT_EQ(TextIn(w->dictOutlets, "Reboiler@C1"), "B1");
    EXPECT_EQ(StageIndexOf("Reboiler@C1"), 19);
    EXPECT_EQ(StageIndexOf("To Reboiler@C1"), 18);
    EXPECT_DOUBLE_EQ(Stored("To Reboiler@C1", "Temperature"), 388);
    EXPECT_DOUBLE_EQ(Stored("To Reboiler@C1", "FlashCode"), 3.0);
    EXPECT_DOUBLE_EQ(Stored("B1", "Temperature"), 390);
    EXPECT_DOUBLE_EQ(Stored("Reboiler@C1", "Duty"), 6e6);

    // Each end's duty travels on a virtual energy stream that enters it.
    EXPECT_EQ(TextIn(w->dictEnergyStreams, "Condenser@C1"), "Condenser@C1_heat");
    // The ends are entered by their energy stream, so the block is the stream's outlet; a decanter
    // has it the other way round.
    EXPECT_EQ(TextIn(w->dictOutlets, "Condenser@C1_heat"), "Condenser@C1");
    EXPECT_DOUBLE_EQ(Stored("Condenser@C1_heat", "HeatFlow"), -5e6);
    // They lie in the column's flowsheet, like their blocks, although the column's name has no ".".
    EXPECT_EQ(TextIn(w->dictParents, "Condenser@C1_heat"), "C1");
    EXPECT_EQ(TextIn(w->dictParents, "Reboiler@C1_heat"), "C1");
    EXPECT_DOUBLE_EQ(Stored("Reboiler@C1_heat", "HeatFlow"), 6e6);
}

// Where pump-arounds sit decides which ends are free for a condenser or a reboiler.
TEST_F(ColumnsTest, PumpAroundsOnTheEndsTakeTheirPlace) {
    // The draw stage stays at 3 throughout, so the return stage alone decides: a return on stage 1
    // leaves no condenser, one on stage 20 no reboiler, and one on stage 5 leaves both.
    struct Case {
        const char* pumpArounds;
        bool condenser, reboiler;
    } cases[] = {
        {R"([{"id": "PA1", "stage": 1, "drawStage": 3}])", false, true},
        {R"([{"id": "PA1", "stage": 20, "drawStage": 3}])", true, false},
        {R"([{"id": "PA1", "stage": 5, "drawStage": 3}])", true, true},
    };
    for (const Case& c : cases) {
        // NewObjects must list the objects of this pass alone, because the second case expects no
        // reboiler after the first has made one.
        Decompose("C1",
                  Section(20,
                          {{1, Stage(300, "\"duty\": -5e6, \"streams\": [\"D1\"]")},
                           {20, Stage(390, "\"duty\": 6e6, \"streams\": [\"B1\"]")}},
                          std::string("\"pumpArounds\": ") + c.pumpArounds),
                  kProducts);
        const std::vector<std::string> made = NewObjects();
        auto has = [&](const char* n) { return std::find(made.begin(), made.end(), n) != made.end(); };
        EXPECT_EQ(has("Condenser@C1"), c.condenser) << c.pumpArounds;
        EXPECT_EQ(has("Reboiler@C1"), c.reboiler) << c.pumpArounds;
        EXPECT_TRUE(has("PA1@C1"));
        // Without a temperature change the return temperature is missing, not the draw's.
        EXPECT_EQ(Stored("PA1_Return@C1", "Temperature"), 1e35);
    }
}

TEST_F(ColumnsTest, SectionWithoutListedStagesStillGetsItsDecanters) {
    Decompose(
        "C1",
        Section(10, {}, R"("decanters": [{"stage": 5, "returnTemperature": 310, "duty": 200, "massFlow": 4},
                                                      {"stage": 7, "duty": 0}])"));
    // The second decanter, with duty 0 and no other data, leaves no objects, although two requests
    // for decanter data are expected below.
    const std::vector<std::string> expected = {"Decanter from Stage 5@C1", "Decanter from Stage 5_Draw@C1",
                                               "Decanter from Stage 5_Return@C1",
                                               "Q-Decanter from Stage 5@C1"};
    EXPECT_EQ(NewObjects(), expected);
    EXPECT_EQ(extrabridge::CallCount(extraction::kDispProfile), 0u)
        << "no condenser or reboiler is looked for";
    // kDispDecanterStages hands out stage number + 1; the decanter is asked for with the number.
    const auto calls = CallsOf(extraction::kDispDecanterData);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].args[2].number, 4);
    const std::string block = expected[0];
    EXPECT_EQ(TextIn(w->dictNewObjectTypes, block), "DECANTER");
    EXPECT_EQ(TextIn(w->dictNewObjectTypes, expected[3]), "HEATSTREAM");
    EXPECT_DOUBLE_EQ(Stored(block, "Duty"), 200);
    EXPECT_DOUBLE_EQ(Stored(expected[3], "HeatFlow"), 200);
    EXPECT_EQ(TextIn(w->dictInlets, block), expected[1]);
    EXPECT_EQ(TextIn(w->dictOutlets, block), expected[2]) << "the return stream is the first outlet entry";
    EXPECT_EQ(TextIn(w->dictEnergyStreams, block), expected[3]);
    // The decanter is the energy stream's inlet, so the stream leaves the block, unlike the energy
    // streams of condensers and reboilers, which enter theirs.
    EXPECT_EQ(TextIn(w->dictInlets, expected[3]), block);
    EXPECT_EQ(StageIndexOf(expected[1]), 4);
    EXPECT_EQ(StageIndexOf(expected[2]), -1);
    // The draw takes the column's temperature on stage 5, 350 + 2 * 5 = 360 K, while the return
    // takes the decanter's own 310 K.
    EXPECT_DOUBLE_EQ(Stored(expected[1], "Temperature"), 360);
    EXPECT_DOUBLE_EQ(Stored(expected[2], "Temperature"), 310);
    EXPECT_DOUBLE_EQ(Stored(expected[2], "Pressure"), 200000);
    EXPECT_DOUBLE_EQ(Stored(expected[2], "MassFlow"), 4);
}

TEST_F(ColumnsTest, SeveralSectionsCarryTheirSuffixes) {
    const std::string section =
        Section(5, {{1, Stage(300, "\"duty\": -1e6")}, {5, Stage(390, "\"duty\": 1e6")}});
    Decompose("C1", section + ", " + section + ", " + section);
    // This counts columns, not sections: three sections still add 1.
    EXPECT_EQ(w->nMultiSectionColumns, 1);
    std::vector<std::string> expected;
    for (const char* x : {"(COL1)", "(COL2)", "(COL3)"})
        for (const std::string& name :
             {std::string("Condenser") + x + "@C1", "To Condenser" + std::string(x) + "@C1",
              "Condenser" + std::string(x) + "@C1_heat", "Reboiler" + std::string(x) + "@C1",
              "To Reboiler" + std::string(x) + "@C1", "Reboiler" + std::string(x) + "@C1_heat"})
            expected.push_back(name);
    EXPECT_EQ(NewObjects(), expected);
}

// With the stage number fixed at 10, the offsets can be read from the requests: 10 + 1 = 11 and 10
// - 1 = 9 in plain numbering, 10 - 2 = 8 and 10 + 2 = 12 in shifted numbering, where the direction
// is reversed too.
TEST_F(ColumnsTest, ShiftedNumberingReadsTheFeedStagesTwoAway) {
    for (bool shifted : {false, true}) {
        extrabridge::ClearCallLog();
        // Loading and decomposing are separate steps here so that the overrides are in place
        // before the decomposition asks for the stage numbers.
        Load(R"({"name": "C1", "type": "DISTILL", "column": {"sections": [)" +
             Section(20, {{1, Stage(300, "\"duty\": -5e6")}, {20, Stage(390, "\"duty\": 6e6")}}) + "]}}");
        extrabridge::SetOverride(extraction::kDispStageNumber, extrabridge::AnswerI4(10));
        extrabridge::SetOverride(extraction::kDispStageNumbering, extrabridge::AnswerI4(shifted ? 2 : 1));
        Access::AddNecessaryColumnUnitOpsAndStreams(*w, "C1");
        const auto calls = CallsOf(extraction::kDispStageIndex);
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].args[2].number, shifted ? 8 : 11) << "condenser feed";
        EXPECT_EQ(calls[1].args[2].number, shifted ? 12 : 9) << "reboiler feed";
        // Left in place, the overrides would also answer for the check after the loop, which
        // relies on the component's own numbering.
        extrabridge::ClearOverrides();
    }
    // The component's own shifted numbering agrees: the feeds land on stages 2 and 19.
    Decompose("C1", Section(20, {{1, Stage(300, "\"duty\": -5e6")}, {20, Stage(390, "\"duty\": 6e6")}}), "",
              "\"stageNumbering\": \"shifted\", ");
    EXPECT_EQ(StageIndexOf("To Condenser@C1"), 1);
    EXPECT_EQ(StageIndexOf("To Reboiler@C1"), 18);
}

TEST_F(ColumnsTest, CondenserProductIsTheColdestKnownStream) {
    // Cases in order: the colder stream wins, a tie keeps the one listed first, an unknown
    // temperature of 1e35 loses to a known one, and with both unknown the first is kept.
    struct Case {
        double d1, d2;
        const char* product;
    } cases[] = {{320, 310, "D2"}, {310, 310, "D1"}, {1e35, 330, "D2"}, {1e35, 1e35, "D1"}};
    for (const Case& c : cases) {
        Decompose("C1", Section(5, {{1, Stage(300, "\"duty\": -1e6, \"streams\": [\"D1\", \"D2\"]")}}),
                  Product("D1", c.d1) + ", " + Product("D2", c.d2));
        EXPECT_EQ(TextIn(w->dictOutlets, "Condenser@C1"), c.product) << c.d1 << " " << c.d2;
    }
}

// An end counts as pure when its feed stage holds a single component: stage 2's vapour for the
// condenser, stage 4's liquid for the reboiler.
TEST_F(ColumnsTest, PureEndsGiveTheirProductFlashCodeAndVapourFraction) {
    Decompose(
        "C1",
        Section(
            5,
            {{1, Stage(300, "\"duty\": -1e6, \"streams\": [\"D1\"], \"vapourFlow\": 2, \"liquidFlow\": 6")},
             {2, Stage(310, "\"vapourComposition\": [1.0, 0.0]")},
             {4, Stage(380, "\"liquidComposition\": [0.0, 1.0]")},
             {5, Stage(390, "\"duty\": 1e6, \"streams\": [\"B1\"], \"vapourFlow\": 0, \"liquidFlow\": 0")}}),
        kProducts);
    EXPECT_DOUBLE_EQ(Stored("D1", "FlashCode"), 3.0);
    // Taken from the condenser stage's flows, 2 / (2 + 6) = 0.25.
    EXPECT_DOUBLE_EQ(Stored("D1", "VapourFraction"), 0.25);
    // The composition is read at the feed stage of each end, section 1.
    const auto calls = CallsOf(extraction::kDispStageComposition);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].args[1].number, 1);
    // Index 1 is stage 2, asked for its vapour; the reboiler's request names index 3, stage 4, and
    // its liquid.
    EXPECT_EQ(calls[0].args[2].number, 1);
    EXPECT_EQ(calls[0].args[3].text, "V");
    EXPECT_EQ(calls[1].args[2].number, 3);
    EXPECT_EQ(calls[1].args[3].text, "L");
    // A pure bottom whose flows are both 0 gets the flash code, but no fraction made of 0 / 0.
    EXPECT_DOUBLE_EQ(Stored("B1", "FlashCode"), 3.0);
    EXPECT_EQ(Stored("B1", "VapourFraction"), 1e35) << "only the stream's own (missing) fraction";
}

TEST_F(ColumnsTest, ThermosyphonReboilersHaveAnOutletPerSection) {
    // The product temperature 385, the outlet's 395, the stage's 390 and B1's 380 all differ, so
    // the checks below show which source a value was taken from.
    const std::string section = Section(
        5, {{1, Stage(300, "\"duty\": -1e6")}, {5, Stage(390, "\"duty\": 1e6, \"streams\": [\"B1\"]")}},
        R"("reboiler": {"type": "THERMOSYPHON", "thermosyphon": {"productTemperature": 385, "massFlow": 9,
           "outletPressure": 210000, "outletTemperature": 395, "outletVapourFraction": 0.3}})");
    Decompose("C1", section + ", " + section, kProducts);
    for (const std::string& x : {std::string("(COL1)"), std::string("(COL2)")}) {
        const std::string reboiler = "Reboiler" + x + "@C1", feed = "To Reboiler" + x + "@C1",
                          outlet = "Reboiler Outlet" + x + "@C1";
        EXPECT_EQ(TextIn(w->dictNewObjectTypes, outlet), "COLSTREAM");
        EXPECT_EQ(TextIn(w->dictOutlets, reboiler), outlet);
        EXPECT_EQ(StageIndexOf(feed), 4) << "a working thermosyphon is fed from the reboiler stage";
        EXPECT_DOUBLE_EQ(Stored(feed, "FlashCode"), 2.0);
        EXPECT_DOUBLE_EQ(Stored(feed, "Temperature"), 390);
        EXPECT_DOUBLE_EQ(Stored(feed, "MassFlow"), 9);
        EXPECT_DOUBLE_EQ(Stored(outlet, "Temperature"), 395);
        EXPECT_DOUBLE_EQ(Stored(outlet, "Pressure"), 210000);
        EXPECT_DOUBLE_EQ(Stored(outlet, "VapourFraction"), 0.3);
    }
    EXPECT_DOUBLE_EQ(Stored("B1", "Temperature"), 380) << "a thermosyphon's product keeps its temperature";

    // Not working: feed and duty, but no connections and no stage.
    Decompose("C1", Section(5, {{1, Stage(300, "\"duty\": -1e6")}, {5, Stage(390, "\"duty\": 1e6")}},
                            R"("reboiler": {"type": "THERMOSYPHON"})"));
    // No inlet entry is stored, not even the energy stream, which the attribute request for Inlets
    // adds on its own.
    EXPECT_EQ(TextIn(w->dictInlets, "Reboiler@C1"), "<none>");
    EXPECT_EQ(StageIndexOf("Reboiler@C1"), -1);
    EXPECT_DOUBLE_EQ(Stored("To Reboiler@C1", "FlashCode"), 2.0);
    EXPECT_DOUBLE_EQ(Stored("Reboiler@C1", "Duty"), 1e6);
}

TEST_F(ColumnsTest, ReboilerProductTemperatureIsCorrectedOnlyWithinBounds) {
    // The product at 380 K takes the stage's 385 K. It keeps its own temperature against 1200 K,
    // which is too high, and against 380.0005 K, where the difference of 0.0005 is too small to
    // count.
    struct Case {
        double stageTemperature, expected;
    } cases[] = {{385, 385}, {1200, 380}, {380.0005, 380}};
    for (const Case& c : cases) {
        Load(R"({"name": "C1", "type": "DISTILL", "column": {"sections": [)" +
                 Section(5, {{4, Stage(370)}, {5, Stage(370, "\"duty\": 1e6, \"streams\": [\"B1\"]")}}) +
                 "]}}",
             kProducts);
        // Overriding this one answer changes the temperature used for the correction, while the
        // section stays the same in all three cases.
        extrabridge::SetOverride(extraction::kDispStageTemperature,
                                 extrabridge::AnswerR8(c.stageTemperature));
        Access::AddNecessaryColumnUnitOpsAndStreams(*w, "C1");
        EXPECT_DOUBLE_EQ(Stored("B1", "Temperature"), c.expected) << c.stageTemperature;
        extrabridge::ClearOverrides();
    }
}

TEST_F(ColumnsTest, ReboilerPassesOverAColdFirstProduct) {
    // B1 at 380 is below the bottom stage's 390: the second listed stream D1 (320 < 10000) wins.
    Decompose("C1", Section(5, {{5, Stage(390, "\"duty\": 1e6, \"streams\": [\"B1\", \"D1\"]")}}), kProducts);
    // D1 at 320 K is colder than B1 and still wins, so this is not a search for the hottest
    // product.
    EXPECT_EQ(TextIn(w->dictOutlets, "Reboiler@C1"), "D1");
}

TEST_F(ColumnsTest, ColumnEndsNeedTheColumnItselfSelected) {
    // PlainSection gives two pump-arounds and both ends, so the count of 6 below means 2 * 3
    // pump-around objects and nothing for the ends.
    const std::string units =
        R"({"name": "HIER.C1", "type": "DISTILL", "column": {"sections": [)" + PlainSection() + "]}}";
    Load(units, kProducts);
    // Selects the flowsheet that holds the column, but not HIER.C1 itself, which counts as a
    // flowsheet of its own for the ends and for the column's attributes.
    Select({"HIER"});
    Access::AddNecessaryColumnUnitOpsAndStreams(*w, "HIER.C1");
    const std::vector<std::string> made = NewObjects();
    EXPECT_EQ(made.size(), 6u) << "the pump-arounds only";
    EXPECT_EQ(made.front(), "PA1@HIER.C1");
    CTValue value;
    EXPECT_EQ(Access::GetStagedUnitOperationAttribute(*w, "HIER.C1", "MySubFlowsheet", &value), 0);
}

TEST_F(ColumnsTest, ProfileFailureOrTooFewPointsAddsNoEnds) {
    // A section of one stage gives too few profile points for an end, and with no pump-arounds
    // listed nothing at all is made.
    Decompose("C1", Section(1, {{1, Stage(300, "\"duty\": -1e6")}}));
    EXPECT_TRUE(NewObjects().empty());
    Load(R"({"name": "C1", "type": "DISTILL", "column": {"sections": [)" + PlainSection() + "]}}", kProducts);
    // With the profile refused, the pump-arounds are still made, 2 * 3 = 6 objects, as they do not
    // depend on it.
    extrabridge::SetOverride(extraction::kDispProfile, extrabridge::AnswerBool(false));
    Access::AddNecessaryColumnUnitOpsAndStreams(*w, "C1");
    EXPECT_EQ(NewObjects().size(), 6u);
}

}  // namespace
