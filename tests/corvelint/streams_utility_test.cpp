// Utility streams: the derived values stored as a walk starts, the film-coefficient estimate,
// and the answers with the host's units.
#include <cmath>

#include "tests/corvelint/streams_fixture.h"

namespace {

using Utility = FakeStreamData::Utility;
constexpr double kNA = -32767.0;

// Film coefficients worked out by hand (exact arithmetic, rounded to 17 digits) for the four
// transport-property sets of the cases below; see FilmCoefficientEstimate for the steps.
constexpr double kSteamShellSide = 0.18041349928151454;     // v 0.012, r 0.6, k 0.025, c 2080
constexpr double kWaterTubeSide = 3.4162417039782780;       // v 1, r 1000, k 0.6, c 4
constexpr double kWaterShellSide = 2.5176069215721533;      // v 1, r 1000, k 0.6, c 0.84
constexpr double kWaterTubeSideLowCp = 2.0305874060221408;  // v 1, r 1000, k 0.6, c 0.84

Utility Make(const char* mode, double in, double out, double inState, double outState, double dh,
             double dtmin) {
    Utility u;
    u.name = "U";
    u.mode = mode;
    u.inlet = in, u.outlet = out, u.inletState = inState, u.outletState = outState;
    u.enthalpyChange = dh, u.approach = dtmin, u.cost = 0.002;
    return u;
}
Utility WithFilm(Utility u, double coefficient, double viscosity, double density, double conductivity) {
    u.coefficient = coefficient, u.viscosity = viscosity, u.density = density, u.conductivity = conductivity;
    return u;
}

struct UtilityCase {
    const char* label;
    Utility given;
    // Inlet, outlet, cost, heat capacity, approach, viscosity, density, conductivity, coefficient, IsHTCCalc.
    std::vector<double> stored;
};

class UtilityStoreTest : public StreamsTest, public ::testing::WithParamInterface<int> {};

const std::vector<UtilityCase>& UtilityCases() {
    static const std::vector<UtilityCase> cases = {
        {"equal ends, inlet state above: outlet one below",
         WithFilm(Make("HTC-SPECIFY", 400, 400, 1, 0, 840, 10), 500, 1e-3, 1000, 0.6),
         {400, 399, 0.002, 0.84, 10, kNA, kNA, kNA, 0.5, 0}},
        {"equal ends, outlet state above: inlet one below",
         WithFilm(Make("HTC-SPECIFY", 400, 400, 0, 1, 840, -5), 1e34, 1e-3, 1000, 0.6),
         {399, 400, 0.002, 0.84, 10, kNA, kNA, kNA, kNA, 0}},
        {"equal ends and states: inlet a tenth below",
         WithFilm(Make("HTC-SPECIFY", 400, 400, 0.5, 0.5, 840, 1500), -1, 0, 0, 0),
         {399.9, 400, 0.002, 840 / (400 - 399.9) / 1000, 10, kNA, kNA, kNA, kNA, 0}},
        {"heating: heat capacity per 1000, approach 1000 kept",
         Make("STEAM-TABLE", 300, 320, 0, 0, 840, 1000),
         {300, 320, 0.002, 0.042, 1000, kNA, kNA, kNA, kNA, 0}},
        {"negative quotient kept undivided",
         Make("", 320, 300, 0, 0, -840, 20),
         {320, 300, 0.002, -42, 20, kNA, kNA, kNA, kNA, 0}},
        {"zero inlet temperature: no heat capacity",
         Make("HTC-SPECIFY", 0, 300, 0, 0, 840, 20),
         {0, 300, 0.002, kNA, 20, kNA, kNA, kNA, 0, 0}},
        {"estimated, zero conductivity",
         WithFilm(Make("PRO-SPECIFY", 433.15, 432.15, 1, 0, 2.08e6, 10), 0, 1.2e-5, 0.6, 0),
         {433.15, 432.15, 0.002, 2.08e6 / (433.15 - 432.15) / 1000, 10, 0.012, 0.6, 0, kNA, 1}},
        {"estimated, cooling: shell-side correlation",
         WithFilm(Make("PRO-SPECIFY", 433.15, 432.15, 1, 0, 2.08e6, 10), 0, 1.2e-5, 0.6, 0.025),
         {433.15, 432.15, 0.002, 2.08e6 / (433.15 - 432.15) / 1000, 10, 0.012, 0.6, 0.025, kSteamShellSide,
          1}},
        {"estimated, heating: tube-side correlation",
         WithFilm(Make("PRO-SPECIFY", 300, 350, 0, 0, 2e5, 10), 0, 1e-3, 1000, 0.6),
         {300, 350, 0.002, 4, 10, 1, 1000, 0.6, kWaterTubeSide, 1}},
        {"equal ends, inlet state above: cooling",
         WithFilm(Make("PRO-SPECIFY", 400, 400, 1, 0, 840, 10), 0, 1e-3, 1000, 0.6),
         {400, 399, 0.002, 0.84, 10, 1, 1000, 0.6, kWaterShellSide, 1}},
        {"equal ends, outlet state above: heating",
         WithFilm(Make("PRO-SPECIFY", 400, 400, 0, 1, 840, 10), 0, 1e-3, 1000, 0.6),
         {399, 400, 0.002, 0.84, 10, 1, 1000, 0.6, kWaterTubeSideLowCp, 1}},
        {"estimated, negative heat capacity: no estimate",
         WithFilm(Make("PRO-SPECIFY", 320, 300, 0, 0, -840, 10), 0, 1e-3, 1000, 0.6),
         {320, 300, 0.002, -42, 10, 1, 1000, 0.6, kNA, 1}},
        {"estimated, missing density",
         WithFilm(Make("PRO-SPECIFY", 300, 350, 0, 0, 2e5, 10), 0, 1e-3, 1e34, 0.6),
         {300, 350, 0.002, 4, 10, kNA, kNA, kNA, kNA, 0}},
        {"mode compared case-sensitively",
         WithFilm(Make("pro-specify", 300, 350, 0, 0, 2e5, 10), 0, 1e-3, 1000, 0.6),
         {300, 350, 0.002, 4, 10, kNA, kNA, kNA, kNA, 0}},
    };
    return cases;
}

TEST_P(UtilityStoreTest, StoresTheTenValuesInOrder) {
    const UtilityCase& c = UtilityCases()[GetParam()];
    SCOPED_TRACE(c.label);
    fake->utilities = {c.given};
    PopulateUtilities();

    EXPECT_EQ(Names(w->lstUtilityStreams), std::vector<std::string>{"U"});
    EXPECT_EQ(TextIn(w->dictStreamTypes, "U"), "UTILITYSTREAM");
    EXPECT_EQ(TextIn(w->dictParents, "U"), "<none>");
    const auto stored = Stored("U");
    const char* names[] = {"InletTemperature", "OutletTemperature",   "CostIndex",
                           "MassHeatCapacity", "DeltaTmin",           "Viscosity",
                           "MassDensity",      "ThermalConductivity", "HeatTransferCoefficient",
                           "IsHTCCalc"};
    ASSERT_EQ(stored.size(), 10u);
    for (size_t k = 0; k < 10; ++k) {
        EXPECT_EQ(stored[k].first, names[k]);
        EXPECT_NEAR(stored[k].second, c.stored[k], 1e-12 * std::max(1.0, std::fabs(c.stored[k]))) << names[k];
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UtilityStoreTest,
                         ::testing::Range(0, static_cast<int>(UtilityCases().size())));

TEST_F(StreamsTest, EveryUtilityStreamIsReadWithAFreshMode) {
    fake->utilities = {Make("HTC-SPECIFY", 300, 320, 0, 0, 840, 10), Make("OTHER", 300, 320, 0, 0, 840, 10)};
    fake->utilities[1].name = "CW";
    PopulateUtilities();
    EXPECT_EQ(Names(w->lstUtilityStreams), (std::vector<std::string>{"U", "CW"}));
    EXPECT_EQ(TextIn(w->dictStreamTypes, "CW"), "UTILITYSTREAM");
    ASSERT_EQ(fake->calls.size(), 4u);
    EXPECT_EQ(fake->calls[0].dispid, extraction::kDispUtilityName);
    EXPECT_EQ(fake->calls[1].dispid, extraction::kDispUtilityData);
    EXPECT_EQ(fake->calls[3].text, "CW");
    // The fixture's fake reports a mode slot that was not empty before a call.
}

TEST_F(StreamsTest, FilmCoefficientEstimate) {
    // By hand, with m = v / 1000, Re = r x 0.0254 / m, Pr = c x 1000 x m / k and k/L = k / 0.0254:
    // cooling (shell side) 0.36e-3 x Re^0.55 x k/L x Pr^(1/3), heating (tube side) 0.023e-3 x
    // Re^0.8 x k/L x Pr^(1/3). `byHand` is that value in exact arithmetic; `exact` is the double
    // that the fixed order of operations gives (with the shell-side factor the double 0.36 x 0.001
    // yields, one unit in the last place below the double nearest 0.00036), within a few units in
    // the last place of `byHand`.
    struct Case {
        const char* what;
        double v, r, k, c;
        bool cooling;
        double byHand, exact;
    } cases[] = {
        // Water: Re 25400, Pr 6.96667, k/L 23.6220.
        {"water, shell side", 1.0, 1000, 0.6, 4.18, true, 4.2982029952293610, 4.298202995229363},
        {"water, tube side", 1.0, 1000, 0.6, 4.18, false, 3.4667353334050832, 3.4667353334050848},
        // Low-pressure steam: Re 1270, Pr 0.9984, k/L 0.984252.
        {"steam, shell side", 0.012, 0.6, 0.025, 2.08, true, 0.018041349928151454, 0.018041349928151457},
        {"steam, tube side", 0.012, 0.6, 0.025, 2.08, false, 0.0068809007813526109, 0.006880900781352612},
        // A heavy oil: Re 5835.14, Pr 65.4615, k/L 5.11811.
        {"oil, shell side", 3.7, 850, 0.13, 2.3, true, 0.87512255527868775, 0.8751225552786881},
        {"oil, tube side", 3.7, 850, 0.13, 2.3, false, 0.48866017056600384, 0.48866017056600414},
    };
    for (const Case& c : cases) {
        const double got = Access::CalculateHTCfromProps(*w, c.v, c.r, c.k, c.c, c.cooling);
        EXPECT_NEAR(got, c.byHand, 1e-15 * c.byHand) << c.what;
        EXPECT_EQ(got, c.exact) << c.what;
    }
}

TEST_F(StreamsTest, FilmCoefficientEstimateNeedsPositiveProperties) {
    struct Props {
        double v, r, k;
    };
    for (const Props& p : {Props{0, 1000, 0.6}, Props{1, -1, 0.6}, Props{1, 1000, 0}, Props{NAN, 1000, 0.6}})
        for (bool cooling : {true, false})
            EXPECT_EQ(Access::CalculateHTCfromProps(*w, p.v, p.r, p.k, 4.18, cooling), -32767.0);
    // The heat capacity is not tested: none gives a zero coefficient.
    EXPECT_EQ(Access::CalculateHTCfromProps(*w, 1, 1000, 0.6, 0, true), 0.0);
}

TEST_F(StreamsTest, UtilityAttributesAreConvertedForTheHost) {
    Store("U", "InletTemperature", 373.15);
    Store("U", "OutletTemperature", 363.15);
    Store("U", "CostIndex", 0.002);
    Store("U", "DeltaTmin", 10);
    Store("U", "HeatTransferCoefficient", 0.5);
    Store("U", "IsHTCCalc", 1);
    Store("U", "Viscosity", kNA);
    struct Case {
        const char* attribute;
        short status;
        double number;
    };
    for (const Case& c :
         {Case{"InletTemperature", 1, 100}, Case{"OutletTemperature", 1, 90}, Case{"CostIndex", 1, 2},
          Case{"DeltaTmin", 1, 10}, Case{"HeatTransferCoefficient", 1, 0.5}, Case{"IsHTCCalc", 1, 1},
          Case{"Viscosity", 1, kNA}, Case{"MassDensity", 0, 0}, Case{"Duty", 0, 0}}) {
        CTValue v;
        EXPECT_EQ(Access::GetUtilityStreamAttribute(*w, "U", c.attribute, &v), c.status) << c.attribute;
        EXPECT_NEAR(v.GetAsDouble(), c.number, 1e-9) << c.attribute;
    }
    CTValue sub, brisca, none;
    EXPECT_EQ(Access::GetUtilityStreamAttribute(*w, "U", "MySubFlowsheet", &sub), 1);
    EXPECT_EQ(sub.GetAsString(), "Case (Main)");
    EXPECT_EQ(Access::GetUtilityStreamAttribute(*w, "U", "BriscaName", &brisca), 1);
    EXPECT_EQ(brisca.GetAsString(), "U");
    EXPECT_EQ(Access::GetUtilityStreamAttribute(*w, "U", nullptr, &none), 0);
    EXPECT_EQ(Access::GetUtilityStreamAttribute(*w, "NOSUCH", "CostIndex", &none), 0);
    EXPECT_FALSE(none.HasValue());
}

TEST_F(StreamsTest, UnusableUtilityTemperatureThrowsOne) {
    for (double t : {9e34, 1e35, 0.0, -5.0}) {
        CorvelWrapper own;
        Access::SetObjectProperty(own, "U", &t, "InletTemperature", 0);
        CTValue v;
        try {
            Access::GetUtilityStreamAttribute(own, "U", "InletTemperature", &v);
            ADD_FAILURE() << t << " did not throw";
        } catch (int e) {
            EXPECT_EQ(e, 1);
        }
        EXPECT_FALSE(v.HasValue()) << t;
    }
}

}  // namespace
