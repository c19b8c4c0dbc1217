// Starting an extraction: registry, search path, component creation, and the failures a user sees.
#include <cstring>

#include "wrapper_fixture.h"

namespace {
using extrabridge::Target;

// Returns the search path given to the most recent set-up call on the root object. The marker text
// stands in when no such call was logged, so a comparison fails with a readable value and back()
// does not run on an empty list.
std::string SearchPathArg() {
    auto calls = extrabridge::CallsOf(extraction::kDispSetUp, Target::Root);
    return calls.empty() ? std::string("<no set-up call>") : calls.back().args.at(0).text;
}

// The version setting is not touched here, so the start runs on what the fixture left in place.
// The expected nerix38.0 folder is what entry 5 of the table in VersionNumbers leads to.
TEST_F(PipelineTest, Setting5StartsFromTheSimulatorFolder) {
    std::string file = WriteCase(kSmallCase);
    CorvelWrapper* w = CreateObjectCorvelWrapper();
    // With a file name, no selection and a false flag the start must take the extract-all route.
    // The counts further down tell this apart from the route for selected flowsheets.
    ASSERT_EQ(w->InitiateCorvelExtraction(file.c_str(), nullptr, false), 1);
    // The search path: simulator, property system and solver folders with "\xeq", then PATH.
    std::string expected = "/virtual/vantor\\xeq;/virtual/pralux\\xeq;/virtual/nerix38.0\\xeq;" + m_path;
    // The same string must reach the component and the process environment, so both places are
    // compared. The doubled backslash in the literals matters, because a single one before xe
    // would be read as a hexadecimal escape.
    EXPECT_EQ(SearchPathArg(), expected);
    EXPECT_EQ(GetEnvironmentString("PATH"), expected);
    EXPECT_EQ(extrabridge::CallsOf(extraction::kDispSetUp, Target::Root).at(0).args.at(1).text, file);
    EXPECT_EQ(extrabridge::CallCount(extraction::kDispExtractAll, Target::Root), 1u);
    EXPECT_EQ(extrabridge::CallCount(extraction::kDispExtractFlowsheets, Target::Root), 0u);
    EXPECT_EQ(extrabridge::CallCount(extraction::kDispDataObject, Target::Root), 1u);
    // This has to be an ASSERT: with an empty console list the next line would index past its end.
    ASSERT_EQ(console.size(), 1u);
    // The line holds an elapsed time, which differs from run to run, so the check is for the
    // separator and not for the whole text.
    EXPECT_NE(console[0].find(" : "), std::string::npos);
    EXPECT_TRUE(messages.empty());
    // Closing belongs to the release, so its call can be counted only afterwards, and w must not
    // be used again from here on.
    ReleaseObjectCorvelWrapper(w);
    EXPECT_EQ(extrabridge::CallCount(extraction::kDispCloseExtraction, Target::Root), 1u);
}

// The three lists of InstallationRegistry are, in order, the simulator versions, the solver
// versions and the versions with a registered ProgID. Changing the third list alone therefore
// isolates class lookup from the folder lookups.
TEST_F(PipelineTest, ProgIdCarriesTheVersionFrom26On) {
    // Only the 38.0 ProgID is registered: the start succeeds only through it.
    UseRegistry(InstallationRegistry({"38.0"}, {"38.0"}, {"38.0"}));
    std::string file = WriteCase(kSmallCase);
    CorvelWrapper w;
    EXPECT_EQ(w.InitiateCorvelExtraction(file.c_str(), nullptr, false), 1);
    // Without the 38.0 ProgID the class cannot be found and no component call is made.
    UseRegistry(InstallationRegistry({"38.0"}, {"38.0"}, {"12.1"}));
    // The first start has logged its own calls, so the log is emptied to let the last check speak
    // for the second start alone.
    extrabridge::ClearCallLog();
    // A new wrapper is needed here: a second start on w would first close its open extraction, and
    // that call would land in the log that must stay empty.
    CorvelWrapper other;
    EXPECT_EQ(other.InitiateCorvelExtraction(file.c_str(), nullptr, false), 0);
    EXPECT_TRUE(extrabridge::CallLog().empty());
}

TEST_F(PipelineTest, CallerVersion11NeedsNoSolverAndHasNoLibraryPath) {
    UseRegistry(InstallationRegistry({"11.1"}, {}, {"12.1"}));
    std::string file = WriteCase(kSmallCase);
    CorvelWrapper w;
    // The start returns 0, yet PATH has changed by then: the search path goes into the environment
    // before the attempt to create the component fails.
    EXPECT_EQ(w.InitiateCorvelDovaExtraction(nullptr, "11.1", nullptr, false), 0);
    // The solver's place in the path stays as an empty entry between two semicolons. The number of
    // separators is thus the same with or without a solver folder.
    EXPECT_EQ(GetEnvironmentString("PATH"), "/virtual/vantor\\xeq;/virtual/pralux\\xeq;;" + m_path);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(extrabridge::CallLog().empty());  // no class from an empty library path
}

TEST_F(PipelineTest, SolverVersionThresholds) {
    // Each solver version from the first version number that reaches it, and the last one below
    // the next: a threshold moved by one hundredth of a version fails one of these rows.
    struct Case {
        const char* version;
        const char* solver;
    } cases[] = {{"32.0", "32.0"},  {"33.5", "32.0"}, {"33.99", "32.0"}, {"34.0", "34.0"},
                 {"34.99", "34.0"}, {"35.0", "35.0"}, {"35.99", "35.0"}, {"36.0", "36.0"},
                 {"36.99", "36.0"}, {"37.0", "37.0"}, {"37.99", "37.0"}, {"38.0", "38.0"},
                 {"40.0", "38.0"}};
    // Versions compare as hundredths: 33.99 becomes 3399, still below 3400, and keeps solver 32.0,
    // while 34.0 becomes 3400 and moves on. A version above the last threshold, such as 40.0,
    // stays with 38.0.
    for (const auto& c : cases) {
        // The simulator list holds just the version of this row, while all six solvers are
        // installed. The folder chosen then depends on the thresholds and not on which solver
        // happens to be present.
        UseRegistry(
            InstallationRegistry({c.version}, {"32.0", "34.0", "35.0", "36.0", "37.0", "38.0"}, {c.version}));
        // Both buffers are made anew for each row, so a result cannot be left over from the row
        // before. They are writable arrays because SetUpCorvelPaths takes plain char pointers.
        char library[260] = "";
        char version[256];
        std::strcpy(version, c.version);
        CorvelWrapper w;
        // A failed row ends the test here, because szSearchPath may then be null and a std::string
        // must not be built from a null pointer.
        ASSERT_EQ(Access::SetUpCorvelPaths(w, library, version), 1) << c.version;
        EXPECT_STREQ(library, "/virtual/vantor\\xeq\\extrabridge.dll") << c.version;
        // The tail must be m_path, not the PATH left by the previous row. Otherwise the folders of
        // earlier rows would pile up in the string.
        EXPECT_EQ(std::string(w.szSearchPath), "/virtual/vantor\\xeq;/virtual/pralux\\xeq;/virtual/nerix" +
                                                   std::string(c.solver) + "\\xeq;" + m_path)
            << c.version;
        EXPECT_TRUE(messages.empty()) << c.version;
    }
    // Below the first threshold there is no solver version: the version is reported and the
    // solver's folder is looked for without one, where this installation has none.
    UseRegistry(InstallationRegistry({"31.99"}, {"32.0", "34.0", "35.0", "36.0", "37.0", "38.0"}, {"31.99"}));
    char library[260] = "";
    char version[256] = "31.99";
    CorvelWrapper w;
    EXPECT_EQ(Access::SetUpCorvelPaths(w, library, version), 0);
    EXPECT_STREQ(library, "");
    // Two reports are expected: first the version without a solver, then the solver folder that
    // could not be found. Only the first is examined in detail, so the order matters.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].key, "IncorrectVantorVersion");
    EXPECT_EQ(messages[0].argument, "31.99");
}

// Version texts turn into hundredths, which lets them be compared as integers: 12.1 gives 1210 and
// 38 without a point gives 3800. A dash is skipped, so 3-3.5 reads as 33.5 and gives 3350. Empty
// text gives 0.
TEST_F(PipelineTest, VersionNumbers) {
    CorvelWrapper w;
    struct Case {
        const char* text;
        int number;
    } cases[] = {{"36.0", 3600}, {"38", 3800}, {"12.1", 1210}, {"", 0}, {"3-3.5", 3350}, {"40.0", 4000}};
    for (const auto& c : cases) EXPECT_EQ(Access::GetVersionNumberFromString(w, c.text), c.number) << c.text;
    // These two rows place the limit for needing a solver folder above 11.1 and no higher than
    // 12.0.
    EXPECT_TRUE(Access::DoINeedNerixPath(w, "12.0"));
    EXPECT_FALSE(Access::DoINeedNerixPath(w, "11.1"));
    const char* table[] = {"32.0", "34.0", "35.0", "36.0", "37.0", "38.0"};
    // The setting is an index into the version table, not a version number. Inserting a version in
    // the middle would change the meaning of settings already stored.
    for (int i = 0; i <= 5; ++i) {
        Settings::SetNumber("VantorVersion", i);
        char out[256] = "";
        Access::GetVantorVersion(w, out);
        EXPECT_STREQ(out, table[i]);
    }
    // 6 is the first index past the table and -1 the last one before it. Both must give empty
    // text; StartFailuresAreReported shows the message that a start makes of such a setting.
    for (double outside : {6.0, -1.0, 99.0}) {
        Settings::SetNumber("VantorVersion", outside);
        char out[256] = "";
        Access::GetVantorVersion(w, out);
        EXPECT_STREQ(out, "") << outside;
    }
}

// The first wrapper is gone before the second start, but the PATH it set remains. Building on that
// PATH would put the three folders in twice and make the second string longer than the first.
TEST_F(PipelineTest, TwoStartsRebuildTheSearchPathFromTheCapturedPath) {
    std::string file = WriteCase(kSmallCase);
    std::string first, second;
    {
        CorvelWrapper w;
        ASSERT_EQ(w.InitiateCorvelExtraction(file.c_str(), nullptr, false), 1);
        first = GetEnvironmentString("PATH");
    }
    {
        CorvelWrapper w;
        ASSERT_EQ(w.InitiateCorvelExtraction(file.c_str(), nullptr, false), 1);
        second = GetEnvironmentString("PATH");
    }
    EXPECT_EQ(first, second);
    EXPECT_EQ(second.size(), first.size());
}

TEST_F(PipelineTest, SelectionOfOneFlowsheetGoesAsASafeArrayFromIndexOne) {
    std::string file = WriteCase(kSmallCase);
    // Declared before the wrapper so that it is destroyed after it: the wrapper keeps a pointer to
    // this list and does not copy it.
    FlowsheetSelection selection({"HIER"});
    CorvelWrapper w;
    ASSERT_EQ(w.InitiateCorvelExtraction(file.c_str(), &selection.list, false), 1);
    EXPECT_EQ(extrabridge::CallCount(extraction::kDispExtractAll, Target::Root), 0u);
    auto calls = extrabridge::CallsOf(extraction::kDispExtractFlowsheets, Target::Root);
    // The sizes are asserted before the indexing below, since a missing call or argument would
    // otherwise be read out of bounds.
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].args.size(), 2u);
    EXPECT_EQ(calls[0].args[0].vt, VT_BOOL);
    // A true VT_BOOL is stored as -1 in a VARIANT, so the test is for nonzero and not for 1.
    EXPECT_NE(calls[0].args[0].number, 0.0);  // the negation of the flag
    EXPECT_EQ(calls[0].args[1].vt, VT_VARIANT | VT_BYREF);
    EXPECT_EQ(calls[0].args[1].innerVt, VT_ARRAY | VT_BSTR);
    EXPECT_EQ(calls[0].args[1].items, (std::vector<std::string>{"HIER"}));
    EXPECT_EQ(calls[0].args[1].lowerBound, 1);
    EXPECT_EQ(w.lstSelectedFlowsheets, &selection.list);  // borrowed
}

