// Unit operations through the real seams: the in-process component serving a small case file,
// walked by the wrapper, so that discovery, energy streams, mixing and the unit, virtual-mixer
// and virtual-stream getters are seen as the translation loop sees them.
#include <cstring>
#include <functional>
#include <map>
#include <set>

#include "extractor/dispcall.h"
#include "platform/automation/inproc.h"
#include "platform/extraction/contract.h"
#include "wrapper_fixture.h"

namespace {

constexpr double kMissing = extraction::kMissingValue;

class UnitsTest : public PipelineTest {
  protected:
    // Starts the extraction of `units` and `streams` (JSON array texts) and walks it all;
    // `during` runs for each object while it is the current one, as the translation loop asks.
    void Walk(const std::string& units, const std::string& streams, std::vector<std::string> selection = {},
              const std::function<void(const std::string&)>& during = nullptr) {
        std::string text =
            R"({"format": 1, "components": ["A", "B"], "flowsheets": ["HIER", "SUB"], "units": )" + units +
            R"(, "streams": )" + streams + "}";
        std::string file = WriteCase(text);
        FlowsheetSelection chosen(selection);
        ASSERT_EQ(w.InitiateCorvelExtraction(file.c_str(), selection.empty() ? nullptr : &chosen.list, false),
                  1);
        char name[256];
        for (short more = w.GetFirstObject(name); more == 1; more = w.GetNextObject(name)) {
            char type[256];
            short category = 0;
            w.GetObjectType(name, type, &category);
            walked.push_back(name);
            categories.emplace(name, category);  // a unit keeps its category beside a stream of its name
            types.emplace(name, type);
            if (during) during(name);
        }
        // The selection list is the test's; the wrapper only borrowed it.
        w.lstSelectedFlowsheets = nullptr;
    }

    // One attribute as the translation loop asks for it; "status" holds the getter's status.
    CTValue Ask(const std::string& name, const char* attribute) {
        CTValue v;
        auto it = categories.find(name);
        status = w.GetAttribute(name.c_str(), attribute, it == categories.end() ? 0 : it->second, &v);
        return v;
    }
    std::vector<std::string> List(const std::string& name, const char* attribute) {
        CTValue v = Ask(name, attribute);
        std::vector<std::string> out;
        for (long i = 0; i < v.GetSubvalueCount(); ++i) out.push_back(v.GetSubvalueByIndex(i)->GetAsString());
        return out;
    }
    double Number(const std::string& name, const char* attribute) {
        return Ask(name, attribute).GetAsDouble();
    }
    std::string Text(const std::string& name, const char* attribute) {
        return Ask(name, attribute).GetAsString();
    }

    // Every stored value of `property` for `name`, in the order stored.
    std::vector<double> Stored(const std::string& name, const std::string& property) {
        std::vector<double> out;
        auto* store = static_cast<CTValue*>(w.dictObjectProperties->FindKeyString(name.c_str(), nullptr));
        for (long i = 0; store && i < store->GetSubvalueCount(); ++i)
            if (property == store->GetSubvalueByIndex(i)->GetName())
                out.push_back(store->GetSubvalueByIndex(i)->GetAsDouble());
        return out;
    }
    static std::string In(const CTDictionary* dict, const std::string& key) {
        auto* s = static_cast<CTString*>(dict->FindKeyString(key.c_str(), nullptr));
        return s ? s->str() : "<none>";
    }
    bool WasWalked(const std::string& name) const {
        return std::find(walked.begin(), walked.end(), name) != walked.end();
    }

    // Released before the fixture counts what is still alive.
    void TearDown() override {
        owned.reset();
        PipelineTest::TearDown();
    }

