// "PropertyTable" of the simulator's own units, asked as the case translation asks it: the ends
// handed to the curve call, one table per process side, the one-sided exchanger's utility side,
// the outlet found for each inlet, the two-point table of a pure phase change, the mixing's
// generated inlet, and the request's status.
#include "tests/corvelint/propertytable_fixture.h"

namespace {

using extrabridge::CallsOf;

// Streams in the order the walk lists them; see each unit's comment in the tests.
const char* kUnitCase = R"({"format": 1, "components": ["Water", "Toluene"],
  "streams": [
    {"name": "S1", "class": "MATERIALSTREAM", "temperature": 300, "pressure": 300000, "vapourFraction": 0,
     "massFlow": 2, "massEnthalpy": 100000, "composition": [0.2, 0.8], "to": "H-1"},
    {"name": "S2", "class": "MATERIALSTREAM", "temperature": 350, "pressure": 280000, "vapourFraction": 1,
     "massFlow": 2, "massEnthalpy": 300000, "composition": [0.2, 0.8], "from": "H-1"},
    {"name": "S3", "class": "MATERIALSTREAM", "temperature": 400, "pressure": 500000, "vapourFraction": 0,
     "massFlow": 2, "massEnthalpy": 500000, "composition": [0.5, 0.5], "to": "C-1"},
    {"name": "S4", "class": "MATERIALSTREAM", "temperature": 320, "pressure": 450000, "vapourFraction": 0,
     "massFlow": 2, "massEnthalpy": 200000, "composition": [0.5, 0.5], "from": "C-1"},
    {"name": "H1", "class": "MATERIALSTREAM", "temperature": 420, "pressure": 200000, "vapourFraction": 0,
     "massFlow": 3, "massEnthalpy": 600000, "composition": [0.5, 0.5], "to": "E-1"},
    {"name": "H2", "class": "MATERIALSTREAM", "temperature": 360, "pressure": 190000, "vapourFraction": 0,
     "massFlow": 3, "massEnthalpy": 400000, "composition": [0.5, 0.5], "from": "E-1"},
    {"name": "C1", "class": "MATERIALSTREAM", "temperature": 310, "pressure": 200000, "vapourFraction": 0,
     "massFlow": 3, "massEnthalpy": 100000, "composition": [0.5, 0.5], "to": "E-1"},
    {"name": "C2", "class": "MATERIALSTREAM", "temperature": 330, "pressure": 190000, "vapourFraction": 0,
     "massFlow": 3, "massEnthalpy": 160000, "composition": [0.5, 0.5], "from": "E-1"},
    {"name": "U1", "class": "MATERIALSTREAM", "temperature": 450, "vapourFraction": 1, "massFlow": 1,
     "massEnthalpy": 2800000, "composition": [1, 0], "to": "E-2"},
    {"name": "U2", "class": "MATERIALSTREAM", "temperature": 450, "vapourFraction": 0, "massFlow": 1,
     "massEnthalpy": 800000, "composition": [1, 0], "from": "E-2"},
    {"name": "P1", "class": "MATERIALSTREAM", "temperature": 300, "vapourFraction": 0, "massFlow": 1,
     "massEnthalpy": 100000, "composition": [0.5, 0.5], "to": "E-2"},
    {"name": "P2", "class": "MATERIALSTREAM", "temperature": 340, "vapourFraction": 0, "massFlow": 1,
     "massEnthalpy": 180000, "composition": [0.5, 0.5], "from": "E-2"},
    {"name": "W1", "class": "MATERIALSTREAM", "temperature": 373.15, "pressure": 101325, "vapourFraction": 0,
     "massFlow": 1, "massEnthalpy": 419000, "composition": [1, 0], "to": "B-1"},
    {"name": "W2", "class": "MATERIALSTREAM", "temperature": 373.15, "pressure": 101325, "vapourFraction": 1,
     "massFlow": 1, "massEnthalpy": 2676000, "composition": [1, 0], "from": "B-1"},
    {"name": "W3", "class": "MATERIALSTREAM", "temperature": 373.15, "pressure": 101325, "vapourFraction": 1,
     "massFlow": 1, "massEnthalpy": 2676000, "composition": [1, 0], "to": "B-2"},
    {"name": "W4", "class": "MATERIALSTREAM", "temperature": 373.15, "pressure": 101325, "vapourFraction": 0,
     "massFlow": 1, "massEnthalpy": 419000, "composition": [1, 0], "from": "B-2"},
    {"name": "N1", "class": "MATERIALSTREAM", "temperature": 350, "pressure": 101325, "vapourFraction": 0,
     "massFlow": 1, "massEnthalpy": 100000, "composition": [0.5, 0.5], "to": "X-1"},
    {"name": "N2", "class": "MATERIALSTREAM", "temperature": 350.0005, "pressure": 101325, "vapourFraction": 0.5,
     "massFlow": 1, "massEnthalpy": 300000, "composition": [0.5, 0.5], "from": "X-1"},
    {"name": "T1", "class": "MATERIALSTREAM", "temperature": 330, "pressure": 200000, "vapourFraction": 0.3,
     "massFlow": 1, "massEnthalpy": 200000, "composition": [0.5, 0.5], "to": "T-1"},
    {"name": "T2", "class": "MATERIALSTREAM", "temperature": 340, "pressure": 190000, "vapourFraction": 0.8,
     "massFlow": 1, "massEnthalpy": 400000, "composition": [0.5, 0.5], "from": "T-1"},
    {"name": "R1", "class": "MATERIALSTREAM", "temperature": 380, "pressure": 400000, "vapourFraction": 0,
     "massFlow": 1, "massEnthalpy": 400000, "composition": [0, 1], "to": "R-1"},
    {"name": "R2", "class": "MATERIALSTREAM", "temperature": 370, "pressure": 100000, "vapourFraction": 0.5,
     "massFlow": 1, "massEnthalpy": 450000, "composition": [0, 1], "from": "R-1"},
    {"name": "Q1", "class": "MATERIALSTREAM", "temperature": 380, "pressure": 200000, "vapourFraction": 0,
     "massFlow": 1, "massEnthalpy": 100000, "composition": [0, 1], "to": "Q-1"},
    {"name": "Q2", "class": "MATERIALSTREAM", "temperature": 390, "pressure": 150000, "vapourFraction": 0.6,
     "massFlow": 1, "massEnthalpy": 300000, "composition": [0, 1], "from": "Q-1"},
    {"name": "G1", "class": "MATERIALSTREAM", "temperature": 300, "pressure": 100000, "vapourFraction": 0,
     "massFlow": 1, "massEnthalpy": 100000, "to": "F-1"},
    {"name": "G2", "class": "MATERIALSTREAM", "temperature": 310, "pressure": 100000, "vapourFraction": 0,
     "massFlow": 1, "to": "F-1"},
    {"name": "G3", "class": "MATERIALSTREAM", "temperature": 350, "pressure": 100000, "vapourFraction": 0,
     "massFlow": 1, "massEnthalpy": 200000, "from": "F-1"},
    {"name": "G4", "class": "MATERIALSTREAM", "temperature": 360, "pressure": 100000, "vapourFraction": 0,
     "massFlow": 1, "massEnthalpy": 250000, "from": "F-1"},
    {"name": "A", "class": "MATERIALSTREAM", "temperature": 300, "pressure": 100000, "vapourFraction": 0,
     "massFlow": 1, "massEnthalpy": 100000, "to": "M-1"},
    {"name": "B", "class": "MATERIALSTREAM", "temperature": 340, "pressure": 100000, "vapourFraction": 0,
     "massFlow": 3, "massEnthalpy": 200000, "to": "M-1"},
    {"name": "MO", "class": "MATERIALSTREAM", "temperature": 360, "pressure": 90000, "vapourFraction": 1,
     "massFlow": 4, "massEnthalpy": 300000, "from": "M-1"},
    {"name": "K-1", "class": "MATERIALSTREAM", "temperature": 300, "pressure": 100000, "vapourFraction": 0,
     "massFlow": 1, "massEnthalpy": 100000, "to": "K-1"},
    {"name": "K2", "class": "MATERIALSTREAM", "temperature": 320, "pressure": 100000, "vapourFraction": 0,
     "massFlow": 1, "massEnthalpy": 140000, "from": "K-1"}
  ],
  "units": [
    {"name": "H-1", "type": "HEATER", "inlets": ["S1"], "outlets": ["S2"]},
    {"name": "C-1", "type": "COOLER", "inlets": ["S3"], "outlets": ["S4"]},
    {"name": "E-1", "type": "HX2SIDE", "inlets": ["H1", "C1"], "outlets": ["H2", "C2"],
     "productOf": {"H1": "H2!!", "C1": ""}},
    {"name": "E-2", "type": "HX2SIDE", "utility": "U1", "inlets": ["U1", "P1"], "outlets": ["U2", "P2"]},
    {"name": "B-1", "type": "HEATER", "inlets": ["W1"], "outlets": ["W2"]},
    {"name": "B-2", "type": "COOLER", "inlets": ["W3"], "outlets": ["W4"]},
    {"name": "X-1", "type": "HX2SIDE", "inlets": ["W1", "N1"], "outlets": ["W2", "N2"]},
    {"name": "T-1", "type": "HEATER", "inlets": ["T1"], "outlets": ["T2"]},
    {"name": "R-1", "type": "VALVE", "inlets": ["R1"], "outlets": ["R2"]},
    {"name": "Q-1", "type": "HEATER", "inlets": ["Q1"], "outlets": ["Q2"]},
    {"name": "F-1", "type": "HX2SIDE", "inlets": ["G1", "G2"], "outlets": ["G3", "G4"]},
    {"name": "M-1", "type": "FLASNONADIABATIC", "inlets": ["A", "B"], "outlets": ["MO"]},
    {"name": "K-1", "type": "HEATER", "inlets": ["K-1"], "outlets": ["K2"]},
    {"name": "Z-1", "type": "HEATER"}
  ]})";

