// Messages that say why: each failure a user can cause, with the reason it must give.
#include "clifixture.h"

namespace {
using namespace clitest;

class MessagesTest : public CliTest {
  protected:
    static std::string Hostile(const char* name) {
        return Quote(std::string(CORVEL_SOURCE_DIR) + "/tests/spreadsheet/data/" + name);
    }
};

// A workbook that cannot be read says why, in the reader's words, not "no workbook is open".
TEST_F(MessagesTest, AnUnreadableWorkbookSaysWhy) {
    fs::create_directories(dir / "folder.xlsx");
    struct Case {
        std::string file;
        std::string says;
    };
    const Case cases[] = {
        {Quote((dir / "missing.xlsx").string()), "cannot open"},
        {Quote((dir / "folder.xlsx").string()), "is a folder, not a workbook"},
        {Hostile("hostile_not_a_zip.xlsx"), "is not a workbook file (Not a zip archive)"},
        {Hostile("hostile_no_workbook.xlsx"), "has no workbook part \"xl/workbook.xml\""},
        {Hostile("hostile_missing_sheet_part.xlsx"),
         "\"xl/worksheets/sheet1.xml\" of the sheet \"Sheet1\" is missing"},
        {Hostile("hostile_bad_xml.xlsx"),
         "\"xl/worksheets/sheet1.xml\" is not well-formed XML (an end tag that does not match its start tag "
         "at line 1, "
         "column 158)"},
        {Hostile("hostile_bomb.xlsx"), "is larger than 67108864 bytes uncompressed"},
    };
    for (const Case& c : cases) {
        Result r = Corvelimport("workbook " + c.file);
        EXPECT_EQ(r.status, 1) << c.file;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.file << ": " << r.err;
        EXPECT_EQ(r.err.find("no workbook is open"), std::string::npos) << c.file << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.file << ": " << r.err;
    }
}

// A file given to the command that does not read its kind is pointed at the one that does.
TEST_F(MessagesTest, AFileOfAnotherKindIsPointedAtItsCommand) {
    Write("my net.xlsx", ReadFile(fs::path(CORVEL_SOURCE_DIR) / "examples" / "network.xlsx"));
    Write("old.xls", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + "rest");
    Write("plant.json", ReadFile(fs::path(CORVEL_SOURCE_DIR) / "examples" / "case.json"));
    const char* cases[][2] = {
        {"case 'my net.xlsx'", "(my net.xlsx looks like a workbook: corvelimport workbook 'my net.xlsx')"},
        {"proii 'my net.xlsx'", "(my net.xlsx looks like a workbook: corvelimport workbook 'my net.xlsx')"},
        {"attach 'my net.xlsx' --version 38.0", "(my net.xlsx looks like a workbook: corvelimport workbook"},
        {"workbook old.xls", "(old.xls is a binary workbook of the older format, .xls: save it as .xlsx)"},
        {"workbook plant.json", "(plant.json looks like a case file: corvelimport case plant.json)"},
    };
    for (const auto& [args, says] : cases) {
        Result r = Corvelimport(args, dir);
        EXPECT_EQ(r.status, 1) << args;
        EXPECT_NE(r.err.find(says), std::string::npos) << args << ": " << r.err;
    }
    // A file of the right kind that is broken gets no hint.
    Result broken = Corvelimport("workbook " + Quote(Write("broken.xlsx", "PK\x03\x04 and no more")));
    EXPECT_EQ(broken.err.find("looks like"), std::string::npos) << broken.err;
}

// A case file or workbook that is refused: one line that starts with the file as given and
// carries what failed, the place and the reason (the component's and the reader's, which name
// the file their own way, once by the absolute path, are folded into it).
TEST_F(MessagesTest, ARefusalIsOneLineNamingTheFileAndThePlace) {
    std::string example = ReadFile(fs::path(CORVEL_SOURCE_DIR) / "examples" / "case.json");
    Write("bad.json", "{\"format\": 1,\n");
    std::string nul = example;
    ASSERT_NE(nul.find("\"S1\""), std::string::npos);
    nul.replace(nul.find("\"S1\""), 4, "\"S\\u0000\"");
    Write("nul.json", nul);
    Write("plant.json", example);
    Write("text.xlsx", "not a workbook\n");
    std::string network = ReadFile(fs::path(CORVEL_SOURCE_DIR) / "examples" / "network.xlsx");
    Write("cut.xlsx", network.substr(0, network.size() / 2));
    WriteWorkbook(dir / "twice.xlsx", {{"Heat Exchanger"}, {}, {"E1", "", "W"}, {"E1", "", "V"}});
    const char* cases[][2] = {
        {"case bad.json",
         "bad.json: the extraction did not start: the case file could not be read: line 2, column 1: "
         "expected "
         "a key, found the end of the file"},
        {"proii bad.json", "bad.json: the extraction did not start: the case file could not be read: line 2"},
        {"case nul.json", "nul.json: the extraction did not start: the case file could not be read: line "},
        {"case gone.json",
         "gone.json: the extraction did not start: the case file could not be read: cannot be "
         "opened: No such file or directory"},
        {"attach gone.json --version 38.0",
         "gone.json: the simulator could not open the file: the case file "
         "could not be read: cannot be opened: No such file or directory"},
        {"attach bad.json --version 38.0",
         "bad.json: the extraction did not start: the case file could not be read: line 2, column 1: "},
        {"case plant.json --flowsheet NOPE",
         "plant.json: the extraction did not start: the selection names a flowsheet the case does not have: "
         "\"NOPE\" (plant.json has the flowsheets HIER, UTIL, HIER.T-200, T-300)"},
        {"workbook twice.xlsx",
         "twice.xlsx: the workbook cannot be imported: rows 3 and 4 both name the "
         "exchanger \"E1\" (cells A3 and A4)"},
        {"workbook text.xlsx",
         "text.xlsx: cannot be read as a workbook: \"text.xlsx\" is not a workbook file"},
        {"workbook cut.xlsx", "cut.xlsx: cannot be read as a workbook: "},
    };
    for (const auto& [args, says] : cases) {
        Result r = Corvelimport(args, dir);
        EXPECT_EQ(r.status, 1) << args;
        EXPECT_EQ(r.err.rfind(std::string("corvelimport: ") + says, 0), 0u) << args << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << ": " << r.err;
        EXPECT_EQ(r.err.find(dir.string()), std::string::npos) << args << ": " << r.err;
    }
    // The stream name's place and what is wrong with it.
    Result r = Corvelimport("case nul.json", dir);
    EXPECT_NE(r.err.find("a text holds the character U+0000"), std::string::npos) << r.err;
}

TEST_F(MessagesTest, AnUnknownFlowsheetIsNamedWithTheCaseFlowsheets) {
    Result r = Corvelimport("case " + Example("case.json") + " --flowsheet NOPE");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("\"NOPE\""), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("has the flowsheets HIER"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("could not be read"), std::string::npos) << r.err;
}

TEST_F(MessagesTest, TheVersionSettingTakesATextOrAnIndex) {
    for (const char* setting :
         {R"({"VantorVersion": "38.0"})", R"({"VantorVersion": 5})", R"({"VantorVersion": "5"})"}) {
        Result r = Corvelimport("case " + Example("case.json") + " -q --settings " +
                                Quote(Write("s.json", setting)));
        EXPECT_EQ(r.status, 0) << setting << ": " << r.err;
    }
    // Configured but not a version: said so with the known ones; not "not configured".
    for (const char* setting : {R"({"VantorVersion": 9})", R"({"VantorVersion": "39.0"})"}) {
        Result r =
            Corvelimport("case " + Example("case.json") + " --settings " + Quote(Write("s.json", setting)));
        EXPECT_EQ(r.status, 1) << setting;
        EXPECT_NE(r.err.find("not a known version (known: 0 to 5, or 32.0"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("s.json"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("is configured"), std::string::npos) << r.err;
    }
    // Nothing configured, and only then, is "not configured".
    Result none =
        Corvelimport("case " + Example("case.json") + " --settings " + Quote(Write("s.json", "{}")));
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("no simulator version is configured: set \"VantorVersion\" in "),
              std::string::npos)
        << none.err;
    EXPECT_EQ(Corvelimport("case " + Example("case.json") + " -q --version 38.0 --settings " +
                           Quote(Write("s.json", "{}")))
                  .status,
              0);
}

// The settings file is checked like the case and model files.
TEST_F(MessagesTest, AnUnknownSettingIsNamedWithTheKnownOnes) {
    Result r = Corvelimport("workbook " + Example("network.xlsx") + " --settings " +
                            Quote(Write("s.json", R"({"VantorVersion": 5, "VantorVesion": 4})")));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("s.json: /VantorVesion: unknown setting \"VantorVesion\" (known: VantorVersion, "
                         "ProIIVersion, BrowseProIIFolder)"),
              std::string::npos)
        << r.err;
}

TEST_F(MessagesTest, AFolderGivenAsAFileSaysSo) {
    fs::create_directories(dir / "d");
    std::string d = Quote((dir / "d").string());
    for (std::string args : {"case " + d, "case " + Example("case.json") + " --refresh " + d,
                             "case " + Example("case.json") + " --model " + d,
                             "case " + Example("case.json") + " --settings " + d,
                             "case " + Example("case.json") + " --registry " + d}) {
        Result r = Corvelimport(args);
        EXPECT_EQ(r.status, 1) << args;
        EXPECT_NE(r.err.find("is a folder, not a"), std::string::npos) << args << ": " << r.err;
    }
}

// The registry is the simulator's: a workbook import never reads it; a registry without the
// simulator's keys names the file and the key looked for.
TEST_F(MessagesTest, TheRegistryIsReadOnlyWhenNeeded) {
    std::string broken = Write("broken.reg", "not a registry file\n");
    Result workbook = Corvelimport("workbook " + Example("network.xlsx") + " --registry " + Quote(broken));
    EXPECT_EQ(workbook.status, 0) << workbook.err;
    Result missing = Corvelimport("workbook " + Example("network.xlsx") + " --registry " +
                                  Quote((dir / "no.reg").string()));
    EXPECT_EQ(missing.status, 0) << missing.err;
    Result simulator = Corvelimport("case " + Example("case.json") + " --registry " + Quote(broken));
    EXPECT_EQ(simulator.status, 1);
    EXPECT_NE(simulator.err.find("broken.reg"), std::string::npos) << simulator.err;

    std::string empty =
        Write("empty.reg", "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\n");
    Result keyless =
        Corvelimport("case " + Example("case.json") + " --version 37.0 --registry " + Quote(empty));
    EXPECT_EQ(keyless.status, 1);
    EXPECT_NE(keyless.err.find("empty.reg: the registry has no value \"cortop\" under "
                               "HKEY_LOCAL_MACHINE\\SOFTWARE\\CorvelTech\\Vantor\\37.0\\vntr"),
              std::string::npos)
        << keyless.err;
}
// Each registry key a start looks for, missing from the example registry, is named with the
// registry file: the simulator's folders, the solver's, the component's ProgID, the running
// simulator's class and the PRO/II component's class and library.
TEST_F(MessagesTest, EachMissingRegistryKeyIsNamed) {
    const std::string registry = ReadFile(ExampleRegistry());
    struct Case {
        const char* command;
        std::string section;  // the key the registry lacks
        std::string says;
    };
    const std::string hklm = "HKEY_LOCAL_MACHINE\\SOFTWARE\\CorvelTech\\";
    const Case cases[] = {
        {"case", hklm + "Vantor\\38.0\\vntr",
         "no value \"cortop\" under " + hklm +
             "Vantor\\38.0\\vntr, where the simulator's folder of version 38.0"},
        {"case", hklm + "Pralux\\38.0\\vntr",
         "no value \"cortop\" under " + hklm + "Pralux\\38.0\\vntr, where the property system's folder"},
        {"case", hklm + "Nerix\\38.0",
         "no value \"NERIXTOP\" under " + hklm + "Nerix\\38.0, where the solver's folder of version 38.0"},
        {"case", "HKEY_CLASSES_ROOT\\DATAEXTRACT.OLEINTERFACE.38.0\\CLSID",
         "no default value under HKEY_CLASSES_ROOT\\DATAEXTRACT.OLEINTERFACE.38.0\\CLSID, where the "
         "data-extraction component of version 38.0"},
        {"attach", hklm + "Nerix\\38.0", "no value \"NERIXTOP\" under " + hklm + "Nerix\\38.0"},
        {"attach", "HKEY_CLASSES_ROOT\\Vantor.Simulation.38.0\\CLSID",
         "no default value under HKEY_CLASSES_ROOT\\Vantor.Simulation.38.0\\CLSID, where the running "
         "simulator of version 38.0"},
        {"proii", "HKEY_CLASSES_ROOT\\DATAEXTRACT.OLEINTERFACE.12.1\\CLSID",
         "no default value under HKEY_CLASSES_ROOT\\DATAEXTRACT.OLEINTERFACE.12.1\\CLSID, where the PRO/II "
         "data-extraction component"},
        {"proii", "HKEY_CLASSES_ROOT\\CLSID\\{5C3A1E27-8D4B-4F61-9A2E-7B0C3D95E1A4}\\InprocServer32",
         "no default value under HKEY_CLASSES_ROOT\\CLSID\\{5C3A1E27-8D4B-4F61-9A2E-7B0C3D95E1A4}\\"
         "InprocServer32, where the library of the PRO/II data-extraction component"},
    };
    for (const Case& c : cases) {
        std::string without = registry;
        size_t at = without.find("[" + c.section + "]");
        ASSERT_NE(at, std::string::npos) << c.section;
        without.replace(at, c.section.size() + 2, "[HKEY_CLASSES_ROOT\\Unrelated]");
        std::string file = Write("without.reg", without);
        Result r = Corvelimport(std::string(c.command) + " " + Example("case.json") +
                                " --version 38.0 --registry " + Quote(file));
        if (std::string(c.command) == "proii")
            r = Corvelimport("proii " + Example("case.json") + " --registry " + Quote(file));
        EXPECT_EQ(r.status, 1) << c.command << " without " << c.section;
        EXPECT_NE(r.err.find("without.reg: the registry has " + c.says), std::string::npos)
            << c.command << " without " << c.section << ": " << r.err;
        std::istringstream lines(r.err);
        for (std::string line; std::getline(lines, line);)
            EXPECT_EQ(line.rfind("corvelimport: ", 0), 0u) << line;
    }
    // With every key there, nothing is explained: the example registry starts all three.
    for (const char* command : {"case", "proii"})
        EXPECT_EQ(Corvelimport(std::string(command) + " " + Example("case.json") + " -q").err, "") << command;
}

// A failed object names the value that was unusable and the rule it broke.
TEST_F(MessagesTest, AFailedStreamSaysWhichValueAndWhy) {
    std::string file = Write("fail.json", R"({"format": 1, "components": ["Water", "Benzene"],
 "streams": [
  {"name": "S1", "class": "MATERIALSTREAM", "temperature": 298.15, "pressure": 5e5, "massFlow": 2.0,
   "composition": [0.5, 0.5], "to": "E1"},
  {"name": "S2", "class": "MATERIALSTREAM", "temperature": 298.15, "pressure": 5e5, "massFlow": 0.0,
   "composition": [0.5, 0.5], "from": "E1"},
  {"name": "S3", "class": "MATERIALSTREAM", "pressure": 5e5, "massFlow": 2.0, "composition": [0.5, 0.5], "to": "E1"},
  {"name": "S4", "class": "MATERIALSTREAM", "temperature": 298.15, "pressure": 5e5, "massFlow": 2.0, "from": "E1"}],
 "units": [{"name": "E1", "type": "HEATER", "duty": 1e5, "inlets": ["S1", "S3"], "outlets": ["S2", "S4"]}]})");
    const char* expected[][2] = {{"S2", "MassFlow is missing or not above 0"},
                                 {"S3", "Temperature is missing or not above 0 K"},
                                 {"S4", "it has no composition"}};
    for (const char* command : {"case", "proii"}) {
        Result r = Corvelimport(std::string(command) + " " + Quote(file) + " --json");
        ASSERT_EQ(r.status, 0) << command << ": " << r.err;
        for (const auto& [name, why] : expected)
            EXPECT_NE(r.err.find(std::string("failed: ") + name + " (" + why + "; "), std::string::npos)
                << command << ": " << r.err;
        // Asking again changes nothing: the failed objects are out of the case (case) or kept (proii).
        json doc = json::parse(r.out);
        EXPECT_EQ(FindItem(doc, "S1") != nullptr, true);
        EXPECT_EQ(FindItem(doc, "S2") != nullptr, std::string(command) == "proii");
    }
}

