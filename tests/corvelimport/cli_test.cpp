// End-to-end: corvelimport on the examples and on files the tests write, through the real
// registry file, the loadable component and the workbook reader.
#include <algorithm>

#include "clifixture.h"

namespace {
using namespace clitest;

// Runs the program as a user would and judges it by exit status, standard output and standard
// error. Tests write their inputs into the fixture's folder, run a command line and inspect the
// Result; JSON output is parsed and its items are looked up by name. Status 0 means the import
// worked, 1 that it failed with the reason on standard error, and 2 that the command line was
// wrong. The refresh tests feed the JSON of a first run, sometimes edited, into a second one, and
// the last test compares the output with the README.
TEST_F(CliTest, CaseAsJsonCarriesRealValuesAndTheFailedNames) {
    Result r = Corvelimport("case " + Example("case.json") + " --json");
    // Stops the test here with the program's own message, since parsing the output of a failed run
    // would only add a confusing JSON error.
    ASSERT_EQ(r.status, 0) << r.err;
    json doc = json::parse(r.out);
    EXPECT_EQ(doc["source"], "case");
    ASSERT_FALSE(doc["failed"].empty());
    for (const json& f : doc["failed"]) {
        // A failed name is reported twice, in the JSON list and on a "failed: " line of standard
        // error, but it has no entry among the items.
        EXPECT_NE(r.err.find("failed: " + f.get<std::string>()), std::string::npos) << r.err;
        EXPECT_EQ(FindItem(doc, f.get<std::string>()), nullptr);
    }
    const json* s1 = FindItem(doc, "S1");
    ASSERT_NE(s1, nullptr);
    EXPECT_EQ((*s1)["class"], "ppMaterialStream");
    const json& t = (*s1)["variables"]["Temperature"];
    EXPECT_EQ(t["units"], "C");
    // These bounds only check that the value is plausible; the exact 25 C is checked in the
    // refresh test.
    EXPECT_GT(t["value"].get<double>(), 0.0);
    EXPECT_LT(t["value"].get<double>(), 500.0);
    // A variable with several values keeps them as a list under "subvalues" instead of in one
    // "value".
    EXPECT_EQ((*s1)["variables"]["Inlets"]["subvalues"][0]["value"], "FeederBlock_S1");
}

TEST_F(CliTest, AttachAndProIIImportTheExample) {
    Result attach = Corvelimport("attach " + Example("case.json") + " --version 38.0 --json");
    ASSERT_EQ(attach.status, 0) << attach.err;
    EXPECT_EQ(json::parse(attach.out)["source"], "attach");
    // FindItem points into the document it is given, and this temporary one ends with the
    // statement, so the result may only be compared with null. To read the item, keep the document
    // in a variable as below.
    EXPECT_NE(FindItem(json::parse(attach.out), "S1"), nullptr);
    Result proii = Corvelimport("proii " + Example("case.json") + " --json");
    ASSERT_EQ(proii.status, 0) << proii.err;
    json doc = json::parse(proii.out);
    // PRO/II keeps the failed item.
    ASSERT_FALSE(doc["failed"].empty());
    EXPECT_NE(FindItem(doc, doc["failed"][0].get<std::string>()), nullptr);
}

TEST_F(CliTest, TableViewGroupsByClass) {
    Result r = Corvelimport("case " + Example("case.json"));
    ASSERT_EQ(r.status, 0) << r.err;
    // The newline ties the heading to the start of a line, and " (" ends the class name, so a
    // longer name does not match.
    EXPECT_NE(r.out.find("\nppMaterialStream ("), std::string::npos);
    EXPECT_NE(r.out.find("\nppUtilityStream ("), std::string::npos);
    EXPECT_NE(r.out.find("Temperature"), std::string::npos);
    EXPECT_EQ(r.out.find("<empty>"), std::string::npos);
}

TEST_F(CliTest, RefreshReadsTheJsonBack) {
    Result first =
        Corvelimport("case " + Example("case.json") + " --json --output " + Quote((dir / "c.json").string()));
    ASSERT_EQ(first.status, 0) << first.err;
    json before = json::parse(ReadFile(dir / "c.json"));
    Result again = Corvelimport("case " + Example("case.json") + " --json --refresh " +
                                Quote((dir / "c.json").string()));
    ASSERT_EQ(again.status, 0) << again.err;
    json after = json::parse(again.out);
    EXPECT_EQ(after["items"].size(), before["items"].size());
    // Refreshing against an unchanged case must change nothing, so the item lists are compared
    // whole, order included.
    EXPECT_EQ(after["items"], before["items"]);
    // A lone brace is incomplete JSON; the message has to name the refresh file, not just report a
    // parse error.
    Result broken =
        Corvelimport("case " + Example("case.json") + " --refresh " + Quote(Write("bad.json", "{")));
    EXPECT_EQ(broken.status, 1);
    EXPECT_NE(broken.err.find("bad.json"), std::string::npos) << broken.err;
}

TEST_F(CliTest, RefreshUpdatesTheHostsItemsAndNothingElse) {
    Result first = Corvelimport("case " + Example("case.json") + " --json");
    ASSERT_EQ(first.status, 0) << first.err;
    const json fresh = json::parse(first.out);
    // The host's case since the import: S1's temperature edited (the refresh asks for it), its
    // BriscaName edited (the refresh does not ask for it) and S2 deleted.
    json host = fresh;
    json& items = host["items"];
    for (json& item : items)
        if (item["name"] == "S1") {
            // 999 has to be overwritten by the refresh, while the edited name below has to survive
            // it.
            item["variables"]["Temperature"]["value"] = 999.0;
            item["variables"]["BriscaName"]["value"] = "kept by the host";
        }
    const size_t count = items.size();
    items.erase(std::remove_if(items.begin(), items.end(), [](const json& i) { return i["name"] == "S2"; }),
                items.end());
    // Exactly one item must have gone. Had there been no S2 to delete, the later check that it
    // stays away would prove nothing.
    ASSERT_EQ(items.size(), count - 1);
    Result again = Corvelimport("case " + Example("case.json") + " --json --refresh " +
                                Quote(Write("host.json", host.dump())));
    ASSERT_EQ(again.status, 0) << again.err;
    const json after = json::parse(again.out);
    // S1 at 298.15 K in the case file: 25 C again; everything else as the host had it.
    const json* s1 = FindItem(after, "S1");
    ASSERT_NE(s1, nullptr);
    // 298.15 - 273.15 = 25, compared without a tolerance.
    EXPECT_EQ((*s1)["variables"]["Temperature"]["value"].get<double>(), 25.0);
    EXPECT_EQ((*s1)["variables"]["BriscaName"]["value"], "kept by the host");
    EXPECT_EQ(FindItem(after, "S2"), nullptr);
    // Starts from the host's edited document and puts back only the one value the refresh may
    // change. Comparing whole lists then catches any other difference, such as S2 returning or
    // items changing place.
    json expected = host;
    for (json& item : expected["items"])
        if (item["name"] == "S1") item["variables"]["Temperature"]["value"] = 25.0;
    EXPECT_EQ(after["items"], expected["items"]);
}

TEST_F(CliTest, FlowsheetSelection) {
    Result r = Corvelimport("case " + Example("case.json") + " --flowsheet HIER --json");
    ASSERT_EQ(r.status, 0) << r.err;
    // An unknown flowsheet is found only during the import, so it gives status 1 and not the 2 of
    // a wrong command line; the message repeats the name.
    Result unknown = Corvelimport("case " + Example("case.json") + " --flowsheet NOPE");
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("NOPE"), std::string::npos) << unknown.err;
}