// Tests ask for a unit of the case by name and then look at three things: the logged calls to the
// component, the tables in `value`, and the stream values stored on the way. The units have mostly
// separate streams, so several can be asked within one test without disturbing each other.
class UnitTableTest : public ComponentTableTest {
  protected:
    // The stream count is set before the streams are walked for their types. The log is cleared
    // last, so that the calls made by this preparation do not show up in the tests, which read
    // call 0 and compare exact call counts.
    void SetUp() override {
        ComponentTableTest::SetUp();
        Load(kUnitCase);
        w->nStreams = w->pDataDriver->InvokeMethod<int32_t>(extraction::kDispStreamCount);
        Access::PopulateStreamsTolvanTypes(*w);
        extrabridge::ClearCallLog();
    }

    // Asks "PropertyTable" as the translation does, through the attribute dispatch.
    short Ask(const char* unit, const char* type = "HEATER") {
        // The type has to be in the dictionary before the attribute is asked. It is the test's
        // argument and not the type in the case: E-2 is listed there as HX2SIDE but asked as
        // HX1SIDE.
        Access::StoreText(w->dictUnitOpTypes, unit, type);
        return w->GetAttribute(unit, "PropertyTable", 2, &value);
    }

    // Arguments 2 to 9 of the i-th curve call: temperatures, pressures, vapour-fraction pairs.
    static Numbers CurveEnds(size_t i = 0) {
        // There is one curve call per tabled side, in inlet order, so `i` picks the side. Indices
        // 1 to 8 hold the lower and higher temperature, the two pressures, and a given flag with a
        // value for each end. An index past the last call gives an empty list.
        const auto calls = CallsOf(extraction::kDispSideCurve);
        Numbers out;
        if (i >= calls.size()) return out;
        for (size_t k = 1; k < 9; ++k) out.push_back(calls[i].args[k].number);
        return out;
    }
};

