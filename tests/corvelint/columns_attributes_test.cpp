// Attributes of columns, of the blocks their decomposition generates and of the streams between
// them, against the in-process component.
#include "tests/corvelint/columns_fixture.h"

namespace {

using extrabridge::CallCount;
using extrabridge::CallsOf;

// Builds one material stream as JSON text for the case. Name and temperature vary while pressure
// and flows stay fixed; the name is pasted in unescaped, so it must hold no quotes or backslashes.
std::string Stream(const char* name, double temperature) {
    return std::string("{\"name\": \"") + name +
           "\", \"class\": \"MATERIALSTREAM\", \"temperature\": " + std::to_string(temperature) +
           ", \"pressure\": 150000, \"massFlow\": 3, \"massEnthalpy\": -1000}";
}

// Column C1 of one section: condenser to D1 (and to a stream named C1), PA1 back on stage 4 from
// stage 6, a decanter on stage 3, a reboiler to B1; the section's inlet F1 and outlets D1, C1.
std::string OneSection() {
    // Stage numbers in this text count from 1, while the component is asked with indices one
    // lower: stage 4 is index 3, stage 6 is index 5. The tests below rest on these numbers, such
    // as PA1's return at 362 - 20 = 342 K and the composition 0.3/0.7 on its draw stage.
    return Section(
        8,
        {{1, Stage(300, R"("duty": -5e6, "streams": ["C1"], "utility": "CW")")},
         {4, Stage(356, R"("duty": -1.5e6)")},
         {6, Stage(362, R"("liquidComposition": [0.3, 0.7])")},
         {8, Stage(390, R"("duty": 6e6, "streams": ["B1"])")}},
        R"("pumpArounds": [{"id": "PA1", "stage": 4, "drawStage": 6, "temperatureChange": 20, "sign": -1}],
           "decanters": [{"stage": 3, "returnTemperature": 310, "duty": 2e5, "massFlow": 4}],
           "inlets": ["F1"], "outlets": ["D1", "C1"])");
}
// The stream C1 bears the column's own name, which is why the tests expect it back as C1(stream).
const std::string kStreams =
    Stream("C1", 320) + ", " + Stream("D1", 320) + ", " + Stream("B1", 385) + ", " + Stream("F1", 340);

// Result of one attribute request. A getter that throws leaves status at its initial 0, so thrown
// is what tells that case from an attribute without an answer.
struct Answer {
    short status = 0;
    bool thrown = false;
    CTValue value;
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (long i = 0; i < value.GetSubvalueCount(); ++i) {
            char text[256];
            value.GetSubvalueByIndex(i)->GetAsString(text, 0, sizeof text);
            out.emplace_back(text);
        }
        return out;
    }
    std::string Text() const {
        char text[256];
        value.GetAsString(text, 0, sizeof text);
        return text;
    }
};

// Asks the three attribute getters of Access about a column that Decompose has broken up before.
// The getters share one signature, so a single Ask serves them through a function pointer.
class ColumnAttributesTest : public ColumnsTest {
  protected:
    using Getter = short (*)(CorvelWrapper&, const char*, const char*, CTValue*);
    // Receives the answer in a.value and turns an int exception into thrown. Another exception
    // type is not caught here and fails the test by itself.
    Answer Ask(Getter getter, const char* name, const char* attribute) {
        Answer a;
        try {
            a.status = getter(*w, name, attribute, &a.value);
        } catch (int e) {
            EXPECT_EQ(e, 1);
            a.thrown = true;
        }
        return a;
    }
    Answer Column(const char* attribute) {
        return Ask(Access::GetStagedUnitOperationAttribute, "C1", attribute);
    }
    Answer Block(const char* name, const char* attribute) {
        return Ask(Access::GetNewUnitOperationAttribute, name, attribute);
    }
    Answer StreamOf(const char* name, const char* attribute) {
        return Ask(Access::GetNewStreamAttribute, name, attribute);
    }
};

