// The component's unit-operation queries and its mixing of inlet streams, answered from a case
// file as the library calls them.
#include "extractor/mixing.h"
#include "extractortest.h"
#include "platform/automation/inproc.h"
#include "platform/extraction/contract.h"
#include "platform/win32/cstring.h"

namespace {

using extrabridge::kMissingValue;
using extrabridge::MixInlet;
using extrabridge::MixInlets;

// Mass flow and enthalpy come from mass balances, while the composition is weighted by mole flow,
// that is mass flow over molecular weight. Temperature and vapour fraction are interpolated
// between the inlets' own points at the mixture's enthalpy.
TEST(Mixing, AdiabaticIdealMixOfInlets) {
    // An inlet refers to its composition by pointer, so these vectors have to live as long as the
    // inlets that use them.
    const std::vector<double> a = {1.0, 0.0}, b = {0.0, 1.0};
    // 3 kg/s at 300 K, h -1000 J/kg, weight 50; 1 kg/s at 400 K, h 3000 J/kg, weight 25.
    std::vector<MixInlet> inlets = {{300, 2e5, 0.0, 3, -1000, 50, &a}, {400, 1e5, 1.0, 1, 3000, 25, &b}};
    auto m = MixInlets(inlets);
    ASSERT_TRUE(m.mixed);
    EXPECT_DOUBLE_EQ(m.massFlow, 4);
    EXPECT_DOUBLE_EQ(m.massEnthalpy, 0);       // (3 x -1000 + 1 x 3000) / 4
    EXPECT_DOUBLE_EQ(m.temperature, 325);      // a quarter of the way from -1000 to 3000
    EXPECT_DOUBLE_EQ(m.vapourFraction, 0.25);  // along the same points
    EXPECT_DOUBLE_EQ(m.pressure, 1e5);         // the lowest
    ASSERT_EQ(m.composition.size(), 2u);       // 0.06 and 0.04 kmol/s
    // The first component brings 3 / 50 = 0.06 of 0.10 kmol/s in total, hence 0.6; weighting by
    // mass would give 0.75 instead.
    EXPECT_DOUBLE_EQ(m.composition[0], 0.6);
    EXPECT_DOUBLE_EQ(m.composition[1], 0.4);

    // Three inlets: the enthalpy falls between the second and third point.
    std::vector<MixInlet> three = {
        {300, 1e5, 0, 1, 0, 50, &a}, {310, 1e5, 0, 1, 100, 50, &a}, {350, 1e5, 0, 2, 500, 50, &a}};
    // The mixture's enthalpy is (1 x 0 + 1 x 100 + 2 x 500) / 4 = 275, between the points at 100
    // and 500. The expected temperature therefore rests on the second and third inlets alone: 310
    // + 40 x 175 / 400 = 327.5 K.
    EXPECT_DOUBLE_EQ(MixInlets(three).temperature, 310 + 40 * (275.0 - 100) / 400);
}

// After a complete first row, each row spoils one field of the second inlet to show which results
// depend on it. A bad flow leaves no mixture at all, a missing enthalpy also takes the temperature
// with it, and the other gaps cost one result each.
TEST(Mixing, MissingValuesAreNeverUsedAsNumbers) {
    const std::vector<double> a = {1.0, 0.0};
    struct Case {
        const char* what;
        MixInlet second;
        // What the mixture is expected to know: whether it was mixed at all, then which of its
        // results hold a real value.
        bool mixed, enthalpy, temperature, pressure, composition;
    } cases[] = {
        {"all known", {320, 1e5, 0, 1, 100, 50, &a}, true, true, true, true, true},
        {"no flow", {320, 1e5, 0, kMissingValue, 100, 50, &a}, false, false, false, false, false},
        {"negative flow", {320, 1e5, 0, -1, 100, 50, &a}, false, false, false, false, false},
        {"no enthalpy", {320, 1e5, 0, 1, kMissingValue, 50, &a}, true, false, false, true, true},
        {"no temperature", {kMissingValue, 1e5, 0, 1, 100, 50, &a}, true, true, false, true, true},
        {"no pressure", {320, kMissingValue, 0, 1, 100, 50, &a}, true, true, true, false, true},
        {"no weight", {320, 1e5, 0, 1, 100, kMissingValue, &a}, true, true, true, true, false},
        {"no composition", {320, 1e5, 0, 1, 100, 50, nullptr}, true, true, true, true, false},
    };
    for (const Case& c : cases) {
        // The first inlet is complete in every row, so a result that goes missing does so because
        // of the second. With both known the enthalpy is (0 + 100) / 2 = 50.
        auto m = MixInlets({{300, 2e5, 0, 1, 0, 50, &a}, c.second});
        EXPECT_EQ(m.mixed, c.mixed) << c.what;
        // A result counts as known when it lies below kMissingValue. Rows that are not mixed are
        // checked too, so a failed mix must still mark its numbers as missing and leave the
        // composition empty.
        EXPECT_EQ(m.massEnthalpy < kMissingValue, c.enthalpy) << c.what;
        EXPECT_EQ(m.temperature < kMissingValue, c.temperature) << c.what;
        EXPECT_EQ(m.pressure < kMissingValue, c.pressure) << c.what;
        EXPECT_EQ(!m.composition.empty(), c.composition) << c.what;
    }
    // With no inlets there is no flow to divide by, and the answer is a mixture marked as not
    // mixed.
    EXPECT_FALSE(MixInlets({}).mixed);
}

// Extracts one small case before each test. E-1 has nearly everything, E-2 is a one-sided
// exchanger, and B-3 has just a name and a type, so its answers show the defaults. Changing a
// value here changes what the tests below expect.
class UnitQueriesTest : public ComponentTest {
  protected:
    void SetUp() override {
        // This override replaces the base class's set-up, so that has to be called explicitly, and
        // before the extraction that builds on it.
        ComponentTest::SetUp();
        // A fatal failure here keeps the test body from running, so no query is asked of a case
        // that was not extracted.
        ASSERT_TRUE(Extract(WriteCase(R"({"format": 1, "components": ["A", "B"],
          "streams": [
            {"name": "S1", "class": "MATERIALSTREAM", "temperature": 300, "pressure": 2e5, "vapourFraction": 0,
             "molecularWeight": 50, "massFlow": 3, "massEnthalpy": -1000, "composition": [1, 0]},
            {"name": "S2", "class": "MATERIALSTREAM", "temperature": 400, "pressure": 1e5, "vapourFraction": 1,
             "molecularWeight": 25, "massFlow": 1, "massEnthalpy": 3000, "composition": [0, 1]},
            {"name": "S3", "class": "MATERIALSTREAM", "massFlow": 1}],
          "units": [
            {"name": "E-1", "type": "HX2SIDE", "duty": 2500, "utility": "CW", "inlets": ["S1", "S2"],
             "outlets": ["S3"], "productOf": {"S2": "S3"},
             "energy": {"fromSimulation": true, "streams": [
               {"name": "Q1", "duty": 7, "sign": -1, "direction": "out"},
               {"name": "W1", "type": "WORKSTREAM", "duty": 2}]},
             "exchanger": {"mode": "Weighted", "tubeFeed": "S1", "shellsInSeries": 2}},
            {"name": "E-2", "type": "HX2SIDE", "utility": "CW", "exchanger": {"oneSided": true}},
            {"name": "B-3", "type": "HEATER"}]})")));
    }
};

TEST_F(UnitQueriesTest, TypeDutyConnectionsAndUtility) {
    EXPECT_EQ(data->InvokeMethod<std::string>(extraction::kDispUnitType, "E-1"), "HX2SIDE");
    EXPECT_EQ(data->InvokeMethod<double>(extraction::kDispUnitDuty, "E-1"), 2500);
    EXPECT_EQ(data->InvokeMethod<double>(extraction::kDispUnitDuty, "B-3"),
              kMissingValue);  // no duty in the file
    EXPECT_EQ(data->InvokeMethod<std::string>(extraction::kDispUnitUtility, "E-1"), "CW");
    EXPECT_EQ(data->InvokeMethod<int32_t>(extraction::kDispInletCount, "E-1"), 2);
    EXPECT_EQ(data->InvokeMethod<int32_t>(extraction::kDispOutletCount, "E-1"), 1);
    // Starts at a value other than 0, so the check below proves that the call wrote to it.
    int32_t slot = 5;
    // Positions count from 0, so 1 asks for the second inlet.
    EXPECT_EQ(data->InvokeMethod<std::string>(extraction::kDispInletName, "E-1", int32_t{1}, &slot), "S2");
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(data->InvokeMethod<std::string>(extraction::kDispOutletName, "E-1", int32_t{0}, &slot), "S3");
    EXPECT_EQ(data->InvokeMethod<std::string>(extraction::kDispOutletName, "E-1", int32_t{1}, &slot),
              "");  // beyond the list
    EXPECT_EQ(data->InvokeMethod<std::string>(extraction::kDispProductOfFeed, "E-1", "S2"), "S3");
    // S1 is an inlet of E-1 but has no entry in productOf; the answer is an empty text, not a
    // guess from the outlets.
    EXPECT_EQ(data->InvokeMethod<std::string>(extraction::kDispProductOfFeed, "E-1", "S1"), "");
    // A name the case does not hold: a unit with nothing.
    EXPECT_EQ(data->InvokeMethod<std::string>(extraction::kDispUnitType, "nope"), "");
    EXPECT_EQ(data->InvokeMethod<int32_t>(extraction::kDispInletCount, "nope"), 0);
    EXPECT_FALSE(data->InvokeMethod<bool>(extraction::kDispEnergyFromSimulation, "nope"));
}

TEST_F(UnitQueriesTest, EnergyStreams) {
    EXPECT_TRUE(data->InvokeMethod<bool>(extraction::kDispEnergyFromSimulation, "E-1"));
    // The case file says nothing of a link, and the answer is then false.
    EXPECT_FALSE(data->InvokeMethod<bool>(extraction::kDispEnergyLinked, "E-1"));
    EXPECT_EQ(data->InvokeMethod<int32_t>(extraction::kDispEnergyCount, "E-1"), 2);
    // Names are asked for by position, and the other energy queries then take the unit and that
    // name.
    EXPECT_EQ(data->InvokeMethod<std::string>(extraction::kDispEnergyName, "E-1", int32_t{1}), "W1");
    EXPECT_EQ(data->InvokeMethod<std::string>(extraction::kDispEnergyType, "E-1", "Q1"),
              "HEATSTREAM");  // the default type
    EXPECT_EQ(data->InvokeMethod<std::string>(extraction::kDispEnergyType, "E-1", "W1"), "WORKSTREAM");
    EXPECT_EQ(data->InvokeMethod<double>(extraction::kDispEnergyDuty, "E-1", "Q1"), 7);
    EXPECT_EQ(data->InvokeMethod<int32_t>(extraction::kDispEnergySign, "E-1", "Q1"), -1);
    EXPECT_EQ(data->InvokeMethod<int32_t>(extraction::kDispEnergySign, "E-1", "W1"), 1);  // the default sign
    // 30/31: heat/work leaves the unit; 32/33: heat/work enters ("in" is the default direction).
    EXPECT_TRUE(data->InvokeMethod<bool>(extraction::kDispHeatLeaves, "E-1"));
    // Q1 is heat going out and W1 is work without a direction, which counts as entering. Exactly
    // one of each pair of answers is therefore true.
    EXPECT_FALSE(data->InvokeMethod<bool>(extraction::kDispWorkLeaves, "E-1"));
    EXPECT_FALSE(data->InvokeMethod<bool>(extraction::kDispHeatEnters, "E-1"));
    EXPECT_TRUE(data->InvokeMethod<bool>(extraction::kDispWorkEnters, "E-1"));
}

TEST_F(UnitQueriesTest, ExchangerTextsStayNullWhenNotGiven) {
    // Receives the query's seven texts and four numbers and owns the texts. Each object serves one
    // call, so that no text from an earlier call is overwritten before it is freed.
    struct Out {
        // All start as null, which lets the test tell a text that was not given from an empty one.
        BSTR texts[7] = {};
        double numbers[4] = {};
        bool Call(COleDispatchDriver& data, const char* unit) {
            return data.InvokeMethod<bool>(extraction::kDispExchanger, unit, &texts[0], &texts[1], &texts[2],
                                           &texts[3], &texts[4], &texts[5], &texts[6], &numbers[0],
                                           &numbers[1], &numbers[2], &numbers[3]);
        }
        // SysFreeString accepts null, so texts that were not filled in need no check.
        ~Out() {
            for (BSTR b : texts) SysFreeString(b);
        }
    } two, one, none;
    EXPECT_TRUE(two.Call(*data, "E-1"));
    EXPECT_EQ(Utf8FromBstr(two.texts[0]), "Weighted");
    EXPECT_EQ(two.texts[1], nullptr);  // two-sided: no one-sided mark
    EXPECT_EQ(Utf8FromBstr(two.texts[3]), "S1");
    EXPECT_EQ(two.texts[4], nullptr);  // tube product not given
    EXPECT_EQ(two.numbers[0], 2);
    // Unlike a text, a number that is not given is written: it was 0 before the call and is
    // kMissingValue after it.
    EXPECT_EQ(two.numbers[1], kMissingValue);
    EXPECT_TRUE(one.Call(*data, "E-2"));
    // E-2 is marked as one-sided and its utility appears here; E-1 has the same utility but,
    // without that mark, leaves this text null.
    EXPECT_EQ(Utf8FromBstr(one.texts[1]), "CW");
    // B-3 has no exchanger section, so the call answers false and leaves the first text as it was.
    EXPECT_FALSE(none.Call(*data, "B-3"));
    EXPECT_EQ(none.texts[0], nullptr);
}

// The first call must give the same figures as the direct mix of these two inlets above, now read
// from the case by stream name.
TEST_F(UnitQueriesTest, MixingByNameAndFromConditions) {
    CString s1("S1"), s2("S2"), unknown("S9");
    CString* names[] = {&s1, &s2};
    // The composition comes back as an array carried in a double: slot is not a number to compare
    // but is read through GetDoubleArrayFromR8Slot.
    double t = 0, p = 0, vf = 0, h = 0, flow = 0, slot = 0;
    int32_t count = 0;
    EXPECT_EQ(
        data->InvokeMethod<int32_t>(extraction::kDispMixByName, int32_t{2}, CStringPointersAsBstrRef(names),
                                    &t, &p, &vf, &h, &flow, &count, &slot),
        1);
    EXPECT_DOUBLE_EQ(flow, 4);
    EXPECT_DOUBLE_EQ(h, 0);
    EXPECT_DOUBLE_EQ(t, 325);
    EXPECT_DOUBLE_EQ(p, 1e5);
    // Has to hold before the array is read, since without a composition there is no first element
    // to look at.
    ASSERT_EQ(count, 2);
    EXPECT_DOUBLE_EQ(GetDoubleArrayFromR8Slot(slot)[0], 0.6);

    // A stream the case lacks fails the mix by name; from conditions it mixes what it is given.
    CString* withUnknown[] = {&s1, &unknown};
    EXPECT_EQ(data->InvokeMethod<int32_t>(extraction::kDispMixByName, int32_t{2},
                                          CStringPointersAsBstrRef(withUnknown), &t, &p, &vf, &h, &flow,
                                          &count, &slot),
              0);
    // The count was 2 after the previous call, so 0 shows that a failed mix resets it.
    EXPECT_EQ(count, 0);
    // These arrays run parallel to the names: S1 gets 300 K, 2e5 Pa and 3 kg/s, S9 gets 350 K, 3e5
    // Pa and 1 kg/s.
    double temperatures[] = {300, 350}, pressures[] = {2e5, 3e5}, fractions[] = {0, 0}, flows[] = {3, 1};
    EXPECT_EQ(data->InvokeMethod<int32_t>(extraction::kDispMixFromConditions, int32_t{2},
                                          CStringPointersAsBstrRef(withUnknown), temperatures, pressures,
                                          fractions, flows, &t, &p, &vf, &h, &flow, &count, &slot),
              1);
    EXPECT_DOUBLE_EQ(flow, 4);
    // The lowest of the pressures passed in, 2e5 and 3e5.
    EXPECT_DOUBLE_EQ(p, 2e5);
    EXPECT_EQ(h, kMissingValue);  // the unknown stream has no enthalpy: none for the mixture
    // Both inlet temperatures are given, yet the mixture's is found through its enthalpy and so
    // goes missing with it.
    EXPECT_EQ(t, kMissingValue);
    EXPECT_EQ(count, 0);
}

}  // namespace