    std::unique_ptr<CorvelWrapper> owned = std::make_unique<CorvelWrapper>();
    CorvelWrapper& w = *owned;
    std::vector<std::string> walked;
    std::map<std::string, short> categories;
    std::map<std::string, std::string> types;
    short status = -1;
};

// A material stream with everything a mixer needs.
std::string Stream(const std::string& name, double kelvin, double flow, double enthalpy,
                   const std::string& extra = "") {
    return R"({"name": ")" + name + R"(", "class": "MATERIALSTREAM", "temperature": )" +
           std::to_string(kelvin) +
           R"(, "pressure": 200000, "vapourFraction": 0, "molecularWeight": 50, "massFlow": )" +
           std::to_string(flow) + R"(, "massEnthalpy": )" + std::to_string(enthalpy) +
           R"(, "composition": [0.5, 0.5])" + extra + "}";
}

TEST_F(UnitsTest, TwoSidedAndOneSidedExchangers) {
    Walk(R"([{"name": "E-1", "type": "HX2SIDE", "duty": 2500, "inlets": ["S1", "S2"], "outlets": ["S3", "S4"],
              "exchanger": {"mode": "Weighted", "tubeFeed": "S1", "tubeProduct": "S3", "shellFeed": "S2",
                            "shellProduct": "S4", "shellsInSeries": 1500, "shellsInParallel": 2,
                            "overallDirtyCoefficient": 450}},
             {"name": "E-2", "type": "HX2SIDE", "duty": -4000, "utility": "CW", "inlets": ["S5"], "outlets": ["S6"],
              "exchanger": {"oneSided": true, "tubeFeed": "S5"}},
             {"name": "E-3", "type": "HX2SIDE", "duty": 10, "exchanger": {"shellsInSeries": -1}}])",
         "[" + Stream("S1", 300, 1, 0) + "]");
    EXPECT_EQ(types["E-1"], "HX2SIDE");
    EXPECT_EQ(types["E-2"], "HX1SIDE");
    // Two-sided: shell data and sides, no energy stream, no mixing although it has two inlets.
    EXPECT_DOUBLE_EQ(Number("E-1", "Duty"), 2.5);
    EXPECT_DOUBLE_EQ(Number("E-1", "OverallDirtyCoeff"), 0.45);
    EXPECT_EQ(Number("E-1", "NShellsSeries"), 0);  // out of 0 .. 1000
    EXPECT_EQ(Number("E-1", "NShellsParallel"), 2);
    EXPECT_EQ(Text("E-1", "HeatXMethod"), "Weighted");
    EXPECT_EQ(Text("E-1", "TubeSideFeed"), "S1");
    EXPECT_EQ(Text("E-1", "ShellSideProduct"), "S4");
    EXPECT_FALSE(WasWalked("E-1_heat"));
    EXPECT_FALSE(WasWalked("E-1_Feed_Mixer"));
    // One-sided: recorded as HX1SIDE, no shell data or sides, a virtual energy stream with the utility.
    EXPECT_TRUE(Stored("E-2", "NShellsSeries").empty());
    EXPECT_EQ(In(w.dictTubeFeeds, "E-2"), "<none>");
    Ask("E-2", "NShellsSeries");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Text("E-2", "HeatXMethod"), "");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(types["E-2_heat"], "HEATSTREAM");
    EXPECT_DOUBLE_EQ(Number("E-2_heat", "HeatFlow"), -4.0);
    EXPECT_EQ(Text("E-2_heat", "UtilityType"), "CW");
    EXPECT_EQ(List("E-2", "Inlets"), (std::vector<std::string>{"S5", "E-2_heat"}));
    // A two-sided exchanger without its numbers: the mark is no value, never a number made of it.
    EXPECT_EQ(Number("E-3", "NShellsSeries"), 0);  // -1 is out of range
    Ask("E-3", "OverallDirtyCoeff");
    EXPECT_EQ(status, 0);
    Ask("E-3", "NShellsParallel");
    EXPECT_EQ(status, 0);
    // kDispExchanger is asked for exchangers only.
    EXPECT_EQ(extrabridge::CallCount(extraction::kDispExchanger), 3u);
}