// S1 at 300 is the lower end and S2 at 350 the higher. Their vapour fractions 0 and 1 are
// single-phase, so both given flags stay 0 and the values are the defaults 0 and 1.
TEST_F(UnitTableTest, HeaterTableRunsFromItsInletUpToItsOutlet) {
    EXPECT_EQ(Ask("H-1"), 1);
    ExpectNear(CurveEnds(), {300, 350, 300000, 280000, 0, 0, 0, 1}, "ends");
    EXPECT_EQ(CallsOf(extraction::kDispSideCurve).at(0).args[0].text, "S1");
    EXPECT_EQ(CallsOf(extraction::kDispSettleEnds).at(0).args[0].text, "S1");
    ASSERT_EQ(ChildNames(&value), std::vector<std::string>{"S1"});
    const CTValue* table = Table("S1");
    const Numbers t = At(table, "prpTemperature");
    // The checks below read front, back and index 5, so a table of the wrong size must end the
    // test here.
    ASSERT_EQ(t.size(), 10u);  // the count the request asks for
    // Kelvin to Celsius: 300 - 273.15 = 26.85.
    EXPECT_NEAR(t.front(), 26.85, 1e-9);
    EXPECT_NEAR(t.back(), 76.85, 1e-9);
    // S2's 300000 is divided by 1000 for the table.
    EXPECT_NEAR(At(table, "prpMassEnthalpy").back(), 300, 1e-9);
    // Ten points have nine steps between vapour fraction 0 and 1, so index 5 holds 5/9.
    EXPECT_NEAR(At(table, "prpMassVapourFraction")[5], 5.0 / 9, 1e-9);
}

