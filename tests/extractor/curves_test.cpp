// The component's curve queries: the end states of a side (57), the curve of a unit's side (56)
// made between its streams' known states or given point by point, the curve of a column's side
// (58), and the case file's "curves" and "curvePoints".
#include <cmath>

#include "extractortest.h"
#include "platform/automation/inproc.h"

namespace {

using extrabridge::kMissingValue;
using Numbers = std::vector<double>;

// A heater H-1 (S1 at 300 K, liquid, to S2 at 350 K, vapour), a boiler B-1 of pure water at
// 373.15 K, a mixing unit M-1 fed by A (1 kg/s) and B (3 kg/s), a stream G1 with a curve given
// point by point and a column C-1 with curves for its condenser (any stage) and reboiler.
const char* kCase = R"({"format": 1, "components": ["Water", "Toluene"],
  "streams": [
    {"name": "S1", "class": "MATERIALSTREAM", "temperature": 300, "pressure": 200000, "vapourFraction": 0,
     "massFlow": 2, "massEnthalpy": 100000, "composition": [0, 1], "to": "H-1",
     "liquid": {"viscosity": 0.001, "density": 990, "thermalConductivity": 0.6}},
    {"name": "S2", "class": "MATERIALSTREAM", "temperature": 350, "pressure": 190000, "vapourFraction": 1,
     "massFlow": 2, "massEnthalpy": 300000, "composition": [0, 1], "from": "H-1",
     "liquid": {"viscosity": 0.0005, "density": 900}, "vapour": {"viscosity": 1e-5, "density": 3}},
    {"name": "W1", "class": "MATERIALSTREAM", "temperature": 373.15, "pressure": 101325, "vapourFraction": 0,
     "massFlow": 1, "massEnthalpy": 419000, "composition": [1, 0], "to": "B-1"},
    {"name": "W2", "class": "MATERIALSTREAM", "temperature": 373.15, "pressure": 101325, "vapourFraction": 1,
     "massFlow": 1, "massEnthalpy": 2676000, "composition": [1, 0], "from": "B-1"},
    {"name": "A", "class": "MATERIALSTREAM", "temperature": 300, "vapourFraction": 0, "massFlow": 1,
     "massEnthalpy": 100000, "to": "M-1"},
    {"name": "B", "class": "MATERIALSTREAM", "temperature": 340, "vapourFraction": 0.2, "massFlow": 3,
     "massEnthalpy": 200000, "to": "M-1"},
    {"name": "MO", "class": "MATERIALSTREAM", "temperature": 360, "vapourFraction": 1, "massFlow": 4,
     "massEnthalpy": 300000, "from": "M-1"},
    {"name": "G1", "class": "MATERIALSTREAM", "temperature": 400},
    {"name": "LONE", "class": "MATERIALSTREAM", "temperature": 400, "vapourFraction": 0, "massEnthalpy": 1}
  ],
  "units": [
    {"name": "H-1", "type": "HEATER", "inlets": ["S1"], "outlets": ["S2"]},
    {"name": "B-1", "type": "HEATER", "inlets": ["W1"], "outlets": ["W2"], "productOf": {"W1": "W2"}},
    {"name": "M-1", "type": "FLASNONADIABATIC", "inlets": ["A", "B"], "outlets": ["MO"]},
    {"name": "C-1", "type": "DISTILL"}
  ],
  "curves": [
    {"stream": "G1", "points": [
      {"temperature": 400, "vapourFraction": 0, "massEnthalpy": 1000, "liquid": {"viscosity": 0.002}},
      {"temperature": 410, "vapourFraction": 0.5, "massEnthalpy": 2000},
      {"temperature": 420, "vapourFraction": 1, "massEnthalpy": 3000, "vapour": {"thermalConductivity": 0.03}}]},
    {"column": "C-1", "phase": "V", "massFlow": 5, "points": [
      {"temperature": 350, "vapourFraction": 0, "massEnthalpy": 10},
      {"temperature": 360, "vapourFraction": 1, "massEnthalpy": 20}]},
    {"column": "C-1", "phase": "L", "stage": 12, "massFlow": 7, "points": [
      {"temperature": 450, "vapourFraction": 0, "massEnthalpy": 30},
      {"temperature": 455, "vapourFraction": 0.3, "massEnthalpy": 40},
      {"temperature": 460, "vapourFraction": 0.6, "massEnthalpy": 50}]}
  ]})";