TEST_F(UnitsTest, PlugFlowReactorDutyPairAndItsEnergyStreams) {
    Walk(R"([{"name": "R-1", "type": "PFR", "duty": 250, "inlets": ["S1", "S2"]},
             {"name": "R-2", "type": "PFR", "duty": 150,
              "energy": {"fromSimulation": true, "streams": [{"name": "Q-2", "duty": 150, "sign": 1}]}}])",
         "[" + Stream("S1", 300, 1, 0) + "]");
    EXPECT_EQ(Stored("R-1", "Duty"), (std::vector<double>{250, -250}));
    EXPECT_DOUBLE_EQ(Number("R-1", "Duty"), -0.25);  // the later one counts
    // Its virtual energy stream takes the reversed duty, then its reversal; no mixer for a PFR.
    EXPECT_EQ(Stored("R-1_heat", "HeatFlow"), (std::vector<double>{-250, 250}));
    EXPECT_FALSE(WasWalked("R-1_Feed_Mixer"));
    EXPECT_EQ(Stored("Q-2", "HeatFlow"), (std::vector<double>{150, -150}));
    EXPECT_FALSE(WasWalked("R-2_heat"));
}

// What each block type gets when DISPIDs 25 and 26 are false, the duty is usable and the unit
// has two inlets: a virtual energy stream, a virtual mixer, both or neither.
TEST_F(UnitsTest, EachBlockTypeGetsItsEnergyStreamAndMixerOrNot) {
    struct Case {
        const char* type;
        bool energy, mixer;
        const char* extra;
    } cases[] = {
        {"HX1SIDE", true, true, ""},
        {"FLASNONADIABATIC", true, true, ""},
        {"DECANTER", true, true, ""},
        {"CSTR", true, false, ""},
        {"PFR", true, false, ""},
        {"HX2SIDE", false, false, R"(, "exchanger": {"tubeFeed": "S1"})"},
        {"HX2SIDE", true, false, R"(, "utility": "CW", "exchanger": {"oneSided": true})"},
        {"MIXER", false, false, ""},
        {"HXMULTI", false, false, ""},
        {"KOLVEX", false, false, ""},
        {"FLASH", false, true, ""},
        {"HEATER", false, true, ""},
        {"DISTILL", false, false, R"(, "column": {"sections": [{"stages": [{}, {}]}]})"},
    };
    std::string units = "[";
    for (size_t i = 0; i < std::size(cases); ++i)
        units += std::string(i ? ", " : "") + R"({"name": "U)" + std::to_string(i) + R"(", "type": ")" +
                 cases[i].type + R"(", "duty": 5, "inlets": ["S1", "S2"])" + cases[i].extra + "}";
    Walk(units + "]", "[" + Stream("S1", 300, 1, 0) + "," + Stream("S2", 300, 1, 0) + "]");
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string unit = "U" + std::to_string(i);
        EXPECT_EQ(WasWalked(unit + "_heat"), cases[i].energy) << cases[i].type << cases[i].extra;
        EXPECT_EQ(WasWalked(unit + "_Feed_Mixer"), cases[i].mixer) << cases[i].type << cases[i].extra;
        EXPECT_EQ(WasWalked(unit + "_Feed"), cases[i].mixer) << cases[i].type << cases[i].extra;
    }
}

// Energy streams taken from the simulation: no virtual one, and a stirred tank is still not mixed.
TEST_F(UnitsTest, StirredTankWithItsOwnEnergyStreamIsNotMixed) {
    Walk(R"([{"name": "T1", "type": "CSTR", "duty": 5, "inlets": ["S1", "S2"],
              "energy": {"fromSimulation": true, "streams": [{"name": "Q-T1", "duty": 5}]}}])",
         "[" + Stream("S1", 300, 1, 0) + "," + Stream("S2", 300, 1, 0) + "]");
    EXPECT_TRUE(WasWalked("Q-T1"));
    EXPECT_FALSE(WasWalked("T1_heat"));
    EXPECT_FALSE(WasWalked("T1_Feed_Mixer"));
}