TEST_F(ColumnAttributesTest, ColumnReportsItselfAndItsSectionsStreams) {
    Decompose("C1", OneSection(), kStreams);
    // Decompose talks to the component itself, so the log is emptied to make the later count cover
    // the attribute requests alone.
    extrabridge::ClearCallLog();
    EXPECT_EQ(Column("MySubFlowsheet").Text(), "C1");
    const Answer outlets = Column("Outlets");
    EXPECT_EQ(outlets.status, 1);
    EXPECT_EQ(outlets.Texts(), (std::vector<std::string>{"D1", "C1(stream)"}));
    EXPECT_EQ(Column("Inlets").Texts(), (std::vector<std::string>{"F1"}));
    EXPECT_EQ(Column("Duty").status, 0);
    EXPECT_EQ(CallCount(extraction::kDispSectionCount), 0u)
        << "one section is assumed while no column has several";

    // Two sections: both are asked, section 0 first.
    Decompose("C1", OneSection() + ", " + Section(3, {}, R"("outlets": ["B1"])"), kStreams);
    // The lists of both sections are joined in section order: D1 and C1 from the first, then B1
    // from the second.
    EXPECT_EQ(Column("Outlets").Texts(), (std::vector<std::string>{"D1", "C1(stream)", "B1"}));
}

TEST_F(ColumnAttributesTest, GeneratedBlocksReportConnectionsParentAndDuty) {
    Decompose("C1", OneSection(), kStreams);
    EXPECT_EQ(Block("Condenser@C1", "MySubFlowsheet").Text(), "C1");
    EXPECT_EQ(Block("Condenser@C1", "Outlets").Texts(), (std::vector<std::string>{"C1(stream)"}));
    EXPECT_EQ(Block("Condenser@C1", "LiquidProduct").Text(), "C1(stream)");
    EXPECT_EQ(Block("Condenser@C1", "Inlets").Texts(),
              (std::vector<std::string>{"To Condenser@C1", "Condenser@C1_heat"}));
    EXPECT_EQ(Block("Reboiler@C1", "Inlets").Texts(),
              (std::vector<std::string>{"To Reboiler@C1", "Reboiler@C1_heat"}));
    // The decanter's energy stream leaves it, after the return stream.
    EXPECT_EQ(Block("Decanter from Stage 3@C1", "Outlets").Texts(),
              (std::vector<std::string>{"Decanter from Stage 3_Return@C1", "Q-Decanter from Stage 3@C1"}));

    extrabridge::ClearCallLog();
    // The reboiler's duty was stored during the decomposition, so 6e6 comes back as 6000 without a
    // request for a stage duty.
    const Answer reboiler = Block("Reboiler@C1", "Duty");
    EXPECT_EQ(reboiler.status, 1);
    EXPECT_DOUBLE_EQ(reboiler.value.GetAsDouble(), 6000);
    EXPECT_EQ(CallCount(extraction::kDispStageDuty), 0u);
    // A pump-around's duty is its stage's, asked with its stage index.
    const Answer pumpAround = Block("PA1@C1", "Duty");
    // -1.5e6 / 1000 = -1500, the duty given for stage 4, where the pump-around returns.
    EXPECT_DOUBLE_EQ(pumpAround.value.GetAsDouble(), -1500);
    const auto calls = CallsOf(extraction::kDispStageDuty);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args[0].text, "C1");
    // Section 0 and stage index 3, which is stage 4 counted from 0.
    EXPECT_EQ(calls[0].args[1].number, 0);
    EXPECT_EQ(calls[0].args[2].number, 3);
    EXPECT_EQ(Block("Condenser@C1", "Colour").status, 0);
}

TEST_F(ColumnAttributesTest, ThermosyphonWithoutDataHasNoInletEntry) {
    Decompose("C1",
              Section(4, {{4, Stage(390, "\"duty\": 1e6")}}, R"("reboiler": {"type": "THERMOSYPHON"})"));
    const Answer inlets = Block("Reboiler@C1", "Inlets");
    // Status 0 does not mean an empty value here: without the feed entry the request counts as
    // unanswered, yet the energy stream is still in the list.
    EXPECT_EQ(inlets.status, 0);
    EXPECT_EQ(inlets.Texts(), (std::vector<std::string>{"Reboiler@C1_heat"}));
}