// Each block starts a new wrapper and breaks one step of the start. The message list is cleared
// between blocks because it would otherwise keep growing and spoil the counts.
TEST_F(PipelineTest, StartFailuresAreReported) {
    std::string file = WriteCase(kSmallCase);
    {  // no configured version
        // The version table ends at index 5, so 9 selects nothing and the start stops with a
        // message of its own, distinct from the one for a version that is not installed.
        Settings::SetNumber("VantorVersion", 9);
        CorvelWrapper w;
        EXPECT_EQ(w.InitiateCorvelExtraction(file.c_str(), nullptr, false), 0);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].key, "NoVantorVersion");
    }
    messages.clear();
    {  // a version that is not installed
        // Index 4 is a valid entry and yields 37.0; the failure comes from the installation, and
        // the message carries the version that was looked for.
        Settings::SetNumber("VantorVersion", 4);
        CorvelWrapper w;
        EXPECT_EQ(w.InitiateCorvelExtraction(file.c_str(), nullptr, false), 0);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].key, "IncorrectVantorVersion");
        EXPECT_EQ(messages[0].argument, "37.0");
    }
    messages.clear();
    {  // the solver's folder is missing
        UseRegistry(InstallationRegistry({"38.0"}, {}, {"38.0"}));
        // Puts back the index for 38.0, which the block above changed to 4. The last block depends
        // on this value too.
        Settings::SetNumber("VantorVersion", 5);
        CorvelWrapper w;
        EXPECT_EQ(w.InitiateCorvelExtraction(file.c_str(), nullptr, false), 0);
        ASSERT_EQ(messages.size(), 1u);
        // A missing solver folder is reported under the same key as a missing simulator version,
        // so the key alone does not tell the two apart.
        EXPECT_EQ(messages[0].key, "IncorrectVantorVersion");
    }
    messages.clear();
    {  // the folder holds no component library
        // The fourth argument moves the component library away from the simulator folder. The
        // folder lookups succeed, so this failure returns 0 without a message.
        UseRegistry(InstallationRegistry({"38.0"}, {"38.0"}, {"38.0"}, "/virtual/elsewhere"));
        CorvelWrapper w;
        EXPECT_EQ(w.InitiateCorvelExtraction(file.c_str(), nullptr, false), 0);
        EXPECT_TRUE(messages.empty());
        EXPECT_TRUE(extrabridge::CallLog().empty());
    }
    // Checked once for the four blocks together: these failures go through the message list,
    // whereas the unregistered Pro/II component opens a message box.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PipelineTest, UnregisteredProIIComponentShowsAMessageBox) {
    // This replaces the fixture's registry, under which ProIIStartSendsItsSettings finds the
    // component. No case file is written, as the start ends before one is needed.
    UseRegistry(InstallationRegistry({"38.0"}, {"38.0"}, {"38.0"}));
    CorvelWrapper w;
    EXPECT_EQ(w.InitiateProIIExtraction("plant.json"), 0);
    EXPECT_EQ(boxes, (std::vector<std::string>{"DATAEXTRACT.OLEINTERFACE is not registered!"}));
}