TEST_F(UnitsTest, DecanterWithoutUsableDutyGetsNoEnergyStreamButIsMixed) {
    Walk(R"([{"name": "D-1", "type": "DECANTER", "duty": 0, "inlets": ["S1", "S2"]},
             {"name": "D-2", "type": "DECANTER", "inlets": ["S1", "S2"]},
             {"name": "D-3", "type": "DECANTER", "duty": 1e35, "inlets": ["S1"]},
             {"name": "D-4", "type": "DECANTER", "duty": -700, "inlets": ["S1"]}])",
         "[" + Stream("S1", 300, 1, 0) + "," + Stream("S2", 320, 1, 100) + "]");
    for (const char* unit : {"D-1", "D-2", "D-3"})
        EXPECT_FALSE(WasWalked(std::string(unit) + "_heat")) << unit;
    EXPECT_EQ(Stored("D-2", "Duty"), (std::vector<double>{kMissing}));  // stored as delivered
    EXPECT_TRUE(WasWalked("D-1_Feed_Mixer"));
    EXPECT_TRUE(WasWalked("D-2_Feed_Mixer"));
    EXPECT_FALSE(WasWalked("D-3_Feed_Mixer"));
    EXPECT_TRUE(WasWalked("D-4_heat"));
    // A simulator decanter answers through the generated blocks' getter, and still reports its
    // inlets: the mixed feed, else the component's own, then an energy stream entering it.
    EXPECT_EQ(List("D-1", "Inlets"), (std::vector<std::string>{"D-1_Feed"}));
    EXPECT_EQ(List("D-3", "Inlets"), (std::vector<std::string>{"S1"}));
    EXPECT_EQ(status, 1);
    EXPECT_EQ(List("D-4", "Inlets"), (std::vector<std::string>{"S1", "D-4_heat"}));
    EXPECT_DOUBLE_EQ(Number("D-1", "Duty"), 0.0);
    EXPECT_EQ(status, 1);
    Ask("D-2", "Duty");
    EXPECT_EQ(status, 0);  // missing: no value
}

TEST_F(UnitsTest, EnergyStreamNamesSignsAndDirections) {
    Walk(R"([{"name": "B1", "type": "HEATER", "duty": 100, "utility": "LP",
              "energy": {"fromSimulation": true,
                         "streams": [{"name": "B1", "duty": 150, "sign": 2},
                                     {"name": "Q-zero", "duty": 0}, {"name": "Q-none"},
                                     {"name": "Q-kept", "duty": 20}]}},
             {"name": "P1", "type": "PUMP", "energy": {"linked": true,
              "streams": [{"name": "W-1", "type": "WORKSTREAM", "duty": 5, "direction": "out"}]}},
             {"name": "HIER.B2", "type": "CSTR", "duty": 10}, {"name": "B3", "type": "CSTR", "duty": 10},
             {"name": "H2", "type": "HEATER", "energy": {"fromSimulation": true,
              "streams": [{"name": "Q-case", "duty": 40}]}},
             {"name": "H3", "type": "HEATER", "energy": {"fromSimulation": true,
              "streams": [{"name": "Q-in", "duty": 8}, {"name": "Q-out", "duty": 3, "direction": "out"}]}}])",
         "[" + Stream("S1", 300, 1, 0) + R"(, {"name": "Q-case", "class": "HEATSTREAM"}])");
    // A stream named like its unit is renamed; sign 2 negates; zero and missing duties leave no trace.
    EXPECT_EQ(types["B1HEAT"], "HEATSTREAM");
    EXPECT_DOUBLE_EQ(Number("B1HEAT", "HeatFlow"), -0.15);
    EXPECT_EQ(Text("B1HEAT", "UtilityType"), "LP");
    EXPECT_FALSE(WasWalked("Q-zero"));
    EXPECT_FALSE(WasWalked("Q-none"));
    EXPECT_EQ(In(w.dictOutlets, "Q-zero"), "<none>");
    EXPECT_TRUE(WasWalked("Q-kept"));
    // Energy entering: an outlet entry, listed last under the unit's "Inlets", not under "Outlets";
    // every energy stream of the unit, not only its first.
    EXPECT_EQ(List("B1HEAT", "Outlets"), (std::vector<std::string>{"B1"}));
    EXPECT_EQ(List("B1", "Inlets"), (std::vector<std::string>{"B1HEAT", "Q-kept"}));
    EXPECT_EQ(List("B1", "Outlets"), (std::vector<std::string>{}));
    // Energy leaving (a work stream, through kDispEnergyLinked): an inlet entry, under the unit's "Outlets".
    EXPECT_EQ(types["W-1"], "WORKSTREAM");
    EXPECT_EQ(List("W-1", "Inlets"), (std::vector<std::string>{"P1"}));
    EXPECT_EQ(List("P1", "Outlets"), (std::vector<std::string>{"W-1"}));
    // Virtual energy streams take the unit's flowsheet as parent, a top-level unit gives none.
    EXPECT_EQ(In(w.dictParents, "HIER.B2_heat"), "HIER");
    EXPECT_EQ(In(w.dictParents, "B3_heat"), "<none>");
    EXPECT_EQ(Text("HIER.B2_heat", "MySubFlowsheet"), "HIER");
    // An energy stream the case holds as a stream is that item: walked once, with the unit's duty.
    EXPECT_EQ(std::count(walked.begin(), walked.end(), "Q-case"), 1);
    EXPECT_EQ(categories["Q-case"], 1);
    EXPECT_DOUBLE_EQ(Number("Q-case", "HeatFlow"), 0.04);
    EXPECT_EQ(List("Q-case", "Outlets"), (std::vector<std::string>{"H2"}));
    // Energy entering and leaving the same unit: the directions are the unit's, so each of its
    // streams is connected on both sides.
    EXPECT_EQ(In(w.dictOutlets, "Q-in"), "H3");
    EXPECT_EQ(In(w.dictInlets, "Q-in"), "H3");
    EXPECT_EQ(In(w.dictInlets, "Q-out"), "H3");
    EXPECT_EQ(List("H3", "Inlets"), (std::vector<std::string>{"Q-in", "Q-out"}));
    EXPECT_EQ(List("H3", "Outlets"), (std::vector<std::string>{"Q-in", "Q-out"}));
    // nNewObjects counts each generated name once.
    EXPECT_EQ(w.nNewObjects, 7);  // B1HEAT, Q-kept, W-1, HIER.B2_heat, B3_heat, Q-in, Q-out
}