// What a curve query handed out, copied from the component's arrays.
struct Curve {
    int32_t status = -1;
    int32_t n = 0;
    double massFlow = 0;
    // p holds six blocks of n values one after another, so its length is 6 * n, while the other
    // three hold n each.
    Numbers t, vf, h, p;
    bool addressed = false;  // the temperature slot received an address
};

// c.n must already hold the count the query returned, because it sets the length of each copy. An
// empty temperature slot means that no curve was made, and the lists then stay empty. With an
// address there, the other three slots are taken as filled too.
void Copy(Curve& c, double tSlot, double vfSlot, double hSlot, double pSlot) {
    const double* t = GetDoubleArrayFromR8Slot(tSlot);
    c.addressed = t != nullptr;
    if (!t) return;
    const double* vf = GetDoubleArrayFromR8Slot(vfSlot);
    const double* h = GetDoubleArrayFromR8Slot(hSlot);
    const double* p = GetDoubleArrayFromR8Slot(pSlot);
    c.t.assign(t, t + c.n);
    c.vf.assign(vf, vf + c.n);
    c.h.assign(h, h + c.n);
    c.p.assign(p, p + 6 * c.n);
}

// The tolerance is relative for large values and absolute near zero: about 3e-4 for an enthalpy of
// 300000, 1e-9 for an expected 0. A wrong size ends this helper before an index can run past the
// shorter list, but the calling test goes on.
void ExpectNear(const Numbers& got, const Numbers& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-9 * (1 + std::fabs(want[i]))) << what << i;
}

// Block k (liquid viscosity, vapour viscosity, liquid density, vapour density, liquid
// conductivity, vapour conductivity) of a curve's phase properties.
Numbers Block(const Curve& c, int k) {
    // With n = 5, block 4 runs from p[20] up to but not including p[25]. The curve must have been
    // answered, as p is empty otherwise.
    return Numbers(c.p.begin() + k * c.n, c.p.begin() + (k + 1) * c.n);
}

class CurveQueriesTest : public ComponentTest {
  protected:
    void SetUp() override {
        ComponentTest::SetUp();
        ASSERT_TRUE(Extract(WriteCase(kCase))) << (messages.empty() ? "" : messages[0].text);
    }

    // n goes in as the wanted number of points and comes back as the number delivered, so Copy has
    // to run after the call. The slots start at 0, which Copy sees as no address if the query
    // writes nothing.
    Curve Side(const char* stream, double lower, double higher, int32_t n = 10) {
        Curve c;
        c.n = n;
        double tSlot = 0, unused = 0, vfSlot = 0, hSlot = 0, pSlot = 0;
        int32_t unusedI4 = 0;
        c.status = data->InvokeMethod<int32_t>(extraction::kDispSideCurve, stream, lower, higher, 1e5, 1e5,
                                               false, 0.0, false, 1.0, &c.n, &tSlot, &unused, &vfSlot, &hSlot,
                                               &unusedI4, &pSlot);
        Copy(c, tSlot, vfSlot, hSlot, pSlot);
        return c;
    }

    // Works like Side, but the column, phase, pump-around and stage select the curve, and the mass
    // flow is a further output that keeps its 0 when nothing is found. The range of 350 to 360 is
    // fixed because the curves asked for are given in the case.
    Curve Column(const char* column, int32_t stage, const char* phase, const char* pumpAround) {
        Curve c;
        c.n = 10;
        double tSlot = 0, unused = 0, vfSlot = 0, hSlot = 0, pSlot = 0;
        int32_t unusedI4 = 0;
        c.status = data->InvokeMethod<int32_t>(extraction::kDispColumnCurve, column, int32_t{1}, stage, phase,
                                               int32_t{-1}, pumpAround, 350.0, 360.0, 1e5, 1e5, false, 0.0,
                                               false, 1.0, &c.massFlow, &c.n, &tSlot, &unused, &vfSlot,
                                               &hSlot, &unusedI4, &pSlot);
        Copy(c, tSlot, vfSlot, hSlot, pSlot);
        return c;
    }
};