// The component is still asked with the plain name K-1. The mark is added only to the key of the
// table, where the stream would otherwise share its unit's name.
TEST_F(UnitTableTest, InletNamedLikeItsUnitIsMarkedAsTheStream) {
    EXPECT_EQ(Ask("K-1"), 1);
    EXPECT_EQ(CallsOf(extraction::kDispSideCurve).at(0).args[0].text, "K-1");
    EXPECT_EQ(ChildNames(&value), std::vector<std::string>{"K-1(stream)"});
    EXPECT_EQ(At(Table("K-1(stream)"), "prpTemperature").size(), 10u);
}

// The lower end is the colder stream, here the outlet S4 at 320, and its pressure of 450000 moves
// to the front with it. The liquid outlet and inlet both have vapour fraction 0, yet the unset
// higher end still shows its default of 1.
TEST_F(UnitTableTest, CoolerTableStartsAtItsOutlet) {
    EXPECT_EQ(Ask("C-1", "COOLER"), 1);
    ExpectNear(CurveEnds(), {320, 400, 450000, 500000, 0, 0, 0, 1}, "ends");
}

// 0.3 and 0.8 lie strictly between 0 and 1, so both flags are 1 and the values are passed on. At
// such an end the temperature and pressure alone may not fix the state, for instance when a pure
// substance boils.
TEST_F(UnitTableTest, TwoPhaseEndsPassTheirVapourFractions) {
    EXPECT_EQ(Ask("T-1"), 1);
    ExpectNear(CurveEnds(), {330, 340, 200000, 190000, 1, 0.3, 1, 0.8}, "ends");
}

// The case names H1's outlet as "H2!!" and leaves C1's empty, which covers both ways of finding an
// outlet in one unit.
TEST_F(UnitTableTest, EachSideOfAnExchangerHasItsOwnTableAndFindsItsOutlet) {
    EXPECT_EQ(Ask("E-1", "HX2SIDE"), 1);
    EXPECT_EQ(ChildNames(&value), (std::vector<std::string>{"H1", "C1"}));
    // H1's outlet is "H2!!" without its marks; C1 has none and takes the outlet at its position.
    ExpectNear(CurveEnds(0), {360, 420, 190000, 200000, 0, 0, 0, 1}, "hot side");
    // C1 is the second inlet and is paired with the second outlet, C2 at 330.
    ExpectNear(CurveEnds(1), {310, 330, 200000, 190000, 0, 0, 0, 1}, "cold side");
    // The first point belongs to the lower end, so H1's table opens with its outlet's 400000,
    // shown as 400.
    EXPECT_NEAR(At(Table("H1"), "prpMassEnthalpy").front(), 400, 1e-9);
    EXPECT_NEAR(At(Table("C1"), "prpMassEnthalpy").back(), 160, 1e-9);
}

// U1 is both the unit's utility and its first inlet. It gets no table, and the process side P1
// must still find its own outlet although it is second in the list.
TEST_F(UnitTableTest, OneSidedExchangerSkipsItsUtilityInlet) {
    EXPECT_EQ(Ask("E-2", "HX1SIDE"), 1);
    EXPECT_EQ(ChildNames(&value), std::vector<std::string>{"P1"});
    const auto compositions = CallsOf(extraction::kDispComposition);
    // One composition call shows that the utility is left out before its composition is looked at,
    // not just dropped from the result.
    ASSERT_EQ(compositions.size(), 1u);
    EXPECT_EQ(compositions[0].args[0].text, "P1");
}