TEST_F(PipelineTest, ProIIStartSendsItsSettings) {
    Settings::SetText("ProIIVersion", "10.2");
    Settings::SetText("BrowseProIIFolder", "/opt/proii");
    std::string file = WriteCase(kSmallCase);
    CorvelWrapper w;
    ASSERT_EQ(w.InitiateProIIExtraction(file.c_str()), 1);
    auto setup = RootCalls(extraction::kDispSetUp);
    ASSERT_EQ(setup.size(), 1u);
    EXPECT_EQ(setup[0].args.at(0).text, "");  // no search path in this mode
    EXPECT_EQ(setup[0].args.at(1).text, file);
    auto version = RootCalls(extraction::kDispProIIVersion), folder = RootCalls(extraction::kDispProIIFolder);
    ASSERT_EQ(version.size(), 1u);
    ASSERT_EQ(folder.size(), 1u);
    // The version goes over as a property put, not as a method call, so the flags are part of what
    // the component sees.
    EXPECT_EQ(version[0].flags, DISPATCH_PROPERTYPUT);
    EXPECT_EQ(version[0].args.at(0).text, "10.2");
    EXPECT_EQ(folder[0].args.at(0).text, "/opt/proii");
    EXPECT_EQ(extrabridge::CallCount(extraction::kDispExtractProII, Target::Root), 1u);
    // Null, not empty text: this mode builds no search path at all.
    EXPECT_EQ(w.szSearchPath, nullptr);
    ASSERT_NE(w.pDataDriver, nullptr);
}