TEST_F(CurveQueriesTest, StreamTemperatureIsAnsweredInKelvin) {
    EXPECT_EQ(data->InvokeMethod<double>(extraction::kDispStreamTemperature, "S2"), 350.0);
    EXPECT_EQ(data->InvokeMethod<double>(extraction::kDispStreamTemperature, "NOPE"), kMissingValue);
}

// An end is marked 3 when its vapour fraction lies between 0 and 1, and keeps 2 at exactly 0 or 1.
// The fraction 0.999 is marked as well, so it is not rounded to a single phase.
TEST_F(CurveQueriesTest, SettlingMarksOnlyTwoPhaseEndsAndKeepsTheValues) {
    struct Ends {
        double vfIn, vfOut;
        int32_t codeIn, codeOut;
    };
    for (const Ends& e : {Ends{0.0, 1.0, 2, 2}, Ends{0.4, 1.0, 3, 2}, Ends{0.0, 0.999, 2, 3}}) {
        double tIn = 300, pIn = 2e5, a = 0, vfIn = e.vfIn, tOut = 350, pOut = 1.9e5, b = 0, vfOut = e.vfOut;
        int32_t cIn = 2, cOut = 2;
        // Starting from VARIANT_FALSE makes a true answer the call's own; the unknown stream below
        // starts from VARIANT_TRUE for the same reason.
        VARIANT_BOOL answered = VARIANT_FALSE;
        EXPECT_EQ(data->InvokeMethod<int32_t>(extraction::kDispSettleEnds, "S1", &tIn, &pIn, &a, &vfIn, &cIn,
                                              &tOut, &pOut, &b, &vfOut, &cOut, true, &answered),
                  1);
        EXPECT_EQ(cIn, e.codeIn) << e.vfIn;
        EXPECT_EQ(cOut, e.codeOut) << e.vfOut;
        EXPECT_EQ(tIn, 300);
        EXPECT_EQ(pOut, 1.9e5);
        EXPECT_EQ(vfIn, e.vfIn);
        EXPECT_NE(answered, VARIANT_FALSE);
    }
    double t = 300, p = 1, a = 0, vf = 0.5;
    int32_t code = 2;
    VARIANT_BOOL answered = VARIANT_TRUE;
    // The same variables serve as both ends. A vapour fraction between 0 and 1 is marked 3 for a
    // known stream, so the code staying at 2 shows that an unknown one leaves it alone.
    EXPECT_EQ(data->InvokeMethod<int32_t>(extraction::kDispSettleEnds, "NOPE", &t, &p, &a, &vf, &code, &t, &p,
                                          &a, &vf, &code, true, &answered),
              0);
    EXPECT_EQ(code, 2);
    EXPECT_EQ(answered, VARIANT_FALSE);
}

// Five points over 50 K stand 12.5 K apart, and the enthalpy rises by 200000 / 4 = 50000 a point.
// A property that only one of the two streams gives is held at that value all along, like the
// vapour viscosity of S2. One that neither gives is 0, not kMissingValue.
TEST_F(CurveQueriesTest, HeaterCurveRunsEvenlyBetweenTheEndsAndInterpolatesItsStreams) {
    const Curve c = Side("S1", 300, 350, 5);
    ASSERT_EQ(c.status, 1);
    ASSERT_EQ(c.n, 5);
    ExpectNear(c.t, {300, 312.5, 325, 337.5, 350}, "temperature");
    ExpectNear(c.vf, {0, 0.25, 0.5, 0.75, 1}, "vapour fraction");
    ExpectNear(c.h, {100000, 150000, 200000, 250000, 300000}, "enthalpy");
    ExpectNear(Block(c, 0), {0.001, 0.000875, 0.00075, 0.000625, 0.0005}, "liquid viscosity");
    ExpectNear(Block(c, 1), Numbers(5, 1e-5), "vapour viscosity: one stream gives it");
    ExpectNear(Block(c, 2), {990, 967.5, 945, 922.5, 900}, "liquid density");
    ExpectNear(Block(c, 4), Numbers(5, 0.6), "liquid conductivity");
    ExpectNear(Block(c, 5), Numbers(5, 0.0), "vapour conductivity: no stream gives it");
}

