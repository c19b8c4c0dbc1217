// End-to-end: the example plant's unit operations through corvelimport case: every unit with its
// class, duty, connections and energy streams, the virtual mixer with its mixed stream, a refresh
// and a flowsheet selection with units in a sub-flowsheet.
#include <sstream>

#include "clifixture.h"

namespace {
using namespace clitest;

// The lines of one item in the table view: from "  NAME" to the next item or class.
std::vector<std::string> TableItem(const std::string& table, const std::string& name) {
    std::vector<std::string> lines;
    std::istringstream in(table);
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        const bool itemLine = line.size() > 2 && line.compare(0, 2, "  ") == 0 && line[2] != ' ';
        if (itemLine || line.empty() || line[0] != ' ')
            inside = itemLine && line.substr(2) == name;
        else if (inside)
            lines.push_back(line);
    }
    return lines;
}

// The value column of a variable's line in an item's table lines ("" when it has none).
std::string TableValue(const std::vector<std::string>& item, const std::string& variable) {
    for (const std::string& line : item) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first != variable) continue;
        std::string rest;
        std::getline(words >> std::ws, rest);
        return rest;
    }
    return "";
}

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
    // The simulator's decanter keeps its single inlet; without a usable duty it has no energy stream.
    const json& d100 = (*FindItem(doc, "D-100"))["variables"];
    EXPECT_EQ(Texts(d100["Inlets"]), (std::vector<std::string>{"S10"}));
    EXPECT_EQ(Texts(d100["Outlets"]), (std::vector<std::string>{"S11", "W3"}));
    EXPECT_EQ(FindItem(doc, "D-100_heat"), nullptr);

    // The table shows the same units, each under its class with its values and connections.
    Result table = Corvelimport("case " + Example("case.json"));
    ASSERT_EQ(table.status, 0) << table.err;
    for (const char* cls :
         {"\nhtHeatExchanger (1)\n", "\nhtHeater (1)\n", "\nppReactor (1)\n", "\nhtUtilityExchanger (1)\n",
          "\nppFlash (1)\n", "\nppMixer (2)\n", "\nppDecanter (2)\n", "\nppEnergyStream (9)\n"})
        EXPECT_NE(table.out.find(cls), std::string::npos) << cls;
    const std::vector<std::string> e100Lines = TableItem(table.out, "E-100");
    EXPECT_EQ(TableValue(e100Lines, "Duty"), "3800 kJ*s^-1");
    EXPECT_EQ(TableValue(e100Lines, "Inlets"), "S1, S4");
    EXPECT_EQ(TableValue(e100Lines, "ShellSideProduct"), "S5");
    EXPECT_EQ(TableValue(e100Lines, "NShellsSeries"), "1");
    const std::vector<std::string> f100Lines = TableItem(table.out, "F-100");
    EXPECT_EQ(TableValue(f100Lines, "Inlets"), "F-100_Feed, F-100_heat");
    EXPECT_EQ(TableValue(f100Lines, "Duty"), "-300 kJ*s^-1");
    EXPECT_EQ(TableValue(TableItem(table.out, "F-100_Feed_Mixer"), "Outlets"), "F-100_Feed");
    EXPECT_EQ(TableValue(TableItem(table.out, "F-100_Feed"), "MassFlow"), "22 kg/s");
    EXPECT_EQ(TableValue(TableItem(table.out, "R-100"), "Duty"), "-800 kJ*s^-1");
    EXPECT_EQ(TableValue(TableItem(table.out, "R-100_heat"), "HeatFlow"), "800 kJ*s^-1");
    EXPECT_EQ(TableValue(TableItem(table.out, "D-100"), "Inlets"), "S10");
    EXPECT_EQ(TableValue(TableItem(table.out, "E-101_heat"), "UtilityType"), "Cooling Water");
}

TEST_F(CliTest, RefreshBringsUnitValuesBack) {
    Result first = Corvelimport("case " + Example("case.json") + " --json");
    ASSERT_EQ(first.status, 0) << first.err;
    json saved = json::parse(first.out);
    for (json& item : saved["items"]) {
        if (item["name"] == "E-100") item["variables"]["Duty"]["value"] = 1.0;
        if (item["name"] == "F-100_Feed") item["variables"]["HeatFlow"]["value"] = 1.0;
        if (item["name"] == "R-100_heat") item["variables"]["HeatFlow"]["value"] = 1.0;
    }
    Result again = Corvelimport("case " + Example("case.json") + " --json --refresh " +
                                Quote(Write("saved.json", saved.dump())));
    ASSERT_EQ(again.status, 0) << again.err;
    json refreshed = json::parse(again.out);
    EXPECT_DOUBLE_EQ((*FindItem(refreshed, "E-100"))["variables"]["Duty"]["value"].get<double>(), 3800.0);
    // The generated objects are found again, not made a second time, and take their values anew.
    EXPECT_EQ(refreshed["items"].size(), saved["items"].size());
    EXPECT_NEAR((*FindItem(refreshed, "F-100_Feed"))["variables"]["HeatFlow"]["value"].get<double>(), -9360.0,
                1e-6);
    EXPECT_DOUBLE_EQ((*FindItem(refreshed, "R-100_heat"))["variables"]["HeatFlow"]["value"].get<double>(),
                     800.0);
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

namespace {

// The block types that discovery names, and the common ones the example lacks, have a class of
// the default model and answer their values.
TEST_F(CliTest, EveryNamedBlockTypeHasAModelClass) {
    const std::string file = Write("types.json", R"({"format": 1,
        "streams": [{"name": "S1", "class": "MATERIALSTREAM", "temperature": 300, "massFlow": 1}],
        "units": [{"name": "X-1", "type": "HXMULTI", "duty": 5e5, "inlets": ["S1"]},
                  {"name": "K-1", "type": "KOLVEX", "duty": -2e5},
                  {"name": "P-1", "type": "PUMP", "duty": 3e4},
                  {"name": "Z-1", "type": "NOSUCHTYPE", "duty": 1e3}]})");
    Result r = Corvelimport("case " + Quote(file) + " --json");
    ASSERT_EQ(r.status, 0) << r.err;
    json doc = json::parse(r.out);
    const std::pair<const char*, double> units[] = {{"X-1", 500}, {"K-1", -200}, {"P-1", 30}};
    for (const auto& [name, duty] : units) {
        const json* item = FindItem(doc, name);
        ASSERT_NE(item, nullptr) << name;
        EXPECT_EQ((*item)["class"], "ppUnitOperation") << name;
        EXPECT_DOUBLE_EQ((*item)["variables"]["Duty"]["value"].get<double>(), duty) << name;
    }
    EXPECT_EQ(Texts((*FindItem(doc, "X-1"))["variables"]["Inlets"]), (std::vector<std::string>{"S1"}));
    // A type the model does not name keeps its type as its class and carries no values.
    const json* unknown = FindItem(doc, "Z-1");
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ((*unknown)["class"], "NOSUCHTYPE");
}

}  // namespace
