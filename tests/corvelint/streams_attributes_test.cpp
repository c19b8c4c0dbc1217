// Attributes of material, pure-water and energy streams as the case translation asks for them.
#include "tests/corvelint/streams_fixture.h"

namespace {

// Asks one attribute; `thrown` tells whether the getter threw the integer 1.
struct Answer {
    // Keeps its initial 0 when the getter throws, because the assignment in Ask is then never
    // completed.
    short status = 0;
    bool thrown = false;
    // Handed to the getter by address, so whatever the getter wrote before throwing can still be
    // examined.
    CTValue value;
};

// Adds a catching call and direct stores to the common fixture. A test that uses StoreMaterial
// puts its numbers straight into the wrapper's dictionaries, with no walk over the fake's streams,
// so it examines the getters alone.
class StreamAttributesTest : public StreamsTest {
  protected:
    using Getter = short (*)(CorvelWrapper&, const char*, const char*, CTValue*);
    // Turns a throw into data, so one table can hold answering and throwing cases side by side.
    // Only an int is caught; an exception of another type escapes and fails the test. Neither
    // `thrown` nor the value is reset here, so each question needs a fresh Answer.
    void Ask(Getter getter, const char* name, const char* attribute, Answer& a) {
        try {
            a.status = getter(*w, name, attribute, &a.value);
        } catch (int e) {
            EXPECT_EQ(e, 1);
            a.thrown = true;
        }
    }
    // Stores the same eight properties that a walk stores for a material stream, in raw form. The
    // derived ones are fixed and not computed from the arguments: HeatFlow stays 2 even when
    // massFlow is 0 or 1e35, so a rejected mass flow cannot disturb the other attributes.
    void StoreMaterial(const std::string& name, double temperature, double pressure, double massFlow) {
        StoreText(w->dictStreamTypes, name, "MATERIALSTREAM");
        Store(name, "Temperature", temperature);
        Store(name, "Pressure", pressure);
        Store(name, "VapourFraction", 0.25);
        Store(name, "MolecularWeight", 18);
        Store(name, "MassFlow", massFlow);
        Store(name, "HeatFlow", 2);
        Store(name, "MassEnthalpy", 500);
        Store(name, "MolarEnthalpy", 9);
    }
    static void StoreText(CTDictionary* dict, const std::string& name, const char* text) {
        Access::StoreText(dict, name.c_str(), text);
    }
};

// Cases that differ only in the stored numbers.
struct ConditionCase {
    // Names the one attribute asked; the three numbers after it are stored in every case,
    // whichever attribute is asked.
    const char* attribute;
    double temperature, pressure, massFlow;
    bool throws;
    // Expected after unit conversion, and not looked at when `throws` is set.
    double answer;
};

// Three attributes are converted on reading: temperature loses 273.15 (298.15 gives 25), while
// pressure and mass enthalpy are divided by 1000 (500 gives 0.5). HeatFlow, MolarEnthalpy,
// MassFlow, VapourFraction and MolecularWeight come back as stored. Temperature and mass flow must
// lie above 0 and below 1e35, otherwise the getter throws.
TEST_F(StreamAttributesTest, MaterialConditionsAreConvertedOrRejected) {
    const ConditionCase cases[] = {
        {"Temperature", 298.15, 500, 4, false, 25},
        {"Temperature", 0, 500, 4, true, 0},
        {"Temperature", 1e35, 500, 4, true, 0},
        {"Temperature", -10, 500, 4, true, 0},
        {"Temperature", 9.9e34, 500, 4, false, 9.9e34 - 273.15},
        {"Pressure", 298.15, 500, 4, false, 0.5},
        {"MassFlow", 298.15, 500, 4, false, 4},
        {"MassFlow", 298.15, 500, 0, true, 0},
        {"MassFlow", 298.15, 500, 1e35, true, 0},
        {"MassFlow", 298.15, 500, -3, true, 0},
        {"MassEnthalpy", 298.15, 500, 4, false, 0.5},
        {"HeatFlow", 298.15, 500, 4, false, 2},
        {"MolarEnthalpy", 298.15, 500, 4, false, 9},
        {"VapourFraction", 298.15, 500, 4, false, 0.25},
        {"MolecularWeight", 298.15, 500, 4, false, 18},
    };
    int k = 0;
    for (const ConditionCase& c : cases) {
        // A new name for each case (S0, S1, ...) keeps the properties stored for one case from
        // answering the next.
        const std::string name = "S" + std::to_string(k++);
        StoreMaterial(name, c.temperature, c.pressure, c.massFlow);
        Answer a;
        Ask(Access::GetMaterialStreamAttribute, name.c_str(), c.attribute, a);
        EXPECT_EQ(a.thrown, c.throws) << c.attribute << " " << name;
        if (c.throws) {
            // The range test has to come before the write: a rejected number must not reach the
            // caller's value.
            EXPECT_FALSE(a.value.HasValue()) << name;
            continue;
        }
        EXPECT_EQ(a.status, 1) << name;
        // For the 9.9e34 case the tolerance is in effect exact equality, since neighbouring
        // doubles of that size lie about 1.8e19 apart. Subtracting 273.15 changes nothing there;
        // the case shows that a number just below the limit is accepted.
        EXPECT_NEAR(a.value.GetAsDouble(), c.answer, 1e-9) << c.attribute << " " << name;
    }
    // These attributes are answered from the stored properties alone, without a single call to the
    // component.
    EXPECT_TRUE(fake->calls.empty());
}

// Connections come from two sources. The wrapper's own dictionary is looked at first, and the
// component is asked only when the dictionary has no entry for the stream. An unknown attribute, a
// null attribute and an unknown stream each give status 0.
TEST_F(StreamAttributesTest, MaterialNamesConnectionsAndMissingValues) {
    StoreMaterial("S1", 298.15, 500, 4);
    StoreMaterial("HIER.S2", 298.15, 500, 4);
    StoreText(w->dictParents, "HIER.S2", "HIER");
    // An inlet entry like this is what a feeder block leaves for its stream. HIER.S2 gets none, so
    // its inlets have to come from the component.
    StoreText(w->dictInlets, "S1", "FeederBlock_S1");
    fake->outletText["S1"] = "E-100";
    fake->inletText["HIER.S2"] = "";
    fake->outletText["HIER.S2"] = "HIER.E-200";
    // Scalar and sub-values are both compared in every case, so a connection written as a plain
    // text, or a name written as a sub-value, is noticed.
    struct Case {
        const char* name;
        const char* attribute;
        short status;
        std::string scalar;
        std::vector<std::string> subvalues;
    };
    const Case cases[] = {
        {"S1", "MySubFlowsheet", 1, "Case (Main)", {}},
        {"S1", "BriscaName", 1, "S1", {}},
        {"S1", "Inlets", 1, "", {"FeederBlock_S1"}},
        {"S1", "Outlets", 1, "", {"E-100"}},
        {"HIER.S2", "MySubFlowsheet", 1, "HIER", {}},
        {"HIER.S2", "Inlets", 1, "", {}},
        {"HIER.S2", "Outlets", 1, "", {"HIER.E-200"}},
        {"S1", "Duty", 0, "", {}},
        {"S1", nullptr, 0, "", {}},
        {"NOSUCH", "Temperature", 0, "", {}},
    };
    for (const Case& c : cases) {
        Answer a;
        Ask(Access::GetMaterialStreamAttribute, c.name, c.attribute, a);
        // A std::string must not be built from a null pointer, so the null attribute gets a word
        // of its own in the message.
        const std::string what = std::string(c.name) + " " + (c.attribute ? c.attribute : "null");
        EXPECT_EQ(a.status, c.status) << what;
        EXPECT_EQ(a.value.GetAsString(), c.scalar) << what;
        EXPECT_EQ(SubTexts(a.value), c.subvalues) << what;
    }
    // The dictionary answers S1's inlet; the component is asked only for what it lacks.
    EXPECT_EQ(fake->CallsOf(extraction::kDispInlets), 1);
    // Neither stream has an entry for its outlet, so both Outlets cases reach the component: one
    // call for S1 and one for HIER.S2.
    EXPECT_EQ(fake->CallsOf(extraction::kDispOutlets), 2);
    for (const auto& call : fake->calls) {
        if (call.dispid != extraction::kDispInlets) continue;
        EXPECT_EQ(call.text, "HIER.S2");
    }
}

// The getter compares the stream's parent with the selected flowsheets before it looks at the
// attribute, so even the stream's own name is withheld.
TEST_F(StreamAttributesTest, StreamOfAnUnselectedFlowsheetAnswersNothing) {
    StoreMaterial("X.S9", 298.15, 500, 4);
    StoreText(w->dictParents, "X.S9", "X");
    StoreMaterial("S1", 298.15, 500, 4);
    // Selected after the streams were stored, which is enough because the test is made anew when
    // an attribute is asked.
    Select({"MAIN"});
    for (const char* attribute : {"MySubFlowsheet", "BriscaName", "Temperature", "Inlets"}) {
        Answer a;
        Ask(Access::GetMaterialStreamAttribute, "X.S9", attribute, a);
        EXPECT_EQ(a.status, 0) << attribute;
        // Status 0 must leave the value untouched, not filled with a default.
        EXPECT_FALSE(a.value.HasValue()) << attribute;
    }
    Answer main;  // the main flowsheet is never filtered
    Ask(Access::GetMaterialStreamAttribute, "S1", "MySubFlowsheet", main);
    EXPECT_EQ(main.status, 1);
    // The Inlets question for X.S9 would have reached the component if the selection were tested
    // later.
    EXPECT_TRUE(fake->calls.empty());
}

// The component reports a status of its own along with the fractions. Statuses 1 and 2 come back
// unchanged as the getter's status, while 0 makes the getter throw.
TEST_F(StreamAttributesTest, MaterialCompositionPassesTheComponentStatusOn) {
    StoreMaterial("S1", 298.15, 500, 4);
    // compositionCount stays at -1, so the fake announces the size of this array, 3.
    fake->fractions = {0.25, 0.5, 0.25};
    for (int32_t status : {1, 2}) {
        fake->compositionStatus = status;
        Answer a;
        Ask(Access::GetMaterialStreamAttribute, "S1", "CompMolarFraction", a);
        EXPECT_EQ(a.status, status);
        // Has to stop the test on a mismatch, because the loop below dereferences the sub-values
        // by index.
        ASSERT_EQ(a.value.GetSubvalueCount(), 3);
        for (long i = 0; i < 3; ++i) {
            EXPECT_EQ(a.value.GetSubvalueByIndex(i)->GetAsDouble(), fake->fractions[i]);
            // Material fractions carry no component names; their position is the only thing that
            // tells them apart.
            EXPECT_FALSE(a.value.GetSubvalueByIndex(i)->HasName());
        }
    }
    fake->compositionStatus = 0;
    Answer failed;
    Ask(Access::GetMaterialStreamAttribute, "S1", "CompMolarFraction", failed);
    EXPECT_TRUE(failed.thrown);
    EXPECT_EQ(failed.value.GetSubvalueCount(), 3);  // added before the failure was seen
    // The query carries the stream's name as its first argument.
    EXPECT_EQ(fake->calls.back().text, "S1");
}

// Only temperature, pressure and vapour fraction are stored for pure water here. Flow, enthalpy
// and molecular weight are fetched from the component each time they are asked for, and nothing is
// kept between questions.
TEST_F(StreamAttributesTest, PureWaterAsksTheComponentForFlowAndEnthalpy) {
    StoreText(w->dictStreamTypes, "W1", "PUREWATER");
    Store("W1", "Temperature", 373.15);
    Store("W1", "Pressure", 101325);
    Store("W1", "VapourFraction", 1);
    StoreText(w->dictParents, "W1", "OFF");  // no selection test for pure water
    Select({"MAIN"});
    // HeatFlow is worked out from two answers: 500 / 1000 * 4 = 2.
    fake->waterFlow["W1"] = 4;
    fake->waterEnthalpy["W1"] = 500;
    fake->waterWeight["W1"] = 18.015;
    struct Case {
        const char* attribute;
        short status;
        double number;
    };
    // The order of these cases matters, as the recorded calls are compared as one sequence further
    // down. MassEnthalpy, Temperature, Pressure and VapourFraction add no call to it.
    for (const Case& c :
         {Case{"MassFlow", 1, 4}, Case{"HeatFlow", 1, 2}, Case{"MolarEnthalpy", 1, 0.5},
          Case{"MolecularWeight", 1, 18.015}, Case{"MassEnthalpy", 0, 0}, Case{"Temperature", 1, 100},
          Case{"Pressure", 1, 101.325}, Case{"VapourFraction", 1, 1}}) {
        Answer a;
        Ask(Access::GetPureWaterStreamAttribute, "W1", c.attribute, a);
        EXPECT_FALSE(a.thrown) << c.attribute;
        EXPECT_EQ(a.status, c.status) << c.attribute;
        EXPECT_NEAR(a.value.GetAsDouble(), c.number, 1e-9) << c.attribute;
    }
    // HeatFlow asks for the enthalpy first, then the flow.
    std::vector<DISPID> order;
    // Collected over the whole loop: MassFlow makes the first call, HeatFlow the next two, then
    // MolarEnthalpy and MolecularWeight make one each.
    for (const auto& call : fake->calls) order.push_back(call.dispid);
    using namespace extraction;
    EXPECT_EQ(order, (std::vector<DISPID>{kDispMassFlow, kDispMassEnthalpy, kDispMassFlow, kDispMassEnthalpy,
                                          kDispMolecularWeight}));

    Answer sub;
    Ask(Access::GetPureWaterStreamAttribute, "W1", "MySubFlowsheet", sub);
    // The parent is answered although OFF is not among the selected flowsheets.
    EXPECT_EQ(sub.value.GetAsString(), "OFF");

    // The fake reads its table at each call, so the change takes effect at once. A flow of 0 is
    // out of range for pure water just as it is for a material stream.
    fake->waterFlow["W1"] = 0;
    Answer noFlow;
    Ask(Access::GetPureWaterStreamAttribute, "W1", "MassFlow", noFlow);
    EXPECT_TRUE(noFlow.thrown);
}

// The numbers do not come from the component's array: `fractions` is left empty and the first
// component is still 1. Only the count and the status are taken from the answer.
TEST_F(StreamAttributesTest, PureWaterCompositionIsAllWater) {
    struct Case {
        int32_t count, status;
        std::vector<double> numbers;
    };
    // A count of 0 still gives one sub-value, the water itself. Status 0 is returned as it is,
    // without the throw that a material stream makes.
    for (const Case& c : {Case{3, 1, {1, 0, 0}}, Case{1, 1, {1}}, Case{0, 1, {1}}, Case{3, 0, {1, 0, 0}}}) {
        fake->compositionCount = c.count;
        fake->compositionStatus = c.status;
        Answer a;
        Ask(Access::GetPureWaterStreamAttribute, "W1", "CompMolarFraction", a);
        EXPECT_FALSE(a.thrown);
        EXPECT_EQ(a.status, c.status);
        // Stops here on a wrong count, since the lines below index the sub-values without a null
        // check.
        ASSERT_EQ(a.value.GetSubvalueCount(), static_cast<long>(c.numbers.size())) << c.count;
        EXPECT_STREQ(a.value.GetSubvalueByIndex(0)->GetName(), "H2O");
        for (size_t i = 0; i < c.numbers.size(); ++i)
            EXPECT_EQ(a.value.GetSubvalueByIndex(static_cast<long>(i))->GetAsDouble(), c.numbers[i]);
        // Starts at 1 because only the first sub-value is named; the zeros that fill up the count
        // stay nameless.
        for (size_t i = 1; i < c.numbers.size(); ++i)
            EXPECT_FALSE(a.value.GetSubvalueByIndex(static_cast<long>(i))->HasName());
    }
}

// Energy streams are never looked up in the component: an attribute without an entry of the
// wrapper's own gives status 0, as Outlets does for Q-100 and HeatFlow for Q-200.
TEST_F(StreamAttributesTest, EnergyStreamAnswersFromTheWrappersOwnEntries) {
    StoreText(w->dictStreamTypes, "Q-100", "HEATSTREAM");
    StoreText(w->dictStreamTypes, "Q-200", "WORKSTREAM");
    // Divided by 1000 on reading, so the text form of the answer is 1.5.
    Store("Q-100", "HeatFlow", 1500);
    StoreText(w->dictInlets, "Q-100", "E-100");
    StoreText(w->dictUtilityNames, "Q-100", "LP Steam");
    StoreText(w->dictParents, "Q-200", "HIER");
    struct Case {
        const char* name;
        const char* attribute;
        short status;
        std::string scalar;
        std::vector<std::string> subvalues;
    };
    const Case cases[] = {
        {"Q-100", "HeatFlow", 1, "1.5", {}},
        {"Q-100", "Inlets", 1, "", {"E-100"}},
        {"Q-100", "Outlets", 0, "", {}},
        {"Q-100", "UtilityType", 1, "LP Steam", {}},
        {"Q-100", "MySubFlowsheet", 1, "Case (Main)", {}},
        {"Q-200", "MySubFlowsheet", 1, "HIER", {}},
        {"Q-200", "UtilityType", 0, "", {}},
        {"Q-200", "HeatFlow", 0, "", {}},
        {"Q-100", "Temperature", 0, "", {}},
        {"Q-100", nullptr, 0, "", {}},
    };
    // The null attribute goes straight to the energy getter, so this table says nothing about a
    // null attribute in GetAttribute.
    for (const Case& c : cases) {
        CTValue v;
        // Through the dispatch: both energy types reach the energy getter.
        const short status = c.attribute ? w->GetAttribute(c.name, c.attribute, 1, &v)
                                         : Access::GetEnergyStreamAttribute(*w, c.name, nullptr, &v);
        const std::string what = std::string(c.name) + " " + (c.attribute ? c.attribute : "null");
        EXPECT_EQ(status, c.status) << what;
        EXPECT_EQ(v.GetAsString(), c.scalar) << what;
        EXPECT_EQ(SubTexts(v), c.subvalues) << what;
    }
    CTValue empty;  // no utility entry: the empty text is written
    Access::GetEnergyStreamAttribute(*w, "Q-200", "UtilityType", &empty);
    // The status for this question is 0, yet the value has been written. Status 0 therefore does
    // not imply an untouched value for UtilityType.
    EXPECT_TRUE(empty.IsText());
    EXPECT_TRUE(fake->calls.empty());
}

// Joins the two halves that other tests take apart: the walk stores raw and derived numbers, and
// GetAttribute picks the getter by the stored type and converts. Heat flow is 500 / 1000 * 4 = 2
// and molar enthalpy 500 / 1000 * 18 = 9.
TEST_F(StreamAttributesTest, ConditionsStoredAtTheStartAreAnsweredThroughTheDispatch) {
    fake->streams = {{"HIER.S1", "MATERIALSTREAM", 4, 500, 298.15, 500, 0.25, 18}};
    PopulateStreams();
    struct Case {
        const char* attribute;
        double number;
    };
    for (const Case& c : {Case{"Temperature", 25}, Case{"Pressure", 0.5}, Case{"HeatFlow", 2},
                          Case{"MolarEnthalpy", 9}, Case{"MassEnthalpy", 0.5}, Case{"MassFlow", 4}}) {
        CTValue v;
        EXPECT_EQ(w->GetAttribute("HIER.S1", c.attribute, 1, &v), 1) << c.attribute;
        EXPECT_NEAR(v.GetAsDouble(), c.number, 1e-9) << c.attribute;
    }
    CTValue sub;
    EXPECT_EQ(w->GetAttribute("HIER.S1", "MySubFlowsheet", 1, &sub), 1);
    // Nothing stored this parent by hand; the walk took it from the dotted name.
    EXPECT_EQ(sub.GetAsString(), "HIER");
}

// The component's missing-value mark (1e35 or more in magnitude) is no value: a number derived
// from a marked one is stored as the mark, and no getter turns a mark into a number. Mass flow
// and temperature keep their range test.
TEST_F(StreamAttributesTest, AMissingMarkIsNoValueForMaterialPureWaterAndEnergyStreams) {
    // Also used negated below, because a mark counts by its magnitude and not by its sign.
    constexpr double kMark = extraction::kMissingValue;
    // Mass flow, mass enthalpy, temperature, pressure, vapour fraction, molecular weight.
    fake->streams = {{"NOH", "MATERIALSTREAM", 4, kMark, 298.15, 500, 0.25, 18},
                     {"NOW", "MATERIALSTREAM", 4, 500, 298.15, -kMark, 2e35, kMark},
                     {"NOF", "MATERIALSTREAM", kMark, 500, 298.15, 500, 0.25, 18},
                     {"Q1", "HEATSTREAM", kMark, kMark, kMark, kMark, kMark, kMark},
                     {"Q2", "WORKSTREAM", 1, -1e38, kMark, kMark, kMark, kMark},
                     {"W1", "PUREWATER", 0, 0, 373.15, 101325, 1, 0},
                     {"W2", "PUREWATER", 0, 0, 373.15, 101325, 1, 0},
                     {"W3", "PUREWATER", 0, 0, 373.15, 101325, 1, 0}};
    // Pure water's flow, enthalpy and molecular weight come from their own queries; a name the
    // fake does not list answers the mark.
    fake->waterEnthalpy = {{"W1", 500}, {"W3", -kMark}};
    // W1 is left out on purpose: the fake answers the mark for its flow, which makes MassFlow
    // throw while HeatFlow only gives status 0.
    fake->waterFlow = {{"W2", 4}, {"W3", 4}};
    fake->waterWeight = {{"W1", 18}, {"W3", 18}};
    PopulateStreams();
    // The derived values are stored as the mark when an input is missing.
    auto stored = [&](const char* name, const char* property) {
        for (const auto& [p, number] : Stored(name))
            if (p == property) return number;
        return 0.0;
    };
    // Each derived number depends only on its own inputs. Without the enthalpy both are marked;
    // without the molecular weight only MolarEnthalpy; without the flow only HeatFlow, and
    // MolarEnthalpy is still 500 / 1000 * 18 = 9.
    EXPECT_EQ(stored("NOH", "HeatFlow"), kMark);
    EXPECT_EQ(stored("NOH", "MolarEnthalpy"), kMark);
    EXPECT_EQ(stored("NOW", "MolarEnthalpy"), kMark);
    EXPECT_EQ(stored("NOF", "HeatFlow"), kMark);
    EXPECT_EQ(stored("NOF", "MolarEnthalpy"), 9.0);
    struct Case {
        const char* name;
        const char* attribute;
        // Folds three outcomes into one column: 1 is a value, 0 is no value, and -1 is a throw,
        // which is not a status the getter returns.
        short status;  // -1: the getter throws the integer 1
        double number;
    };
    // NOW still answers HeatFlow with 500 / 1000 * 4 = 2, as its missing pressure, fraction and
    // weight play no part in it. Q2 has a real flow of 1 but an enthalpy of -1e38, so its heat
    // flow is missing. W3 does the same for pure water with a flow of 4.
    const Case cases[] = {
        {"NOH", "HeatFlow", 0, 0},       {"NOH", "MolarEnthalpy", 0, 0},   {"NOH", "MassEnthalpy", 0, 0},
        {"NOH", "MassFlow", 1, 4},       {"NOH", "Pressure", 1, 0.5},      {"NOW", "Pressure", 0, 0},
        {"NOW", "VapourFraction", 0, 0}, {"NOW", "MolecularWeight", 0, 0}, {"NOW", "MolarEnthalpy", 0, 0},
        {"NOW", "HeatFlow", 1, 2},       {"NOF", "HeatFlow", 0, 0},        {"NOF", "MassFlow", -1, 0},
        {"Q1", "HeatFlow", 0, 0},        {"Q2", "HeatFlow", 0, 0},         {"W1", "MassFlow", -1, 0},
        {"W1", "HeatFlow", 0, 0},        {"W1", "MolarEnthalpy", 1, 0.5},  {"W1", "MolecularWeight", 1, 18},
        {"W2", "HeatFlow", 0, 0},        {"W2", "MolarEnthalpy", 0, 0},    {"W2", "MolecularWeight", 0, 0},
        {"W2", "MassFlow", 1, 4},        {"W3", "HeatFlow", 0, 0},         {"W3", "MolarEnthalpy", 0, 0},
        {"W3", "Temperature", 1, 100},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.name) + " " + c.attribute;
        CTValue v;
        short status = 0;
        bool thrown = false;
        try {
            status = w->GetAttribute(c.name, c.attribute, 1, &v);
        } catch (int e) {
            EXPECT_EQ(e, 1) << what;
            thrown = true;
        }
        EXPECT_EQ(thrown, c.status == -1) << what;
        // After a throw there is no status to compare, and what the value holds is left unchecked.
        if (thrown) continue;
        EXPECT_EQ(status, c.status) << what;
        // Ties the two signals together: for these numeric attributes a value is present exactly
        // when the status is 1.
        EXPECT_EQ(v.HasValue() != 0, c.status == 1) << what;
        if (c.status == 1) {
            EXPECT_NEAR(v.GetAsDouble(), c.number, 1e-9) << what;
        }
    }
}

}  // namespace