TEST_F(CliTest, StartFailuresSayWhyAndExit1) {
    // The working registry text serves as a template: the nolib and noproii cases each break one
    // thing in their own copy.
    std::string reg = ReadFile(ExampleRegistry());
    // No version configured.
    Result none = Corvelimport("case " + Example("case.json") + " --settings " +
                               Quote(Write("s.json", R"({"VantorVersion": 9})")));
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("VantorVersion"), std::string::npos) << none.err;
    // A version whose folders are not in the registry.
    std::string only38 = Write("only38.reg",
                               "Windows Registry Editor Version 5.00\n\n"
                               "[HKEY_LOCAL_MACHINE\\SOFTWARE\\CorvelTech\\Vantor\\38.0\\vntr]\n"
                               "\"cortop\"=\"" +
                                   dir.string() + "\"\n");
    Result missing =
        Corvelimport("case " + Example("case.json") + " --version 36.0 --registry " + Quote(only38));
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("36.0"), std::string::npos) << missing.err;
    // A simulator folder without the component library.
    std::string moved = reg;
    // Points each simulator folder that names the build folder to the test's folder, which has no
    // xeq subfolder. The replaced length is the prefix, the old path and 1 for the closing quote.
    // The loop ends because the new text no longer matches the search; it would run forever if
    // both folders were the same.
    for (size_t at;
         (at = moved.find(std::string("\"cortop\"=\"") + CORVEL_BINARY_DIR + "\"")) != std::string::npos;)
        moved.replace(at, std::string("\"cortop\"=\"").size() + std::string(CORVEL_BINARY_DIR).size() + 1,
                      "\"cortop\"=\"" + dir.string() + "\"");
    Result nolib =
        Corvelimport("case " + Example("case.json") + " --registry " + Quote(Write("nolib.reg", moved)));
    EXPECT_EQ(nolib.status, 1);
    EXPECT_NE(nolib.err.find("did not start"), std::string::npos) << nolib.err;
    // The command names no version, yet the message must give the one in use, 38.0, along with the
    // registry file, the folder and the full library path.
    EXPECT_NE(nolib.err.find("nolib.reg: the simulator folder \"" + dir.string() +
                             "\" of version 38.0 holds no "
                             "component library " +
                             dir.string() + "/xeq/extrabridge.dll"),
              std::string::npos)
        << nolib.err;
    // PRO/II without its registered component.
    std::string noproii = reg;
    size_t at = noproii.find("[HKEY_CLASSES_ROOT\\DATAEXTRACT.OLEINTERFACE.12.1\\CLSID]");
    // Must hold before the replace below, because replacing at npos throws.
    ASSERT_NE(at, std::string::npos);
    // Renaming the key leaves its value in the file under an unrelated name, so the lookup of the
    // component finds no CLSID while the rest of the registry still works.
    noproii.replace(at, std::string("[HKEY_CLASSES_ROOT\\DATAEXTRACT.OLEINTERFACE.12.1\\CLSID]").size(),
                    "[HKEY_CLASSES_ROOT\\UNRELATED\\CLSID]");
    Result proii =
        Corvelimport("proii " + Example("case.json") + " --registry " + Quote(Write("noproii.reg", noproii)));
    EXPECT_EQ(proii.status, 1);
    EXPECT_NE(proii.err.find("the extraction did not start: DATAEXTRACT.OLEINTERFACE is not registered; " +
                             dir.string() + "/noproii.reg: the registry has no default value"),
              std::string::npos)
        << proii.err;
    // Each start failure is one line: what failed and why.
    for (const Result* r : {&missing, &nolib, &proii})
        EXPECT_EQ(std::count(r->err.begin(), r->err.end(), '\n'), 1) << r->err;
    // A case file that is not valid.
    Result bad = Corvelimport(
        "case " + Quote(Write("bad.json", R"({"format": 1, "streams": [{"name": "S1", "clas": "x"}]})")));
    EXPECT_EQ(bad.status, 1);
    // The misspelt key is reported by its path in the file, with list positions from 0:
    // /streams/0/clas is in the first stream.
    EXPECT_NE(bad.err.find("/streams/0/clas"), std::string::npos) << bad.err;
}