TEST_F(PipelineTest, FailedExtractionStillAttachesAndClosesOnce) {
    // The override must be in place before the start, because the start itself makes the
    // extract-all call.
    extrabridge::SetOverride(extraction::kDispExtractAll, extrabridge::AnswerBool(false), Target::Root);
    std::string file = WriteCase(kSmallCase);
    CorvelWrapper* w = CreateObjectCorvelWrapper();
    EXPECT_EQ(w->InitiateCorvelExtraction(file.c_str(), nullptr, false), 0);
    // The data object is attached although the extraction answered false and the start returned 0.
    // A caller therefore cannot take a non-null driver as a sign of success.
    ASSERT_NE(w->pDataDriver, nullptr);
    EXPECT_NE(w->pDataDriver->m_lpDispatch, nullptr);
    EXPECT_EQ(console.size(), 1u);  // the elapsed time is printed on a failed extraction too
    ReleaseObjectCorvelWrapper(w);
    EXPECT_EQ(extrabridge::CallCount(extraction::kDispCloseExtraction, Target::Root), 1u);
}

TEST_F(PipelineTest, AttachAsksTheSimulatorAndExtractsAll) {
    std::string file = WriteCase(kSmallCase);
    IDispatch* simulator = extrabridge::CreateSimulator();
    {
        // FALSE keeps the driver from releasing the simulator when this block ends. The reference
        // stays with the test, which gives it up in its last line.
        COleDispatchDriver open(simulator, FALSE);
        ASSERT_TRUE(open.InvokeMethod<bool>(extraction::kDispSimulatorOpen, file.c_str()));
    }
    FlowsheetSelection selection({"HIER"});
    CorvelWrapper w;
    // The true flag wins over the selection: HIER is passed, yet the calls below show a full
    // extraction and none by flowsheet.
    ASSERT_EQ(w.InitiateCorvelDovaExtraction(simulator, "38.0", &selection.list, true), 1);
    auto setup = RootCalls(extraction::kDispSetUp);
    ASSERT_EQ(setup.size(), 1u);
    // The file name is empty because the case is already open in the simulator that the component
    // attaches to.
    EXPECT_EQ(setup[0].args.at(1).text, "");
    EXPECT_EQ(extrabridge::CallCount(extraction::kDispAttach, Target::Root), 1u);
    EXPECT_EQ(extrabridge::CallCount(extraction::kDispExtractAll, Target::Root), 1u);
    EXPECT_EQ(extrabridge::CallCount(extraction::kDispExtractFlowsheets, Target::Root), 0u);
    EXPECT_TRUE(console.empty());
    simulator->Release();
}