// A pure side that changes phase at one temperature: two points 0.05 K apart, and the outlet's
// temperature moves with them.
TEST_F(UnitTableTest, PurePhaseChangeGetsTheTwoPointTable) {
    // The expected lists run from the lower end to the higher, which for a condensing side means
    // from outlet to inlet.
    struct PhaseChange {
        const char* unit;
        const char* inlet;
        const char* outlet;
        Numbers celsius, vapourFractions, enthalpies;
        double outletTemperature;
    };
    // B-1 boils at 373.15, so its outlet moves up by 0.05 to 373.2. B-2 condenses at the same
    // temperature and its outlet moves down to 373.1, which puts the liquid point first at 99.95.
    // For R-1 the outlet's real 370 is dropped in favour of the inlet's 380 plus 0.05, that is
    // 106.9 in Celsius.
    const PhaseChange cases[] = {
        {"B-1", "W1", "W2", {100, 100.05}, {0, 1}, {419, 2676}, 373.2},
        {"B-2", "W3", "W4", {99.95, 100}, {0, 1}, {419, 2676}, 373.1},
        // Evaporating while its temperature falls (the pressure drops): a phase change too,
        // spread above the inlet's own temperature.
        {"R-1", "R1", "R2", {106.85, 106.9}, {0, 0.5}, {400, 450}, 380.05},
    };
    for (const PhaseChange& c : cases) {
        SCOPED_TRACE(c.unit);
        // The cases share `value`, so the previous unit's table is removed first. The component
        // itself needs no reset, as each case has its own inlet and outlet.
        value.RemoveAllSubvalues();
        // All three are asked with the default type HEATER, B-2 included. The direction of the
        // spread therefore comes from the streams' states and not from the unit's type.
        EXPECT_EQ(Ask(c.unit), 1);
        const CTValue* table = Table(c.inlet);
        ExpectNear(At(table, "prpTemperature"), c.celsius, "temperature");
        ExpectNear(At(table, "prpMassVapourFraction"), c.vapourFractions, "vapour fraction");
        ExpectNear(At(table, "prpMassEnthalpy"), c.enthalpies, "enthalpy in kJ/kg");
        // The phase properties must have as many points as the temperatures they belong to.
        EXPECT_EQ(At(table, "LiquidPhase/prpViscosity").size(), 2u);
        EXPECT_NEAR(Stored(c.outlet, "Temperature"), c.outletTemperature, 1e-9);
        // One entry holds the stream's own temperature, the second the moved one. An outlet that
        // is not moved stays at one entry, as N2 does in the next test.
        EXPECT_EQ(StoredCount(c.outlet, "Temperature"), 2u);
    }
}

// N1 gains vapour over a rise of just 0.0005 K, but it is a half-and-half mixture and so gets the
// full ten points. Purity has to be judged anew for each side: a result carried over from the pure
// W1 would give N1 two points and move N2's temperature.
TEST_F(UnitTableTest, NonPureSideAfterAPureOneIsTabledAlongItsCurve) {
    EXPECT_EQ(Ask("X-1", "HX2SIDE"), 1);
    EXPECT_EQ(ChildNames(&value), (std::vector<std::string>{"W1", "N1"}));
    EXPECT_EQ(At(Table("W1"), "prpTemperature").size(), 2u);
    EXPECT_EQ(At(Table("N1"), "prpTemperature").size(), 10u);
    EXPECT_EQ(StoredCount("N2", "Temperature"), 1u);
}

// Q1 is pure and partly evaporates, but its temperature rises from 380 to 390, so it is not the
// two-point case. The inlet's 200000 is replaced by the outlet's 150000 at both ends, whereas the
// mixture in H-1 keeps its two different pressures. Only the outlet is two-phase, hence the single
// given flag with 0.6.
TEST_F(UnitTableTest, PureSideHeatedWithAPressureDropIsAskedAtTheOutletPressure) {
    EXPECT_EQ(Ask("Q-1"), 1);
    ExpectNear(CurveEnds(), {380, 390, 150000, 150000, 0, 0, 1, 0.6}, "ends");
    EXPECT_EQ(At(Table("Q1"), "prpTemperature").size(), 10u);
}