TEST_F(CliTest, UsageErrorsExit2) {
    // In turn: no file, an unknown command, an unknown option, attach without its version,
    // workbook without a file, proii with a version it does not take, and an option without its
    // value. The test writes no a.json and still expects 2, not the 1 of a failed import.
    for (const char* args : {"case", "frobnicate x", "case a.json --json --nope", "attach a.json", "workbook",
                             "proii a.json --version 38.0", "case a.json --version"}) {
        Result r = Corvelimport(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find("usage:"), std::string::npos) << args;
    }
    Result help = Corvelimport("--help");
    EXPECT_EQ(help.status, 0);
    // Alone, --version prints the program's version; after case or attach it takes the simulator
    // version as its value.
    Result version = Corvelimport("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_NE(version.out.find("corvelimport "), std::string::npos);
}

TEST_F(CliTest, WorkbookRefusals) {
    // The title in the first cell decides whether the sheet is accepted, and the refusal quotes
    // the title it found.
    std::string notNetwork = WriteWorkbook(dir / "list.xlsx", {{"Stream list"}, {"x"}});
    Result r = Corvelimport("workbook " + Quote(notNetwork));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("\"Stream list\""), std::string::npos) << r.err;
    // The title is right, but below it there is only a units row, so there is nothing to import.
    std::string empty = WriteWorkbook(dir / "empty.xlsx", {{"Heat Exchanger"}, {"", "", "", "C"}});
    Result e = Corvelimport("workbook " + Quote(empty));
    EXPECT_EQ(e.status, 1);
    EXPECT_NE(e.err.find("no exchanger"), std::string::npos) << e.err;
    Result notZip = Corvelimport("workbook " + Quote(Write("fake.xlsx", "not a zip")));
    EXPECT_EQ(notZip.status, 1);
    EXPECT_NE(notZip.err.find("fake.xlsx"), std::string::npos) << notZip.err;
    // A workbook the import refuses says why, and only that.
    std::string twice =
        WriteWorkbook(dir / "twice.xlsx", {{"Heat Exchanger"}, {}, {"E1", "", "W"}, {"E1", "", "V"}});
    // The empty second row stands where the units would be, so the two E1 rows are sheet rows 3
    // and 4, counted from 1, and their names are in cells A3 and A4.
    Result d = Corvelimport("workbook " + Quote(twice));
    EXPECT_EQ(d.status, 1);
    EXPECT_NE(d.err.find("rows 3 and 4 both name the exchanger \"E1\" (cells A3 and A4)"), std::string::npos)
        << d.err;
    EXPECT_EQ(d.err.find("no exchanger"), std::string::npos) << d.err;
}