TEST_F(CurveQueriesTest, NarrowerRangeFollowsTheStreamsLine) {
    // Asked over a narrower range than the streams span: values follow the streams' line.
    const Curve c = Side("S1", 310, 340, 4);
    ASSERT_EQ(c.status, 1);
    ExpectNear(c.t, {310, 320, 330, 340}, "temperature");
    // S1 and S2 span 300 to 350 K, so 310 K gives (310 - 300) / 50 = 0.2. The fraction does not
    // run from 0 to 1 again over the narrower range.
    ExpectNear(c.vf, {0.2, 0.4, 0.6, 0.8}, "vapour fraction");
}

// With both ends at 373.15 K there is no temperature difference to interpolate over, so the points
// are spread evenly from one stream's state to the other's: the middle enthalpy is (419000 +
// 2676000) / 2 = 1547500.
TEST_F(CurveQueriesTest, PureSubstanceChangingPhaseAtOneTemperatureRisesInEnthalpy) {
    const Curve c = Side("W1", 373.15, 373.15, 3);
    ASSERT_EQ(c.status, 1);
    ExpectNear(c.t, Numbers(3, 373.15), "temperature");
    ExpectNear(c.vf, {0, 0.5, 1}, "vapour fraction");
    ExpectNear(c.h, {419000, 1547500, 2676000}, "enthalpy");
}

// The inlets are weighted by mass flow: the temperature is (1 * 300 + 3 * 340) / 4 = 330, the
// vapour fraction (0 + 3 * 0.2) / 4 = 0.15 and the enthalpy (100000 + 3 * 200000) / 4 = 175000.
TEST_F(CurveQueriesTest, UnitWithSeveralInletsIsNamedByItsOutletAndStartsAtTheMixture) {
    // Mixture of A (1 kg/s) and B (3 kg/s): 330 K, vapour fraction 0.15, 175 kJ/kg.
    const Curve c = Side("MO", 330, 360, 4);
    ASSERT_EQ(c.status, 1);
    ExpectNear(c.t, {330, 340, 350, 360}, "temperature");
    ExpectNear(c.vf, {0.15, 0.15 + 0.85 / 3, 0.15 + 1.7 / 3, 1}, "vapour fraction");
    ExpectNear(c.h, {175000, 175000 + 125000.0 / 3, 175000 + 250000.0 / 3, 300000}, "enthalpy");
}

// The range 0 to 1 and the count 10 have no effect: the three given points come back at 400 to 420
// K and n becomes 3. A property missing at a point is 0 there and is not filled in from its
// neighbours.
TEST_F(CurveQueriesTest, GivenCurveIsServedAsWritten) {
    const Curve c = Side("G1", 0, 1, 10);
    ASSERT_EQ(c.status, 1);
    ASSERT_EQ(c.n, 3);
    ExpectNear(c.t, {400, 410, 420}, "temperature");
    ExpectNear(c.vf, {0, 0.5, 1}, "vapour fraction");
    ExpectNear(c.h, {1000, 2000, 3000}, "enthalpy");
    ExpectNear(Block(c, 0), {0.002, 0, 0}, "liquid viscosity");
    ExpectNear(Block(c, 5), {0, 0, 0.03}, "vapour conductivity");
}