TEST_F(UnitsTest, UnitWithTwoInletsGetsAVirtualMixerAndMixedStream) {
    Walk(
        R"([{"name": "HIER.B4", "type": "FLASH", "inlets": ["HIER.S1", "HIER.S2"], "outlets": ["HIER.V", "HIER.L"]},
             {"name": "B5", "type": "FLASH", "inlets": ["HIER.S1"]}])",
        "[" + Stream("HIER.S1", 300, 3, -1000) + "," + Stream("HIER.S2", 400, 1, 3000) + "]");
    EXPECT_EQ(types["HIER.B4_Feed_Mixer"], "VIRTUALMIXER");
    EXPECT_EQ(types["HIER.B4_Feed"], "VIRTUALSTREAM");
    EXPECT_EQ(categories["HIER.B4_Feed"], 3);
    EXPECT_EQ(In(w.dictParents, "HIER.B4_Feed_Mixer"), "HIER");
    EXPECT_EQ(In(w.dictParents, "HIER.B4_Feed"), "HIER");
    EXPECT_FALSE(WasWalked("B5_Feed_Mixer"));  // one inlet: nothing
    // Rewired: the inlets end at the mixer, the unit is fed by the mixed stream.
    EXPECT_EQ(In(w.dictOutlets, "HIER.S1"), "HIER.B4_Feed_Mixer");
    EXPECT_EQ(List("HIER.B4", "Inlets"), (std::vector<std::string>{"HIER.B4_Feed"}));
    EXPECT_EQ(List("HIER.B4", "FeedStreams"), (std::vector<std::string>{"HIER.B4_Feed"}));
    EXPECT_EQ(List("HIER.B4_Feed_Mixer", "Inlets"), (std::vector<std::string>{"HIER.S1", "HIER.S2"}));
    EXPECT_EQ(List("HIER.B4_Feed_Mixer", "Outlets"), (std::vector<std::string>{"HIER.B4_Feed"}));
    EXPECT_EQ(List("HIER.B4_Feed", "Inlets"), (std::vector<std::string>{"HIER.B4_Feed_Mixer"}));
    EXPECT_EQ(List("HIER.B4_Feed", "Outlets"), (std::vector<std::string>{"HIER.B4"}));
    EXPECT_EQ(Text("HIER.B4_Feed_Mixer", "MySubFlowsheet"), "HIER");
    // Mixed as the component mixes: flows add, enthalpy by mass, temperature along the inlets'
    // (enthalpy, temperature) points, lowest pressure.
    EXPECT_DOUBLE_EQ(Number("HIER.B4_Feed", "MassFlow"), 4.0);
    EXPECT_DOUBLE_EQ(Number("HIER.B4_Feed", "HeatFlow"), 0.0);  // (3 x -1000 + 1 x 3000) W / 1000
    EXPECT_NEAR(Number("HIER.B4_Feed", "Temperature"), 300 + 100 * 0.25 - 273.15, 1e-9);
    EXPECT_DOUBLE_EQ(Number("HIER.B4_Feed", "Pressure"), 200.0);
    EXPECT_EQ(List("HIER.B4_Feed", "CompMolarFraction").size(), 2u);
    EXPECT_EQ(extrabridge::CallCount(extraction::kDispMixByName), 1u);
    EXPECT_EQ(extrabridge::CallCount(extraction::kDispMixFromConditions), 0u);  // 79 succeeded
}