TEST_F(CliTest, WorkbookImportsAsJson) {
    std::string wb = WriteWorkbook(
        dir / "net.xlsx",
        {{"Heat Exchanger"},
         {"", "", "", "C", "", "C", "", "", "C", "", "C", "", "kW", "", "", "", "", "", "Manual"},
         {"E1", "", "W", "20", "", "60", "", "H", "150", "", "90", "", "100"}});
    Result r = Corvelimport("workbook " + Quote(wb) + " --json");
    ASSERT_EQ(r.status, 0) << r.err;
    json doc = json::parse(r.out);
    EXPECT_EQ(doc["source"], "workbook");
    // The document's text comes from cell S2 of the units row.
    EXPECT_EQ(doc["text"], "Manual");
    const json* e1 = FindItem(doc, "E1");
    ASSERT_NE(e1, nullptr);
    EXPECT_EQ((*e1)["class"], "htHeatExchanger");
    // 1 kW is 1 kJ/s, so the duty stays 100 although its unit is written differently.
    EXPECT_EQ((*e1)["variables"]["Duty"]["value"], 100.0);
    EXPECT_EQ((*e1)["variables"]["Duty"]["units"], "kJ*s^-1");
}

TEST_F(CliTest, NoArgumentsImportsBothExamples) {
    Result r = Corvelimport("");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Case "), std::string::npos);
    EXPECT_NE(r.out.find("Workbook "), std::string::npos);
    Result j = Corvelimport("--json");
    ASSERT_EQ(j.status, 0) << j.err;
    json both = json::parse(j.out);
    // With both examples the output is an array of two documents; a single import prints one
    // object.
    ASSERT_TRUE(both.is_array());
    EXPECT_EQ(both.size(), 2u);
}
}  // namespace

namespace {
using namespace clitest;

// The README's sample output, each part between its "..." lines, is what the example import
// prints in the repository's folder, part after part.
TEST_F(CliTest, TheReadmeSampleIsWhatTheCommandPrints) {
    std::string readme = ReadFile(fs::path(CORVEL_SOURCE_DIR) / "README.md");
    size_t start = readme.find("What the first command prints");
    ASSERT_NE(start, std::string::npos);
    // Skips the two newlines but keeps the four spaces, so the first sample line is indented like
    // the rest.
    start = readme.find("\n\n    ", start) + 2;
    size_t end = readme.find("\n## ", start);
    std::istringstream sample(readme.substr(start, end - start));
    // Starts with one empty part, so lines before the first "..." have somewhere to go.
    std::vector<std::string> parts(1);
    // Strips the four-space indentation of the README's code block. A line that is not empty needs
    // at least four characters, or substr throws; empty lines are kept as they are.
    for (std::string line; std::getline(sample, line);) {
        if (line == "    ...")
            parts.emplace_back();
        else
            parts.back() += (line.empty() ? "" : line.substr(4)) + "\n";
    }
    while (!parts.empty() && parts.back().find_first_not_of('\n') == std::string::npos) parts.pop_back();
    // Parts at the end with nothing but newlines were dropped above, such as the one after a
    // closing "...". The minimum keeps a shortened or wrongly cut sample from passing with little
    // to compare.
    ASSERT_GE(parts.size(), 4u);
    // Runs in the repository's folder because the sample was printed there.
    Result r = Corvelimport("", CORVEL_SOURCE_DIR);
    ASSERT_EQ(r.status, 0) << r.err;
    size_t at = 0;
    for (const std::string& part : parts) {
        // Each search starts behind the previous match, so the parts must appear in README order
        // and cannot overlap.
        size_t found = r.out.find(part, at);
        EXPECT_NE(found, std::string::npos) << "not printed, or not in this order:\n" << part;
        // After a miss the position stays, so the later parts are still checked and reported.
        if (found != std::string::npos) at = found + part.size();
    }
}
}  // namespace