// NOPE is not in the case, LONE is joined to no unit, and the side of S2's unit goes by its single
// inlet S1. The count stays at 7 and the slot empty, so a caller must look at the status before
// using n.
TEST_F(CurveQueriesTest, StreamWithoutASideMakesNoCurveAndKeepsTheCount) {
    for (const char* stream : {"NOPE", "LONE", "S2"}) {  // S2 leaves a unit with one inlet only
        const Curve c = Side(stream, 300, 350, 7);
        EXPECT_EQ(c.status, 0) << stream;
        EXPECT_EQ(c.n, 7) << stream;
        EXPECT_FALSE(c.addressed) << stream;
    }
}

// Two points are the least that hold both ends, so 1 and -5 are raised to 2, while 5000 is cut to
// kMaxCurvePoints.
TEST_F(CurveQueriesTest, PointCountIsBoundedWhenTheCaseSetsNone) {
    EXPECT_EQ(Side("S1", 300, 350, 1).n, 2);
    EXPECT_EQ(Side("S1", 300, 350, -5).n, 2);
    EXPECT_EQ(Side("S1", 300, 350, 5000).n, extrabridge::kMaxCurvePoints);
}

// The vapour curve names no stage and so answers for stage 1, while the liquid one is bound to
// stage 12. The points of the liquid curve lie at 450 to 460 K, outside the range that Column
// passes, and are served all the same.
TEST_F(CurveQueriesTest, ColumnCurvesAreFoundByColumnPhasePumpAroundAndStage) {
    Curve condenser = Column("C-1", 1, "V", "");
    ASSERT_EQ(condenser.status, 1);
    EXPECT_EQ(condenser.massFlow, 5);
    ExpectNear(condenser.h, {10, 20}, "condenser enthalpy");

    Curve reboiler = Column("C-1", 12, "L", "");
    ASSERT_EQ(reboiler.status, 1);
    EXPECT_EQ(reboiler.massFlow, 7);
    EXPECT_EQ(reboiler.n, 3);

    // Each miss differs from a stored curve in one part: the stage, the pump-around, the column. A
    // curve given without a pump-around does not answer for PA1. n and massFlow keep the values
    // they went in with.
    for (Curve none : {Column("C-1", 11, "L", ""), Column("C-1", 1, "V", "PA1"), Column("C-9", 1, "V", "")}) {
        EXPECT_EQ(none.status, 0);
        EXPECT_EQ(none.n, 10);
        EXPECT_EQ(none.massFlow, 0);
        EXPECT_FALSE(none.addressed);
    }
}

// Uses ComponentTest directly, because the set-up of CurveQueriesTest would already have loaded
// kCase without curvePoints. The case's 50 then replaces the 10 passed in.
TEST_F(ComponentTest, CaseFileSetsThePointCountOfMadeCurves) {
    std::string text = kCase;
    // The 12 is the length of the searched text, from its first quote to the comma. If the opening
    // of kCase is respelt, find returns npos and replace throws.
    text.replace(text.find("\"format\": 1,"), 12, "\"format\": 1, \"curvePoints\": 50,");
    ASSERT_TRUE(Extract(WriteCase(text)));
    int32_t n = 10;
    double tSlot = 0, unused = 0, vfSlot = 0, hSlot = 0, pSlot = 0;
    int32_t unusedI4 = 0;
    EXPECT_EQ(
        data->InvokeMethod<int32_t>(extraction::kDispSideCurve, "S1", 300.0, 350.0, 1e5, 1e5, false, 0.0,
                                    false, 1.0, &n, &tSlot, &unused, &vfSlot, &hSlot, &unusedI4, &pSlot),
        1);
    EXPECT_EQ(n, 50);
    // The last point must be exactly the higher end, with no rounding left over from the steps.
    EXPECT_EQ(GetDoubleArrayFromR8Slot(tSlot)[49], 350.0);
}