TEST_F(UnitsTest, ConditionsMixingOnlyWhenNameMixingFails) {
    // kDispMixByName answers 0 with fractions 2, 1, 1; kDispMixFromConditions then mixes from the inlet
    // conditions.
    static double fractions[] = {2, 1, 1};
    extrabridge::SetOverride(extraction::kDispMixByName, extrabridge::AnswerI4(0));
    extrabridge::SetOverride(extraction::kDispMixFromConditions, [](DISPPARAMS* p, VARIANT* result) {
        extrabridge::DispCall call(p, result);
        call.OutR8(6, 350), call.OutR8(7, 1e5), call.OutR8(8, 0.5), call.OutR8(9, 30), call.OutR8(10, 2);
        call.OutI4(11, 3);
        PutDoubleArrayInR8Slot(call.R8Slot(12), fractions);
        call.ReturnI4(1);
        return S_OK;
    });
    Walk(R"([{"name": "B6", "type": "FLASH", "inlets": ["S1", "S-unknown"]}])",
         "[" + Stream("S1", 300, 3, -1000) + "]");
    auto mixes = extrabridge::CallsOf(extraction::kDispMixFromConditions);
    ASSERT_EQ(mixes.size(), 1u);
    EXPECT_EQ(mixes[0].args.at(0).number, 2);               // the inlet count
    EXPECT_DOUBLE_EQ(Number("B6_Feed", "HeatFlow"), 0.06);  // 30 x 2 / 1000
    EXPECT_EQ(List("B6_Feed", "CompMolarFraction"), (std::vector<std::string>{"0.5", "0.25", "0.25"}));
    EXPECT_EQ(Stored("B6_Feed", "MolarEnthalpy").size(), 0u);  // an inlet without a molecular weight
}

TEST_F(UnitsTest, ConditionsPassedToMixingCarryTheMissingMark) {
    // What kDispMixFromConditions received for the inlet the wrapper stored nothing for.
    static std::vector<double> seen;
    extrabridge::SetOverride(extraction::kDispMixByName,
                             extrabridge::AnswerI4(2));  // not 1: the conditions are mixed
    extrabridge::SetOverride(extraction::kDispMixFromConditions, [](DISPPARAMS* p, VARIANT* result) {
        extrabridge::DispCall call(p, result);
        seen.clear();
        for (UINT slot = 2; slot <= 5; ++slot) seen.push_back(call.R8Slot(slot)[1]);
        seen.push_back(call.R8Slot(2)[0]);
        call.ReturnI4(0);
        return S_OK;
    });
    Walk(R"([{"name": "B7", "type": "FLASH", "inlets": ["S1", "S-unknown"]}])",
         "[" + Stream("S1", 300, 3, -1000) + "]");
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0], kMissing);  // temperature
    EXPECT_EQ(seen[1], kMissing);  // pressure
    EXPECT_EQ(seen[2], kMissing);  // vapour fraction
    EXPECT_EQ(seen[3], kMissing);  // mass flow, as kDispMassFlow answers it
    EXPECT_EQ(seen[4], 300);       // the known inlet's temperature
    // Both mixes failed: the objects and connections exist, the stream has no values.
    EXPECT_TRUE(WasWalked("B7_Feed"));
    Ask("B7_Feed", "HeatFlow");
    EXPECT_EQ(status, 0);
    EXPECT_THROW(Ask("B7_Feed", "CompMolarFraction"), int);
    EXPECT_EQ(List("B7", "Inlets"), (std::vector<std::string>{"B7_Feed"}));
}

