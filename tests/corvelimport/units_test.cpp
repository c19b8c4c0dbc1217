// End-to-end: the example plant's unit operations through corvelimport case: every unit with its
// class, duty, connections and energy streams, the virtual mixer with its mixed stream, a refresh
// and a flowsheet selection with units in a sub-flowsheet.
#include "clifixture.h"

namespace {
using namespace clitest;

std::vector<std::string> Texts(const json& variable) {
    std::vector<std::string> out;
    if (variable.contains("subvalues"))
        for (const json& s : variable["subvalues"]) out.push_back(s["value"].get<std::string>());
    return out;
}

TEST_F(CliTest, ExampleUnitsArriveWithClassesValuesAndGeneratedObjects) {
    Result r = Corvelimport("case " + Example("case.json") + " --json");
    ASSERT_EQ(r.status, 0) << r.err;
    json doc = json::parse(r.out);
    const std::pair<const char*, const char*> classes[] = {
        {"E-100", "htHeatExchanger"},
        {"H-100", "htHeater"},
        {"R-100", "ppReactor"},
        {"E-101", "htUtilityExchanger"},
        {"F-100", "ppFlash"},
        {"C-100", "htCooler"},
        {"M-100", "ppMixer"},
        {"D-100", "ppDecanter"},
        {"HIER.E-201", "htCooler"},
        {"F-100_Feed_Mixer", "ppMixer"},
        {"F-100_Feed", "ppMaterialStream"},
        {"R-100_heat", "ppEnergyStream"},
        {"E-101_heat", "ppEnergyStream"},
        {"F-100_heat", "ppEnergyStream"},
        {"Q-100", "ppEnergyStream"},
    };
    for (const auto& [name, cls] : classes) {
        const json* item = FindItem(doc, name);
        ASSERT_NE(item, nullptr) << name;
        EXPECT_EQ((*item)["class"], cls) << name;
    }
    for (const json& item : doc["items"]) EXPECT_NE(item["class"], "") << item["name"];
    // The energy stream the case holds itself appears once.
    int q100 = 0;
    for (const json& item : doc["items"]) q100 += item["name"] == "Q-100";
    EXPECT_EQ(q100, 1);

    const json& e100 = (*FindItem(doc, "E-100"))["variables"];
    EXPECT_DOUBLE_EQ(e100["Duty"]["value"].get<double>(), 3800.0);
    EXPECT_EQ(e100["Duty"]["units"], "kJ*s^-1");
    EXPECT_EQ(Texts(e100["Inlets"]), (std::vector<std::string>{"S1", "S4"}));
    EXPECT_EQ(e100["ShellSideFeed"]["value"], "S4");
    EXPECT_DOUBLE_EQ(e100["OverallDirtyCoeff"]["value"].get<double>(), 0.45);
    const json& h100 = (*FindItem(doc, "H-100"))["variables"];
    EXPECT_EQ(Texts(h100["Inlets"]), (std::vector<std::string>{"S2", "Q-100"}));
    const json& f100 = (*FindItem(doc, "F-100"))["variables"];
    EXPECT_EQ(Texts(f100["Inlets"]), (std::vector<std::string>{"F-100_Feed", "F-100_heat"}));
    EXPECT_EQ(f100["LiquidProduct"]["value"], "S8");
    const json& mixer = (*FindItem(doc, "F-100_Feed_Mixer"))["variables"];
    EXPECT_EQ(Texts(mixer["Inlets"]), (std::vector<std::string>{"S6", "S13"}));
    EXPECT_EQ(Texts(mixer["Outlets"]), (std::vector<std::string>{"F-100_Feed"}));
    // 20 kg/s at 60 C and 2 kg/s at 30 C, mixed along their enthalpies.
    const json& feed = (*FindItem(doc, "F-100_Feed"))["variables"];
    EXPECT_DOUBLE_EQ(feed["MassFlow"]["value"].get<double>(), 22.0);
    EXPECT_NEAR(feed["Temperature"]["value"].get<double>(), 57.2727, 1e-3);
    EXPECT_NEAR(feed["HeatFlow"]["value"].get<double>(), -9360.0, 1e-6);
    // Per kmol with the mixture's molecular weight (22 kg/s over 20/92 + 2/92.14 kmol/s).
    EXPECT_NEAR(feed["MolarEnthalpy"]["value"].get<double>(), -425.4545 * 22 / (20 / 92.0 + 2 / 92.14), 0.01);
    EXPECT_EQ(Texts((*FindItem(doc, "S13"))["variables"]["Outlets"]),
              (std::vector<std::string>{"F-100_Feed_Mixer"}));
    const json& heat = (*FindItem(doc, "R-100_heat"))["variables"];
    EXPECT_DOUBLE_EQ(heat["HeatFlow"]["value"].get<double>(), 800.0);
    EXPECT_EQ(Texts(heat["Outlets"]), (std::vector<std::string>{"R-100"}));
    EXPECT_EQ((*FindItem(doc, "E-101_heat"))["variables"]["UtilityType"]["value"], "Cooling Water");
}

TEST_F(CliTest, RefreshBringsUnitValuesBack) {
    Result first = Corvelimport("case " + Example("case.json") + " --json");
    ASSERT_EQ(first.status, 0) << first.err;
    json saved = json::parse(first.out);
    for (json& item : saved["items"])
        if (item["name"] == "E-100") item["variables"]["Duty"]["value"] = 1.0;
    Result again = Corvelimport("case " + Example("case.json") + " --json --refresh " +
                                Quote(Write("saved.json", saved.dump())));
    ASSERT_EQ(again.status, 0) << again.err;
    json refreshed = json::parse(again.out);
    EXPECT_DOUBLE_EQ((*FindItem(refreshed, "E-100"))["variables"]["Duty"]["value"].get<double>(), 3800.0);
}

TEST_F(CliTest, UnitsOfAnUnselectedSubFlowsheetBringNoValues) {
    Result other = Corvelimport("case " + Example("case.json") + " --flowsheet UTIL --json");
    ASSERT_EQ(other.status, 0) << other.err;
    json doc = json::parse(other.out);
    EXPECT_EQ(FindItem(doc, "HIER.E-201"), nullptr);
    EXPECT_TRUE(
        (*FindItem(doc, "E-100"))["variables"]["Duty"].contains("value"));  // top level: always selected
    Result hier = Corvelimport("case " + Example("case.json") + " --flowsheet HIER --json");
    ASSERT_EQ(hier.status, 0) << hier.err;
    json selected = json::parse(hier.out);
    const json* e201 = FindItem(selected, "HIER.E-201");
    ASSERT_NE(e201, nullptr);
    const json& e201Selected = (*e201)["variables"];
    EXPECT_DOUBLE_EQ(e201Selected["Duty"]["value"].get<double>(), -1680.0);
    EXPECT_EQ(e201Selected["MySubFlowsheet"]["value"], "HIER");
}

}  // namespace