// Cells the workbook import could not read as numbers, and unknown units, are noted after the
// import, the first 20 of them and then how many more; the result is the same as without notes.
TEST_F(MessagesTest, WorkbookCellsTakenOnTrustAreNoted) {
    std::vector<std::vector<std::string>> rows = {
        {"Heat Exchanger"},
        {"", "", "", "C", "", "degX", "", "", "C", "", "C", "", "kW"},
        {"E1", "", "W", "20", "", "60", "", "H", "150", "", "90", "", "100"},
        {"E2", "", "W2", "abc", "", "60", "", "H2", "150", "", "90", "", "100"},
        {"E3", "heater", "W3", "30", "", "40", "", "steam", "x", "", "y", "", "50"}};
    for (int i = 0; i < 25; ++i)
        rows.push_back({"X" + std::to_string(i), "", "A" + std::to_string(i), "", "", "60", "",
                        "B" + std::to_string(i), "150", "", "90", "", "10"});
    std::string wb = WriteWorkbook(dir / "notes.xlsx", rows);
    Result r = Corvelimport("workbook " + Quote(wb) + " --json");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(
        r.err.find("notes.xlsx: cell F2: the unit \"degX\" is not known; the numbers of column F are taken "
                   "as written, in C"),
        std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("cell D4 (E2): \"abc\" is not a number; the row keeps the previous row's value"),
              std::string::npos)
        << r.err;
    // A heater's hot side is not read, so its texts there are not noted.
    EXPECT_EQ(r.err.find("cell I5"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("cell D6 (X0): empty is not a number"), std::string::npos) << r.err;
    // 1 unit + D4 + 25 empty D cells = 27 notes: 20 shown, then the count of the rest.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 21) << r.err;
    EXPECT_NE(r.err.find("and 7 more cells like these"), std::string::npos) << r.err;
    json doc = json::parse(r.out);
    const json* e2 = FindItem(doc, "W2$E2In");
    ASSERT_NE(e2, nullptr);
    EXPECT_EQ((*e2)["variables"]["Temperature"]["value"], 20.0);  // E1's cold inlet, kept
    Result quiet = Corvelimport("workbook " + Quote(wb) + " --json -q");
    EXPECT_TRUE(quiet.err.empty()) << quiet.err;
    EXPECT_EQ(json::parse(quiet.out), doc);
}
}  // namespace