TEST_F(ComponentTest, BadCurvesAreCaseFileErrorsWithTheirPlace) {
    // head stops after a comma inside the open case object, so each tail adds the field under test
    // and closes the object. S1 and C-1 are defined here, which leaves S9 as the unknown name.
    const std::string head =
        R"({"format": 1, "streams": [{"name": "S1", "class": "MATERIALSTREAM"}], "units": [{"name": "C-1", "type": "DISTILL"}], )";
    const std::string point = R"({"temperature": 300, "vapourFraction": 0, "massEnthalpy": 1})";
    struct Bad {
        std::string tail, place, what;
    };
    // A curve has exactly one owner. massFlow is required with a column and refused with a stream,
    // and when two curves share an owner the later entry is blamed, hence /curves/1.
    const Bad cases[] = {
        {R"("curves": [{"points": [)" + point + "]}]}", "/curves/0", "must name either a stream or a column"},
        {R"("curves": [{"stream": "S1", "column": "C-1", "points": [)" + point + "]}]}", "/curves/0",
         "must name either a stream or a column"},
        {R"("curves": [{"stream": "S9", "points": [)" + point + "]}]}", "/curves/0/stream",
         "no stream named \"S9\""},
        {R"("curves": [{"stream": "S1", "points": [)" + point + R"(]}, {"stream": "S1", "points": [)" +
             point + "]}]}",
         "/curves/1/stream", "duplicate curve for stream name \"S1\""},
        {R"("curves": [{"stream": "S1", "massFlow": 2, "points": [)" + point + "]}]}", "/curves/0/massFlow",
         "belongs to a column's curve"},
        {R"("curves": [{"column": "C-1", "phase": "V", "points": [)" + point + "]}]}", "/curves/0/massFlow",
         "missing required field"},
        {R"("curves": [{"column": "C-1", "phase": "X", "massFlow": 1, "points": [)" + point + "]}]}",
         "/curves/0/phase", "\"X\" is not V or L"},
        {R"("curves": [{"column": "C-1", "phase": "L", "massFlow": 1, "points": [)" + point +
             R"(]}, {"column": "C-1", "phase": "L", "massFlow": 1, "points": [)" + point + "]}]}",
         "/curves/1", "a second curve for the same column side"},
        {R"("curves": [{"column": "C-1", "phase": "L", "stage": 1.5, "massFlow": 1, "points": [)" + point +
             "]}]}",
         "/curves/0/stage", "must be a whole number from 0"},
        {R"("curves": [{"stream": "S1", "points": []}]})", "/curves/0/points",
         "must hold at least one point"},
        {R"("curves": [{"stream": "S1", "points": [{"temperature": 300, "vapourFraction": 0}]}]})",
         "/curves/0/points/0/massEnthalpy", "missing required field"},
        {R"("curves": [{"stream": "S1", "points": [{"temperature": 300, "vapourFraction": 0, "massEnthalpy": 1, "liquid": {"viscosty": 1}}]}]})",
         "/curves/0/points/0/liquid/viscosty", "unknown field"},
        {R"("curvePoints": 1})", "/curvePoints", "must be a whole number from 2 to 1000"},
        {R"("curvePoints": 20.5})", "/curvePoints", "must be a whole number from 2 to 1000"},
        {R"("streams2": 1})", "/streams2", "unknown field"},
    };
    for (const Bad& c : cases) {
        // Clearing first makes the count of one message speak for this row alone.
        messages.clear();
        EXPECT_FALSE(Extract(WriteCase(head + c.tail))) << c.tail;
        ASSERT_EQ(messages.size(), 1u) << c.tail;
        EXPECT_NE(messages[0].text.find(": " + c.place + ": " + c.what), std::string::npos)
            << messages[0].text;
    }
    messages.clear();
    // The bad value sits inside a stream, which head already closes, so this case is written out
    // whole.
    const std::string stream =
        R"({"format": 1, "streams": [{"name": "S1", "class": "MATERIALSTREAM", "vapour": {"density": "x"}}]})";
    EXPECT_FALSE(Extract(WriteCase(stream)));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].text.find("/streams/0/vapour/density: must be a number"), std::string::npos)
        << messages[0].text;
}

}  // namespace
