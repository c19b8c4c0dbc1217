// End-to-end: the example's two distillation columns through corvelimport, decomposed into their
// condensers, reboilers, pump-around and decanter with their streams, in the table, the JSON and
// a refresh.
#include <regex>

#include "clifixture.h"

namespace {
using namespace clitest;

// The item must be non-null and must hold the named variable: the const operator[] of the JSON
// library does not insert a missing key, so a wrong name is no clean test failure. The returned
// reference points into the parsed document and lives only as long as that does.
const json& Variable(const json* item, const char* name) {
    return (*item)["variables"][name];
}

// Collects the texts under "subvalues" in document order, so comparing the result with a vector
// checks the order of the streams as well as their names.
std::vector<std::string> Connections(const json* item, const char* name) {
    std::vector<std::string> out;
    for (const json& v : Variable(item, name)["subvalues"]) out.push_back(v["value"].get<std::string>());
    return out;
}

TEST_F(CliTest, ExampleColumnsArriveDecomposed) {
    Result r = Corvelimport("case " + Example("case.json") + " --json");
    ASSERT_EQ(r.status, 0) << r.err;
    json doc = json::parse(r.out);
    // The names show the patterns under test: a part is written part@column, and in T-300, which
    // has two sections, the section stands in parentheses before the @. A condenser's or
    // reboiler's energy stream adds "_heat" at the end, while a decanter's puts "Q-" in front.
    struct Expected {
        const char* name;
        const char* cls;
    } items[] = {{"HIER.T-200", "ppColumn"},
                 {"Condenser@HIER.T-200", "htCondenser"},
                 {"Reboiler@HIER.T-200", "htReboiler"},
                 {"PA1@HIER.T-200", "htPumpAround"},
                 {"PA1_Draw@HIER.T-200", "ppMaterialStream"},
                 {"To Condenser@HIER.T-200", "ppMaterialStream"},
                 {"Condenser@HIER.T-200_heat", "ppEnergyStream"},
                 {"T-300", "ppColumn"},
                 {"Condenser(COL1)@T-300", "htCondenser"},
                 {"Reboiler(COL2)@T-300", "htReboiler"},
                 {"Reboiler Outlet(COL2)@T-300", "ppMaterialStream"},
                 {"Decanter from Stage 2(COL1)@T-300", "ppDecanter"},
                 {"Q-Decanter from Stage 2(COL1)@T-300", "ppEnergyStream"}};
    for (const Expected& e : items) {
        const json* item = FindItem(doc, e.name);
        // Stops the test here, since the next line dereferences the pointer.
        ASSERT_NE(item, nullptr) << e.name;
        EXPECT_EQ((*item)["class"], e.cls) << e.name;
    }
    // No end of T-300's first section at the bottom, none of its second at the top.
    EXPECT_EQ(FindItem(doc, "Reboiler(COL1)@T-300"), nullptr);
    EXPECT_EQ(FindItem(doc, "Condenser(COL2)@T-300"), nullptr);

    const json* condenser = FindItem(doc, "Condenser@HIER.T-200");
    // Duties arrive in kJ/s and are negative where heat is removed: the case's -3.1e6 W becomes
    // -3100.
    EXPECT_DOUBLE_EQ(Variable(condenser, "Duty")["value"].get<double>(), -3100);
    EXPECT_EQ(Variable(condenser, "Duty")["units"], "kJ*s^-1");
    EXPECT_EQ(Connections(condenser, "Outlets"), (std::vector<std::string>{"HIER.S7"}));
    EXPECT_EQ(Connections(condenser, "Inlets"),
              (std::vector<std::string>{"To Condenser@HIER.T-200", "Condenser@HIER.T-200_heat"}));
    EXPECT_DOUBLE_EQ(Variable(FindItem(doc, "PA1@HIER.T-200"), "Duty")["value"].get<double>(), -1200);
    // The pump-around returns 35 K below its draw from stage 6 (384.15 K).
    EXPECT_NEAR(Variable(FindItem(doc, "PA1_Return@HIER.T-200"), "Temperature")["value"].get<double>(), 76,
                1e-9);
    // The column lists the streams that leave it, not the internal ones made for its parts.
    // HIER.S7 is therefore an outlet of both the column and its condenser, while "To Condenser" is
    // absent here.
    EXPECT_EQ(Connections(FindItem(doc, "HIER.T-200"), "Outlets"),
              (std::vector<std::string>{"HIER.S7", "S8@HIER", "HIER.W1", "HIER.VENT"}));

    const json* reboiler = FindItem(doc, "Reboiler(COL2)@T-300");
    EXPECT_DOUBLE_EQ(Variable(reboiler, "Duty")["value"].get<double>(), 2200);
    EXPECT_EQ(Connections(reboiler, "Outlets"), (std::vector<std::string>{"Reboiler Outlet(COL2)@T-300"}));
    // Temperatures are compared in degrees Celsius. The tolerance absorbs the rounding of the
    // conversion from kelvin, as with the pump-around return above: 384.15 - 35 = 349.15 K, less
    // 273.15, gives 76.
    EXPECT_NEAR(Variable(FindItem(doc, "Reboiler Outlet(COL2)@T-300"), "Temperature")["value"].get<double>(),
                120, 1e-9);
    const json* decanter = FindItem(doc, "Decanter from Stage 2(COL1)@T-300");
    EXPECT_DOUBLE_EQ(Variable(decanter, "Duty")["value"].get<double>(), -150);
    // The decanter's energy stream is among its outlets, whereas the condenser's is among its
    // inlets, although both duties are negative.
    EXPECT_EQ(Connections(decanter, "Outlets"),
              (std::vector<std::string>{"Decanter from Stage 2_Return(COL1)@T-300",
                                        "Q-Decanter from Stage 2(COL1)@T-300"}));

    // Every generated energy stream lies in its column, like its block.
    EXPECT_EQ(Variable(FindItem(doc, "Condenser(COL1)@T-300_heat"), "MySubFlowsheet")["value"], "T-300");
    // The value is the column's full path, not just "T-200" or the enclosing "HIER".
    EXPECT_EQ(Variable(FindItem(doc, "Reboiler@HIER.T-200_heat"), "MySubFlowsheet")["value"], "HIER.T-200");
    EXPECT_EQ(Variable(FindItem(doc, "Q-Decanter from Stage 2(COL1)@T-300"), "MySubFlowsheet")["value"],
              "T-300");

    // Without --json the same import prints the table. The searched texts span several lines, so
    // they also fix the indentation and the order of the rows.
    Result table = Corvelimport("case " + Example("case.json"));
    ASSERT_EQ(table.status, 0) << table.err;
    // The blocks in the table with their duties and connections.
    EXPECT_NE(table.out.find("  Reboiler(COL2)@T-300\n    MySubFlowsheet  T-300\n"
                             "    Inlets          To Reboiler(COL2)@T-300, Reboiler(COL2)@T-300_heat\n"
                             "    Outlets         Reboiler Outlet(COL2)@T-300\n"
                             "    Duty            2200 kJ*s^-1\n"),
              std::string::npos);
    EXPECT_NE(table.out.find("  PA1@HIER.T-200\n    MySubFlowsheet  HIER.T-200\n"
                             "    Inlets          PA1_Draw@HIER.T-200\n"
                             "    Outlets         PA1_Return@HIER.T-200\n"
                             "    Duty            -1200 kJ*s^-1\n"),
              std::string::npos);
    // The leading newline ties each heading to the start of a line. T-300 adds one condenser, from
    // COL1, and one reboiler, from COL2, to those of T-200, which makes two of each.
    EXPECT_NE(table.out.find("\nhtCondenser (2)"), std::string::npos);
    EXPECT_NE(table.out.find("\nhtReboiler (2)"), std::string::npos);
    EXPECT_NE(table.out.find("\nhtPumpAround (1)"), std::string::npos);
    EXPECT_NE(table.out.find("\nppColumn (2)"), std::string::npos);
}

TEST_F(CliTest, RefreshUpdatesTheColumnsInPlace) {
    const fs::path first = dir / "first.json";
    Result r = Corvelimport("case " + Example("case.json") + " --json --output " + Quote(first.string()));
    ASSERT_EQ(r.status, 0) << r.err;
    // The simulator ran again: the condenser of T-200 now removes 3.3 MW.
    const std::string original = ReadFile(std::string(CORVEL_SOURCE_DIR) + "/examples/case.json");
    const std::string changed =
        std::regex_replace(original, std::regex("\"duty\": -3\\.1e6"), "\"duty\": -3.3e6");
    // If the example ever spelled this duty differently, the pattern would match nothing and the
    // rerun would prove nothing, so the test stops here.
    ASSERT_NE(changed, original);
    // A value the refresh does not ask for stays as the host's case holds it.
    json before = json::parse(ReadFile(first));
    for (json& item : before["items"])
        if (item["name"] == "Condenser@HIER.T-200")
            item["variables"]["LiquidProduct"]["value"] = "kept by the host";
    // Overwrites the first export with the edited one, which the refresh then takes as the host's
    // case.
    Write("first.json", before.dump());
    Result again = Corvelimport("case " + Quote(Write("rerun.json", changed)) + " --json --refresh " +
                                Quote(first.string()));
    ASSERT_EQ(again.status, 0) << again.err;
    json after = json::parse(again.out);
    // An equal count shows that the refresh neither appended second copies of the column's parts
    // nor dropped items.
    EXPECT_EQ(after["items"].size(), before["items"].size());
    EXPECT_DOUBLE_EQ(Variable(FindItem(after, "Condenser@HIER.T-200"), "Duty")["value"].get<double>(), -3300);
    // The pattern matches only the negative duty, so the reboiler must keep its value.
    EXPECT_DOUBLE_EQ(Variable(FindItem(after, "Reboiler@HIER.T-200"), "Duty")["value"].get<double>(), 4600);
    EXPECT_EQ(Variable(FindItem(after, "Condenser@HIER.T-200"), "LiquidProduct")["value"],
              "kept by the host");
}

TEST_F(CliTest, AColumnsEndsNeedTheColumnSelected) {
    Result hier = Corvelimport("case " + Example("case.json") + " --flowsheet HIER --json");
    ASSERT_EQ(hier.status, 0) << hier.err;
    // T-200 is a flowsheet of its own, HIER.T-200, so selecting its parent leaves its parts out
    // without an error. The parsed document is a temporary, which is enough because the pointer is
    // only compared within this statement.
    EXPECT_EQ(FindItem(json::parse(hier.out), "Condenser@HIER.T-200"), nullptr);
    Result column =
        Corvelimport("case " + Example("case.json") + " --flowsheet HIER --flowsheet HIER.T-200 --json");
    ASSERT_EQ(column.status, 0) << column.err;
    json doc = json::parse(column.out);
    ASSERT_NE(FindItem(doc, "Condenser@HIER.T-200"), nullptr);
    EXPECT_DOUBLE_EQ(Variable(FindItem(doc, "Condenser@HIER.T-200"), "Duty")["value"].get<double>(), -3100);
    // T-300 was not selected, so its parts stay out even though another column's are imported.
    EXPECT_EQ(FindItem(doc, "Condenser(COL1)@T-300"), nullptr);
}

}  // namespace