TEST_F(UnitsTest, ConnectionsAndLiquidProducts) {
    std::map<std::string, std::string> liquid;
    Walk(R"([{"name": "F1", "type": "FLASH", "inlets": ["S1"], "outlets": ["V", "L", "Z", "M", "F1"],
              "productOf": {"S1": "L"}},
             {"name": "F2", "type": "FLASH", "inlets": ["S1"], "outlets": ["V"]},
             {"name": "F3", "type": "FLASH", "inlets": ["S1"]},
             {"name": "T1", "type": "CSTR", "inlets": ["S1"], "outlets": ["X"]},
             {"name": "F4", "type": "FLASH", "inlets": ["S1"], "outlets": ["X"]}])",
         "[" + Stream("S1", 300, 1, 0) +
             R"(, {"name": "V", "class": "MATERIALSTREAM", "massFlow": 5, "vapourFraction": 1},
            {"name": "L", "class": "MATERIALSTREAM", "massFlow": 5, "vapourFraction": 0},
            {"name": "Z", "class": "MATERIALSTREAM", "massFlow": 0},
            {"name": "M", "class": "MATERIALSTREAM", "massFlow": 1e35},
            {"name": "F1", "class": "MATERIALSTREAM", "massFlow": 2},
            {"name": "X", "class": "MATERIALSTREAM", "massFlow": 1, "vapourFraction": 0.3}])",
         {}, [&](const std::string& name) {
             if (categories[name] == 2) liquid[name] = Text(name, "LiquidProduct");
         });
    EXPECT_EQ(liquid["F1"], "L");
    EXPECT_EQ(liquid["F2"], "V");  // no liquid: the vapour outlet
    EXPECT_EQ(liquid["F3"], "");   // no outlet
    EXPECT_EQ(liquid["T1"], "X");  // a stirred tank takes any known vapour fraction
    EXPECT_EQ(liquid["F4"], "");   // a flash does not
    // Only outlets with a usable stored mass flow; a stream named like its unit is "(stream)".
    EXPECT_EQ(List("F1", "Outlets"), (std::vector<std::string>{"V", "L", "F1(stream)"}));
    EXPECT_EQ(List("F1", "ProductStreams"), (std::vector<std::string>{"L"}));
    EXPECT_EQ(Text("F1", "MySubFlowsheet"), "Case (Main)");
    Ask("F1", "PropertyTable");
    EXPECT_EQ(status, 0);
    Ask("F1", "NoSuchAttribute");
    EXPECT_EQ(status, 0);
    Ask("F3", "Duty");
    EXPECT_EQ(status, 0);  // no duty in the case: the mark is no value
}

TEST_F(UnitsTest, UnitsOfAnUnselectedFlowsheetBringNothing) {
    Walk(R"([{"name": "SUB.B1", "type": "CSTR", "duty": 5, "inlets": ["S1", "S2"]},
             {"name": "B2@SUB", "type": "FLASNONADIABATIC", "duty": 5, "inlets": ["S1", "S2"]},
             {"name": "HIER.B3", "type": "FLASNONADIABATIC", "duty": 5, "inlets": ["S1", "S2"]},
             {"name": "B4@HIER", "type": "FLASNONADIABATIC", "duty": 5, "inlets": ["S1", "S2"]}])",
         "[" + Stream("S1", 300, 1, 0) + "," + Stream("S2", 300, 1, 0) + "]", {"HIER"});
    for (const char* unit : {"SUB.B1", "B2@SUB"}) {
        EXPECT_TRUE(WasWalked(unit));  // handed out, nothing recorded
        EXPECT_EQ(types[unit], "") << unit;
        EXPECT_TRUE(Stored(unit, "Duty").empty()) << unit;
        EXPECT_FALSE(WasWalked(std::string(unit) + "_heat")) << unit;
        EXPECT_FALSE(WasWalked(std::string(unit) + "_Feed_Mixer")) << unit;
    }
    EXPECT_EQ(types["HIER.B3"], "FLASNONADIABATIC");
    EXPECT_EQ(In(w.dictParents, "HIER.B3"), "HIER");
    EXPECT_EQ(In(w.dictParents, "B4@HIER"), "<none>");  // selected through its parent, no parent entry
    EXPECT_EQ(Text("B4@HIER", "MySubFlowsheet"), "Case (Main)");
    EXPECT_EQ(In(w.dictParents, "B4@HIER_heat"), "<none>");  // like its unit
    // The generated objects of a selected "@" unit answer too, as their unit does.
    EXPECT_EQ(List("B4@HIER_Feed_Mixer", "Outlets"), (std::vector<std::string>{"B4@HIER_Feed"}));
    EXPECT_DOUBLE_EQ(Number("B4@HIER_Feed", "MassFlow"), 2.0);
}