TEST_F(ColumnAttributesTest, ColumnStreamsAnswerStoredValues) {
    Decompose("C1", OneSection(), kStreams);
    EXPECT_EQ(StreamOf("PA1_Draw@C1", "MySubFlowsheet").Text(), "C1");
    EXPECT_EQ(StreamOf("PA1_Draw@C1", "BriscaName").Text(), "PA1_Draw@C1");
    // Temperatures are stored in kelvin and answered in degrees Celsius: 362 - 273.15 = 88.85 for
    // the draw, and 342 - 273.15 = 68.85 for the return, which is 20 K colder.
    EXPECT_DOUBLE_EQ(StreamOf("PA1_Draw@C1", "Temperature").value.GetAsDouble(), 362 - 273.15);
    EXPECT_DOUBLE_EQ(StreamOf("PA1_Return@C1", "Temperature").value.GetAsDouble(), 342 - 273.15);
    EXPECT_DOUBLE_EQ(StreamOf("PA1_Draw@C1", "Pressure").value.GetAsDouble(), 200);
    EXPECT_EQ(StreamOf("PA1_Draw@C1", "Outlets").Texts(), (std::vector<std::string>{"PA1@C1"}));
    const Answer noInlet = StreamOf("PA1_Draw@C1", "Inlets");
    EXPECT_EQ(noInlet.status, 0);
    EXPECT_TRUE(noInlet.Texts().empty());
    EXPECT_EQ(StreamOf("PA1_Draw@C1", "MassFlow").status, 0) << "a pump-around's flow is not known";
    EXPECT_DOUBLE_EQ(StreamOf("Decanter from Stage 3_Draw@C1", "MassFlow").value.GetAsDouble(), 4);
    EXPECT_EQ(StreamOf("PA1_Draw@C1", "VapourFraction").status, 0);
}

TEST_F(ColumnAttributesTest, CompositionIsAskedAtTheStreamsStage) {
    Decompose("C1", OneSection(), kStreams);
    extrabridge::ClearCallLog();
    const Answer draw = StreamOf("PA1_Draw@C1", "CompMolarFraction");
    EXPECT_EQ(draw.status, 1);
    ASSERT_EQ(draw.value.GetSubvalueCount(), 2);
    // Second entry of stage 6's liquid composition 0.3, 0.7, so the order of the components is
    // kept.
    EXPECT_DOUBLE_EQ(draw.value.GetSubvalueByIndex(1)->GetAsDouble(), 0.7);
    EXPECT_EQ(CallCount(extraction::kDispSectionCount), 0u);
    const auto number = CallsOf(extraction::kDispStageNumber);
    ASSERT_EQ(number.size(), 1u);
    // The stage number is asked with the section counted from 0, the composition below with the
    // section counted from 1; both mean the one section here.
    EXPECT_EQ(number[0].args[1].number, 0);
    EXPECT_EQ(number[0].args[2].number, 5);
    const auto composition = CallsOf(extraction::kDispStageComposition);
    ASSERT_EQ(composition.size(), 1u);
    EXPECT_EQ(composition[0].args[1].number, 1);
    EXPECT_EQ(composition[0].args[2].number, 5);
    EXPECT_EQ(composition[0].args[3].text, "L");
    EXPECT_EQ(composition[0].args[4].number, -1);
    EXPECT_EQ(composition[0].args[5].text, "PA1");

    // Without a stage the component is asked for stage -1 and has no composition.
    extrabridge::ClearCallLog();
    const Answer ret = StreamOf("Decanter from Stage 3_Return@C1", "CompMolarFraction");
    EXPECT_EQ(ret.status, 0);
    EXPECT_EQ(ret.value.GetSubvalueCount(), 0);
    EXPECT_EQ(CallsOf(extraction::kDispStageNumber).at(0).args[2].number, -1);
}

