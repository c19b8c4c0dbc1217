// End-to-end: the example plant's property tables through corvelimport case, in the JSON view
// (the host's tree) and in the table view (a grid per side).
#include <cmath>

#include "clifixture.h"

namespace {
using namespace clitest;

// The numbers below a side's node ("prpTemperature", or "LiquidPhase/prpViscosity").
std::vector<double> Numbers(const json& side, const std::string& path) {
    const json* node = &side;
    size_t from = 0;
    while (node) {
        const size_t slash = path.find('/', from);
        const std::string name = path.substr(from, slash == std::string::npos ? slash : slash - from);
        const json* next = nullptr;
        for (const json& sub : (*node)["subvalues"])
            if (sub.value("name", "") == name) next = &sub;
        node = next;
        if (slash == std::string::npos) break;
        from = slash + 1;
    }
    std::vector<double> out;
    if (node)
        for (const json& v : (*node)["subvalues"]) out.push_back(v["value"].get<double>());
    return out;
}

// An item's numeric variable; NaN when the item or the value is missing.
double Number(const json* item, const char* name) {
    if (!item || !(*item)["variables"].contains(name)) return std::nan("");
    const json& v = (*item)["variables"][name];
    return v.contains("value") && v["value"].is_number() ? v["value"].get<double>() : std::nan("");
}

std::vector<std::string> SideNames(const json& item) {
    std::vector<std::string> out;
    if (!item["variables"].contains("PropertyTable")) return out;
    const json& table = item["variables"]["PropertyTable"];
    if (table.contains("subvalues"))
        for (const json& side : table["subvalues"]) out.push_back(side["name"]);
    return out;
}

TEST_F(CliTest, ExampleUnitsCarryTheirTables) {
    Result r = Corvelimport("case " + Example("case.json") + " --json");
    ASSERT_EQ(r.status, 0) << r.err;
    const json doc = json::parse(r.out);
    const std::pair<const char*, std::vector<std::string>> sides[] = {
        {"E-100", {"S1", "S4"}},
        {"H-100", {"S2"}},
        {"R-100", {"S3"}},
        {"E-101", {"S5"}},
        {"F-100", {"F-100_Feed"}},
        {"C-100", {"S7"}},
        {"HIER.E-201", {"S8@HIER"}},
        {"Condenser@HIER.T-200", {"To Condenser@HIER.T-200"}},
        {"Reboiler@HIER.T-200", {"To Reboiler@HIER.T-200"}},
        {"PA1@HIER.T-200", {"PA1_Draw@HIER.T-200"}},
        {"Condenser(COL1)@T-300", {"To Condenser(COL1)@T-300"}},
        {"Decanter from Stage 2(COL1)@T-300", {"Decanter from Stage 2_Draw(COL1)@T-300"}},
        {"Reboiler(COL2)@T-300", {"To Reboiler(COL2)@T-300"}},
    };
    for (const auto& [unit, names] : sides) {
        const json* item = FindItem(doc, unit);
        ASSERT_NE(item, nullptr) << unit;
        EXPECT_EQ(SideNames(*item), names) << unit;
    }

    // E-100's tube side is made between S1 (25 C, -450 kJ/kg) and S2 (120 C, -260 kJ/kg) in
    // the example's 6 points; its shell side is the curve the case gives point by point.
    const json& e100 = (*FindItem(doc, "E-100"))["variables"]["PropertyTable"]["subvalues"];
    const json& tube = e100[0];
    EXPECT_EQ(Numbers(tube, "prpTemperature"), (std::vector<double>{25, 44, 63, 82, 101, 120}));
    EXPECT_EQ(Numbers(tube, "prpMassEnthalpy"), (std::vector<double>{-450, -412, -374, -336, -298, -260}));
    const std::vector<double> viscosity = Numbers(tube, "LiquidPhase/prpViscosity");
    ASSERT_EQ(viscosity.size(), 6u);
    EXPECT_NEAR(viscosity.front(), 0.55, 1e-12);
    EXPECT_NEAR(viscosity.back(), 0.3, 1e-12);
    EXPECT_EQ(Numbers(tube, "LiquidPhase/prpPhaseMassFeedFraction"), std::vector<double>(6, 1.0));
    const json& shell = e100[1];
    const std::vector<double> shellVf = Numbers(shell, "prpMassVapourFraction");
    ASSERT_EQ(shellVf.size(), 6u);
    EXPECT_EQ(shellVf[3], 0.02);
    EXPECT_NEAR(Numbers(shell, "VapourPhase/prpViscosity").back(), 0.012, 1e-12);

    // The column's condenser has its curve in the case; its kettle reboiler has none and gets
    // the straight line from its product S8@HIER (140 C, -300 kJ/kg, 8 kg/s) and the stage duty
    // of 4600 kW: the feed at 139.5 C and -300 - 4600 / 8 = -875 kJ/kg.
    const json& condenser =
        (*FindItem(doc, "Condenser@HIER.T-200"))["variables"]["PropertyTable"]["subvalues"][0];
    EXPECT_EQ(Numbers(condenser, "prpMassVapourFraction"), (std::vector<double>{0, 0.5, 1}));
    const json& reboiler =
        (*FindItem(doc, "Reboiler@HIER.T-200"))["variables"]["PropertyTable"]["subvalues"][0];
    const std::vector<double> t = Numbers(reboiler, "prpTemperature"),
                              h = Numbers(reboiler, "prpMassEnthalpy");
    ASSERT_EQ(t.size(), 10u);
    EXPECT_NEAR(t.front(), 140, 1e-9);
    EXPECT_NEAR(t.back(), 139.5, 1e-9);
    EXPECT_NEAR(h.front(), -300, 1e-9);
    EXPECT_NEAR(h.back(), -875, 1e-9);
}

// A user checks a table by hand against its unit: the side's mass flow times the enthalpy
// change along it is the duty. The flash is left out: its one table runs from the mixed feed
// to its first outlet only.
TEST_F(CliTest, ExampleTablesBalanceWithTheirDuties) {
    Result r = Corvelimport("case " + Example("case.json") + " --json");
    ASSERT_EQ(r.status, 0) << r.err;
    const json doc = json::parse(r.out);
    size_t checked = 0;
    for (const json& item : doc["items"]) {
        const double duty = std::fabs(Number(&item, "Duty"));
        if (SideNames(item).empty() || std::isnan(duty) || item["name"] == "F-100") continue;
        for (const json& side : item["variables"]["PropertyTable"]["subvalues"]) {
            SCOPED_TRACE(item["name"].get<std::string>() + " / " + side["name"].get<std::string>());
            const json* stream = FindItem(doc, side["name"]);
            ASSERT_NE(stream, nullptr);
            const std::vector<double> h = Numbers(side, "prpMassEnthalpy");
            ASSERT_GE(h.size(), 2u);
            EXPECT_NEAR(Number(stream, "MassFlow") * std::fabs(h.back() - h.front()), duty, 1e-6);
            ++checked;
        }
    }
    EXPECT_EQ(checked, 13u);

    // The column blocks' streams carry the states of their own ends of the curve: a cooled
    // block's draw is its hot end, and a pump-around's heat flows differ by its duty.
    const auto value = [&](const char* stream, const char* name) {
        return Number(FindItem(doc, stream), name);
    };
    EXPECT_EQ(value("Decanter from Stage 2_Draw(COL1)@T-300", "Temperature"), 49);
    EXPECT_EQ(value("Decanter from Stage 2_Return(COL1)@T-300", "Temperature"), 42);
    EXPECT_NEAR(value("PA1_Return@HIER.T-200", "HeatFlow") - value("PA1_Draw@HIER.T-200", "HeatFlow"), -1200,
                1e-9);
    EXPECT_EQ(value("To Condenser@HIER.T-200", "HeatFlow"), -180 * 15.5);  // the vapour's end
}

TEST_F(CliTest, TableViewShowsAGridPerSide) {
    Result r = Corvelimport("case " + Example("case.json"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("    PropertyTable\n      S1 (6 points)\n"), std::string::npos) << r.out;
    EXPECT_NE(
        r.out.find(
            "T C   vap frac    H kJ/kg  liq mPa s  liq kg/m3  liq W/m/K  vap mPa s  vap kg/m3  vap W/m/K"),
        std::string::npos);
    EXPECT_NE(
        r.out.find("\n               25          0       -450       0.55        862      0.131          0"),
        std::string::npos);
    EXPECT_EQ(r.out.find("prpTemperature=["), std::string::npos);  // no nested one-line vectors
}

TEST_F(CliTest, WorkbookTablesShowTheColumnsTheyHave) {
    Result r = Corvelimport("workbook " + Example("network.xlsx"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(" (2 points)\n              T C    H kJ/kg\n"), std::string::npos) << r.out;
}

}  // namespace