TEST_F(PipelineTest, UnstartedWrapperMakesNoCallAndReleasesItsTables) {
    // Releasing a null pointer must be harmless, so that a caller may release without testing
    // first.
    ReleaseObjectCorvelWrapper(nullptr);
    CorvelWrapper* w = CreateObjectCorvelWrapper();
    ASSERT_NE(w, nullptr);
    FlowsheetSelection selection({"HIER", "LOOP"});
    // Puts an entry into one table by hand, so that the release has something to free although no
    // start has filled the wrapper.
    Access::StoreText(w->dictParents, "S1", "HIER");
    ReleaseObjectCorvelWrapper(w);
    EXPECT_TRUE(extrabridge::CallLog().empty());
    EXPECT_EQ(selection.list.Length(), 2);
}

TEST_F(PipelineTest, MatchStringIsExactAndCaseSensitive) {
    CTString s("FeedA");
    // Writable arrays are needed because the key parameter is a void pointer, which does not
    // accept a string literal. The result is 1 for a match, the reverse of strcmp, and a single
    // trailing space is enough for 0.
    char same[] = "FeedA", lower[] = "feeda", longer[] = "FeedA ", shorter[] = "Feed";
    EXPECT_EQ(Access::cndMatchString(&s, same), 1);
    EXPECT_EQ(Access::cndMatchString(&s, lower), 0);
    EXPECT_EQ(Access::cndMatchString(&s, longer), 0);
    EXPECT_EQ(Access::cndMatchString(&s, shorter), 0);
}
}  // namespace