TEST_F(ColumnAttributesTest, StreamsOfALaterSectionAskTheirOwnSection) {
    // The first section lists no stages, so the condenser feed comes from the second. Its stage 2
    // holds the vapour 0.6/0.4 that enters the condenser on stage 1.
    const std::string second = Section(
        4, {{1, Stage(300, "\"duty\": -1e6")}, {2, Stage(310, R"("vapourComposition": [0.6, 0.4])")}});
    Decompose("C1", Section(3, {}) + ", " + second);
    extrabridge::ClearCallLog();
    const Answer feed = StreamOf("To Condenser(COL2)@C1", "CompMolarFraction");
    EXPECT_EQ(feed.status, 1);
    ASSERT_EQ(feed.value.GetSubvalueCount(), 2);
    EXPECT_DOUBLE_EQ(feed.value.GetSubvalueByIndex(0)->GetAsDouble(), 0.6);
    // The second section is 1 for the stage number and 2 for the composition, so mixing up the two
    // ways of counting would fail here.
    EXPECT_EQ(CallsOf(extraction::kDispStageNumber).at(0).args[1].number, 1);
    EXPECT_EQ(CallsOf(extraction::kDispStageComposition).at(0).args[1].number, 2);
}

TEST_F(ColumnAttributesTest, UnselectedColumnAnswersNothing) {
    Decompose("C1", OneSection(), kStreams);
    // The selection changes after the decomposition, so the generated objects exist and it is the
    // getters themselves that must refuse.
    Select({"HIER"});
    for (const char* attribute : {"MySubFlowsheet", "Outlets", "Inlets"}) {
        EXPECT_EQ(Column(attribute).status, 0) << attribute;
        EXPECT_EQ(Block("PA1@C1", attribute).status, 0) << attribute;
        EXPECT_EQ(StreamOf("PA1_Draw@C1", attribute).status, 0) << attribute;
    }
    EXPECT_EQ(Column(nullptr).status, 0);
}

}  // namespace

// In a column of several sections every block and end is asked about its own section: the
// first section's pure top and pump-around duty are not read from the last section.
TEST_F(ColumnAttributesTest, BlocksOfAnEarlierSectionAskTheirOwnSection) {
    // Stage 2's vapour is pure in its first component, so D1 gets a flash code, and its fraction
    // is 1 / (1 + 3) = 0.25 from the flows on stage 1.
    const std::string first = Section(
        6,
        {{1, Stage(300, R"("duty": -1e6, "streams": ["D1"], "vapourFlow": 1, "liquidFlow": 3)")},
         {2, Stage(310, R"("vapourComposition": [1.0, 0.0])")},
         {3, Stage(320, R"("duty": -2e5)")}},
        R"("pumpArounds": [{"id": "PA1", "stage": 3, "drawStage": 5, "temperatureChange": 10, "sign": -1}])");
    // Holds other values at the same places: a mixed vapour on stage 2 and -7e5 on stage 3. Read
    // from here, D1 would have no flash code and PA1 a duty of -700.
    const std::string second = Section(4, {{1, Stage(330, R"("duty": -3e5)")},
                                           {2, Stage(340, R"("vapourComposition": [0.5, 0.5])")},
                                           {3, Stage(350, R"("duty": -7e5)")}});
    Decompose("C1", first + ", " + second, kStreams);
    const auto compositions = CallsOf(extraction::kDispStageComposition);
    ASSERT_FALSE(compositions.empty());
    EXPECT_EQ(compositions[0].args[1].number, 1) << "the first section, not the section count";
    EXPECT_DOUBLE_EQ(Stored("D1", "FlashCode"), 3.0);
    EXPECT_DOUBLE_EQ(Stored("D1", "VapourFraction"), 0.25);

    extrabridge::ClearCallLog();
    const Answer duty = Block("PA1(COL1)@C1", "Duty");
    EXPECT_EQ(duty.status, 1);
    EXPECT_DOUBLE_EQ(duty.value.GetAsDouble(), -200);
    const auto stageDuty = CallsOf(extraction::kDispStageDuty);
    ASSERT_EQ(stageDuty.size(), 1u);
    EXPECT_EQ(stageDuty[0].args[1].number, 0);
    // Stage 3, where PA1 returns, is index 2, and its -2e5 gives the -200 above.
    EXPECT_EQ(stageDuty[0].args[2].number, 2);
}