// Two units whose names share their first 250 bytes: cut plainly, their mixers, feeds and energy
// streams would be one object each. Every generated name fits 255 bytes, keeps its suffix and
// stays apart from its sibling's; what fits is not marked.
TEST_F(UnitsTest, GeneratedNamesOfLongUnitsKeepTheirSuffixAndStayApart) {
    const std::string prefix(250, 'u'), a = prefix + "A1", b = prefix + "B1";
    Walk(R"([{"name": ")" + a + R"(", "type": "FLASNONADIABATIC", "duty": 5, "inlets": ["S1", "S2"]},
             {"name": ")" +
             b + R"(", "type": "FLASNONADIABATIC", "duty": 5, "inlets": ["S3", "S4"]},
             {"name": "u240", "type": "FLASNONADIABATIC", "duty": 5, "inlets": ["S5", "S6"]}])",
         "[" + Stream("S1", 300, 1, 0) + "," + Stream("S2", 300, 1, 0) + "," + Stream("S3", 300, 1, 0) + "," +
             Stream("S4", 300, 1, 0) + "," + Stream("S5", 300, 1, 0) + "," + Stream("S6", 300, 1, 0) + "]");
    EXPECT_EQ(w.nNewObjects, 9);
    std::set<std::string> generated;
    for (const std::string& name : walked) {
        EXPECT_LE(name.size(), 255u) << name;
        if (name.size() > 200) generated.insert(name);
    }
    EXPECT_EQ(generated.size(), 8u);  // the two units and their six objects, all apart
    for (const char* suffix : {"_Feed_Mixer", "_Feed", "_heat"}) {
        size_t withSuffix = 0;
        for (const std::string& name : generated) {
            if (name.size() < std::strlen(suffix) ||
                name.compare(name.size() - std::strlen(suffix), std::string::npos, suffix) != 0)
                continue;
            ++withSuffix;
            EXPECT_EQ(name.compare(0, 200, prefix, 0, 200), 0) << name;  // readable as the unit's
        }
        EXPECT_EQ(withSuffix, 2u) << suffix;
    }
    EXPECT_TRUE(WasWalked("u240_Feed_Mixer"));  // a name that fits is the plain one
}

TEST_F(UnitsTest, RepeatedGenerationListsEachObjectOnce) {
    Walk(R"([{"name": "B8", "type": "FLASNONADIABATIC", "duty": 9, "inlets": ["S1", "S2"]},
             {"name": "E-4", "type": "HX2SIDE"}, {"name": "E-5", "type": "HX2SIDE", "utility": "CW"}])",
         "[" + Stream("S1", 300, 1, 0) + "," + Stream("S2", 300, 1, 0) + "]");
    const int32_t before = w.nNewObjects;
    Access::CheckForUnitOpMultipleInlets(w, "B8");
    Access::AddVirtualUnitOpEnergyStream(w, "B8", "CW");
    EXPECT_EQ(w.nNewObjects, before);
    EXPECT_EQ(w.lstNewObjects->Length(), before);
    EXPECT_EQ(In(w.dictUtilityNames, "B8_heat"), "<none>");  // nothing stored for a listed stream
    // The one-sided test asks the block type and the utility, not the exchanger's texts.
    EXPECT_FALSE(Access::IsItOneSidedExchanger(w, "E-4"));
    EXPECT_TRUE(Access::IsItOneSidedExchanger(w, "E-5"));
    EXPECT_FALSE(Access::IsItOneSidedExchanger(w, "B8"));
}

}  // namespace
