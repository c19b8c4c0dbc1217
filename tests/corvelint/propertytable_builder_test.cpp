// The property-table builder: the tree the host reads, its units, and the two-point table of a
// side that changes phase at one temperature.
#include "tests/corvelint/propertytable_fixture.h"

namespace {

using Access = CorvelWrapperTestAccess;

// These tests hand fixed arrays straight to the two table builders through the test access class,
// with no data driver, and read the resulting tree back by node name and path. One builder takes a
// full curve of points; the other takes a two-point curve plus phase data of which only the first
// state is used. Both append a table under the caller's value, so a test may call them repeatedly
// on the same value. The fixture takes the live count of values before the test and compares it
// after emptying that value.
class PropertyTableBuilderTest : public ::testing::Test {
  protected:
    void SetUp() override { values0 = CTValue::LiveCount(); }
    void TearDown() override {
        // The wrapper and the value are still alive here and were already counted in SetUp, so
        // only the tables can make a difference; without this removal they would show up as leaks.
        value.RemoveAllSubvalues();
        EXPECT_EQ(CTValue::LiveCount(), values0);  // every node belongs to the caller's value
    }
    CorvelWrapper w;
    CTValue value;
    long values0 = 0;
};

// Three points; block k of the phase properties holds 10k + 1 .. 10k + 3 (liquid viscosity
// given in Pa s).
const Numbers kT = {300, 310, 320};
// All liquid, a mixture and all vapour, so the phase shares are checked at both ends and in
// between.
const Numbers kVF = {0.0, 0.25, 1.0};
const Numbers kH = {50000, 60000, -70000};
// Six blocks of three points, laid end to end: liquid then vapour viscosity, liquid then vapour
// density, liquid then vapour conductivity. Point i of block k is element 3k + i, so vapour
// density at the second point is element 3 * 3 + 1 = 10, which is 32.
const Numbers kP = {0.001, 0.002, 0.003, 11, 12, 13, 21, 22, 23, 31, 32, 33, 41, 42, 43, 51, 52, 53};

TEST_F(PropertyTableBuilderTest, WritesTheTreeInTheHostsOrderAndUnits) {
    Access::SetPropertyTableCTvalue(w, &value, "S1", kT.data(), kVF.data(), kH.data(), kP.data(), 3);

    ASSERT_EQ(ChildNames(&value), std::vector<std::string>{"S1"});
    const CTValue* table = value.GetSubvalueByName("S1");
    EXPECT_EQ(table->GetAsDouble(), 0.0);
    EXPECT_EQ(ChildNames(table), (std::vector<std::string>{"prpTemperature", "prpMassVapourFraction",
                                                           "prpMassEnthalpy", "VapourPhase", "LiquidPhase"}));
    const std::vector<std::string> phase = {"prpViscosity", "prpMassDensity", "prpThermalConductivity",
                                            "prpPhaseMassFeedFraction", "prpTemperature"};
    EXPECT_EQ(ChildNames(table->GetSubvalueByName("VapourPhase")), phase);
    EXPECT_EQ(ChildNames(table->GetSubvalueByName("LiquidPhase")), phase);

    // Kelvin less 273.15: 300 K becomes 26.85. Both phase nodes repeat the table's temperatures.
    const Numbers celsius = {26.85, 36.85, 46.85};
    ExpectNear(At(table, "prpTemperature"), celsius, "temperature");
    ExpectNear(At(table, "VapourPhase/prpTemperature"), celsius, "vapour temperature");
    ExpectNear(At(table, "LiquidPhase/prpTemperature"), celsius, "liquid temperature");
    ExpectNear(At(table, "prpMassVapourFraction"), kVF, "vapour fraction");
    ExpectNear(At(table, "prpMassEnthalpy"), {50, 60, -70}, "enthalpy in kJ/kg");
    ExpectNear(At(table, "LiquidPhase/prpViscosity"), {1, 2, 3}, "liquid viscosity in mPa s");
    // The factor of 1000 applies to both phases, so 11 becomes 11000.
    ExpectNear(At(table, "VapourPhase/prpViscosity"), {11000, 12000, 13000}, "vapour viscosity in mPa s");
    ExpectNear(At(table, "LiquidPhase/prpMassDensity"), {21, 22, 23}, "liquid density");
    ExpectNear(At(table, "VapourPhase/prpMassDensity"), {31, 32, 33}, "vapour density");
    ExpectNear(At(table, "LiquidPhase/prpThermalConductivity"), {41, 42, 43}, "liquid conductivity");
    ExpectNear(At(table, "VapourPhase/prpThermalConductivity"), {51, 52, 53}, "vapour conductivity");
    ExpectNear(At(table, "VapourPhase/prpPhaseMassFeedFraction"), {0, 0.25, 1}, "vapour share");
    // The liquid share is one minus the vapour fraction: 1 - 0.25 = 0.75 at the second point.
    ExpectNear(At(table, "LiquidPhase/prpPhaseMassFeedFraction"), {1, 0.75, 0}, "liquid share");
}

TEST_F(PropertyTableBuilderTest, TablesOfTwoSidesFollowEachOther) {
    Access::SetPropertyTableCTvalue(w, &value, "H", kT.data(), kVF.data(), kH.data(), kP.data(), 3);
    Access::SetPropertyTableCTvalue(w, &value, "C", kT.data(), kVF.data(), kH.data(), kP.data(), 3);
    EXPECT_EQ(ChildNames(&value), (std::vector<std::string>{"H", "C"}));
}

TEST_F(PropertyTableBuilderTest, NoPointsLeaveEveryNodeEmpty) {
    // A negative count must act like zero, although the arrays do hold three points.
    for (int n : {0, -4}) {
        Access::SetPropertyTableCTvalue(w, &value, "S1", kT.data(), kVF.data(), kH.data(), kP.data(), n);
        // Both passes add a table named S1 to the same value, so the newest is taken by position,
        // not by name.
        const CTValue* table = value.GetSubvalueByIndex(value.GetSubvalueCount() - 1);
        EXPECT_EQ(ChildNames(table).size(), 5u) << n;
        EXPECT_TRUE(At(table, "prpTemperature").empty()) << n;
        EXPECT_TRUE(At(table, "VapourPhase/prpViscosity").empty()) << n;
        EXPECT_TRUE(At(table, "LiquidPhase/prpTemperature").empty()) << n;
    }
}

TEST_F(PropertyTableBuilderTest, ZeroTemperatureChangeTableHasTwoPointsAndRepeatsTheFirstPhaseState) {
    // Evaporating water spread over 0.05 K; enthalpies already in kJ/kg.
    const Numbers t = {373.15, 373.2};
    const Numbers vf = {0.2, 0.9};
    const Numbers h = {50000, 52000};
    Numbers p(12);
    for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<double>(i);
    // The last argument is the length of a phase block, not the number of points written.
    Access::SetPropTableforZeroDT(w, &value, "W1", t.data(), vf.data(), h.data(), p.data(), 2);

    const CTValue* table = value.GetSubvalueByName("W1");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(ChildNames(table).size(), 5u);
    ExpectNear(At(table, "prpTemperature"), {100, 100.05}, "temperature");
    ExpectNear(At(table, "prpMassVapourFraction"), {0.2, 0.9}, "vapour fraction");
    ExpectNear(At(table, "prpMassEnthalpy"), {50000, 52000}, "enthalpy not divided");
    // Block length 2: elements 0, 2, 4, 6, 8 and 10, each twice.
    ExpectNear(At(table, "LiquidPhase/prpViscosity"), {0, 0}, "liquid viscosity");
    // Block 1 starts at element 1 * 2 = 2, and 2 Pa s is 2000 mPa s.
    ExpectNear(At(table, "VapourPhase/prpViscosity"), {2000, 2000}, "vapour viscosity");
    ExpectNear(At(table, "LiquidPhase/prpMassDensity"), {4, 4}, "liquid density");
    ExpectNear(At(table, "VapourPhase/prpMassDensity"), {6, 6}, "vapour density");
    ExpectNear(At(table, "LiquidPhase/prpThermalConductivity"), {8, 8}, "liquid conductivity");
    ExpectNear(At(table, "VapourPhase/prpThermalConductivity"), {10, 10}, "vapour conductivity");
    // Both shares come from the first vapour fraction, 0.2 and 1 - 0.2 = 0.8, while the table's
    // own fraction node keeps 0.2 and 0.9.
    ExpectNear(At(table, "VapourPhase/prpPhaseMassFeedFraction"), {0.2, 0.2}, "vapour share");
    ExpectNear(At(table, "LiquidPhase/prpPhaseMassFeedFraction"), {0.8, 0.8}, "liquid share");
    // The phase temperatures stay at the first point too; 100.05 appears only in the table's own
    // temperature node.
    ExpectNear(At(table, "VapourPhase/prpTemperature"), {100, 100}, "vapour temperature");
    ExpectNear(At(table, "LiquidPhase/prpTemperature"), {100, 100}, "liquid temperature");
}

TEST_F(PropertyTableBuilderTest, ZeroTemperatureChangeTableReadsOnlyTheBlockStarts) {
    // A block length of 10 (the component's point count) with a phase array of 60 values.
    Numbers p(60, -1);
    // Every element other than a block start keeps -1, so a read from a wrong offset shows up in
    // the result.
    for (int k = 0; k < 6; ++k) p[k * 10] = k + 1;
    // These hold two values despite the block length of 10, so the builder must not use that
    // length to walk them.
    const Numbers t = {400, 400.05}, vf = {0, 1}, h = {1, 2};
    Access::SetPropTableforZeroDT(w, &value, "S", t.data(), vf.data(), h.data(), p.data(), 10);
    const CTValue* table = value.GetSubvalueByName("S");
    ExpectNear(At(table, "LiquidPhase/prpViscosity"), {1000, 1000}, "liquid viscosity");
    ExpectNear(At(table, "VapourPhase/prpThermalConductivity"), {6, 6}, "vapour conductivity");
    ExpectNear(At(table, "prpTemperature"), {126.85, 126.9}, "temperature");
}

TEST_F(PropertyTableBuilderTest, ZeroTemperatureChangeTableWithoutPhaseDataIsEmpty) {
    // The phase array has no element to read, so a zero length has to stop the builder before the
    // first block; the named table is still expected, with empty nodes even though two
    // temperatures are given.
    const Numbers t = {400, 400.05}, vf = {0, 1}, h = {1, 2}, p = {};
    Access::SetPropTableforZeroDT(w, &value, "S", t.data(), vf.data(), h.data(), p.data(), 0);
    const CTValue* table = value.GetSubvalueByName("S");
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(At(table, "prpTemperature").empty());
    EXPECT_TRUE(At(table, "LiquidPhase/prpViscosity").empty());
}

}  // namespace