// A side that fails must not undo the success of one before it. G1 is paired with G3 and gets its
// table, G2 with G4 gets none, and the status is still 1.
TEST_F(UnitTableTest, AnyTabledSideMakesTheRequestASuccess) {
    // G2 has no enthalpy: the component makes no curve for the last side.
    EXPECT_EQ(Ask("F-1", "HX2SIDE"), 1);
    EXPECT_EQ(ChildNames(&value), std::vector<std::string>{"G1"});
    // Both sides were asked; the second call is the one that yields no curve.
    EXPECT_EQ(CallsOf(extraction::kDispSideCurve).size(), 2u);

    // Needed for the count of 0 below, since G1's table is still in `value`.
    value.RemoveAllSubvalues();
    EXPECT_EQ(Ask("Z-1"), 0);  // no inlets
    EXPECT_EQ(value.GetSubvalueCount(), 0);
    // The log was not cleared in between, so the same count of 2 means that Z-1 made no curve
    // call.
    EXPECT_EQ(CallsOf(extraction::kDispSideCurve).size(), 2u);
}

TEST_F(UnitTableTest, UnitFedThroughTheGeneratedInletIsTabledFromIt) {
    // What the mixing stores for M-1's generated inlet.
    Access::PopulateInfoDictionaries(*w, "M-1", "M-1@MIX", nullptr, nullptr, -1, nullptr, nullptr, nullptr);
    // The flow-weighted mean of A and B: (1 * 300 + 3 * 340) / 4 = 330.
    Store("M-1@MIX", "Temperature", 330);
    Store("M-1@MIX", "Pressure", 100000);
    Store("M-1@MIX", "VapourFraction", 0);
    EXPECT_EQ(Ask("M-1", "FLASNONADIABATIC"), 1);
    // The component has no stream called M-1@MIX, so its calls are made with the name of the
    // outlet, MO.
    EXPECT_EQ(CallsOf(extraction::kDispSettleEnds).at(0).args[0].text, "MO");
    EXPECT_EQ(CallsOf(extraction::kDispSideCurve).at(0).args[0].text, "MO");
    // The lower end is the stored state of the generated inlet, the higher one that of MO.
    ExpectNear(CurveEnds(), {330, 360, 100000, 90000, 0, 0, 0, 1}, "ends");
    // With a generated inlet present the unit's inlets are not walked, so A and B get no tables of
    // their own.
    EXPECT_EQ(extrabridge::CallCount(extraction::kDispInletCount), 0u);
    ASSERT_EQ(ChildNames(&value), std::vector<std::string>{"M-1@MIX"});
    const Numbers h = At(Table("M-1@MIX"), "prpMassEnthalpy");
    ASSERT_EQ(h.size(), 10u);
    // Again weighted by flow: (1 * 100000 + 3 * 200000) / 4 = 175000, or 175 in the table.
    EXPECT_NEAR(h.front(), 175, 1e-9);  // the mixture of A and B
    EXPECT_NEAR(h.back(), 300, 1e-9);
}

// The part before the dot, HIER, is not in the selection, which holds just OTHER. The request must
// then end with 0 before the curve is asked.
TEST_F(UnitTableTest, UnitOfAnUnselectedFlowsheetAnswersNothing) {
    CTList selection;
    auto* other = new CTString("OTHER");
    // This reference belongs to the test and is given back by the Release at the end.
    other->AddRef();
    selection.Add(other);
    // The component's own list is kept aside because the replacement lives on this test's stack
    // and must not stay in use after it returns.
    CTList* own = w->lstSelectedFlowsheets;
    w->lstSelectedFlowsheets = &selection;
    // Gives the unit a known type, so that an unknown type cannot be the reason for the 0.
    Access::StoreText(w->dictUnitOpTypes, "HIER.H-1", "HEATER");
    // EXPECT is used up to the restore below: a failing ASSERT would return at once and leave the
    // component pointing at a destroyed list.
    EXPECT_EQ(w->GetAttribute("HIER.H-1", "PropertyTable", 2, &value), 0);
    EXPECT_EQ(extrabridge::CallCount(extraction::kDispSideCurve), 0u);
    w->lstSelectedFlowsheets = own;
    other->Release();
}

}  // namespace
