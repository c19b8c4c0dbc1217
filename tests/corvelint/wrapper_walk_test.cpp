// The walk over the six bands, the registry of generated objects and the attribute dispatch.
#include <cstring>

#include "wrapper_fixture.h"

namespace {
// Holds its own copy of the name, because the walk writes each name into the same buffer.
struct Walked {
    std::string name;
    short category;
};

// Runs a whole walk from the first object to the end and keeps the order of the visit.
// GetFirstObject has to come first, and a return other than 1 ends the loop.
std::vector<Walked> WalkAll(CorvelWrapper& w) {
    std::vector<Walked> out;
    char name[256];
    for (short more = w.GetFirstObject(name); more == 1; more = w.GetNextObject(name)) {
        char type[256];
        // No category checked in these tests is -1, so an object whose category was not filled in
        // shows up as a failure.
        short category = -1;
        w.GetObjectType(name, type, &category);
        out.push_back({name, category});
    }
    return out;
}

class WalkTest : public PipelineTest {
  protected:
    // A failed ASSERT here leaves just this helper, not the test that called it. The test goes on
    // with an unstarted wrapper, and its own checks then fail as well.
    void Start(CorvelWrapper& w, const char* caseText) {
        std::string file = WriteCase(caseText);
        ASSERT_EQ(w.InitiateCorvelExtraction(file.c_str(), nullptr, false), 1);
    }
};

TEST_F(WalkTest, BandsAndCategories) {
    CorvelWrapper w;
    Start(w, kSmallCase);  // U=2, F=1, P=0, S=3, W=0
    std::vector<Walked> seen = WalkAll(w);
    // The six objects are 2 units, 1 feeder and 3 streams, visited in that order; the empty bands
    // are stepped over. The feeder block counts as a stream, category 1, although its name speaks
    // of a block.
    ASSERT_EQ(seen.size(), 6u);
    std::vector<std::string> names;
    std::vector<short> categories;
    for (auto& s : seen) names.push_back(s.name), categories.push_back(s.category);
    EXPECT_EQ(names,
              (std::vector<std::string>{"E-100", "HIER.P-1", "FeederBlock_S1", "S1", "HIER.S2", "S3"}));
    EXPECT_EQ(categories, (std::vector<short>{2, 2, 1, 1, 1, 1}));
    char name[256] = "unchanged";
    EXPECT_EQ(w.GetNextObject(name), 0);  // after the end, still 0, name untouched
    EXPECT_STREQ(name, "unchanged");
    // Unit operations are asked for by position minus one.
    auto unitCalls = extrabridge::CallsOf(extraction::kDispUnitOpName);
    ASSERT_EQ(unitCalls.size(), 2u);
    EXPECT_EQ(unitCalls[0].args.at(0).number, 0.0);
    EXPECT_EQ(unitCalls[1].args.at(0).number, 1.0);
}

// A second start on the same wrapper closes the first extraction, lets its root and data objects
// go (the fixture counts live COM objects) and walks only what the second one extracted.
TEST_F(WalkTest, SecondStartClosesTheFirstAndWalksOnlyItsOwnObjects) {
    // Made through the factory so that the release can be placed before the last count, which
    // needs the second close call.
    auto* w = CreateObjectCorvelWrapper();
    Start(*w, R"({"format": 1, "streams": [{"name": "OLD", "class": "MATERIALSTREAM", "massFlow": 1.0}]})");
    ASSERT_EQ(WalkAll(*w).size(), 1u);
    // Taken while the first root and data object are alive. The second start replaces them with
    // its own, so an equal number means that the old ones were let go.
    const LONG aliveAfterFirst = ComObjectsAlive();
    Start(*w, kSmallCase);
    // One close so far: it belongs to the first extraction, while the second is still open until
    // the release below.
    EXPECT_EQ(extrabridge::CallCount(extraction::kDispCloseExtraction, extrabridge::Target::Root), 1u);
    EXPECT_EQ(ComObjectsAlive(), aliveAfterFirst) << "the first root or data object is still held";
    std::vector<std::string> names;
    for (const Walked& each : WalkAll(*w)) names.push_back(each.name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"E-100", "HIER.P-1", "FeederBlock_S1", "S1", "HIER.S2", "S3"}));
    ReleaseObjectCorvelWrapper(w);
    EXPECT_EQ(extrabridge::CallCount(extraction::kDispCloseExtraction, extrabridge::Target::Root), 2u);
}

// A wrapper that was never started, or whose start failed before the data object came, walks
// nothing and asks the component nothing.
TEST_F(WalkTest, UnstartedWrapperWalksNothing) {
    CorvelWrapper never;
    char name[256] = "unchanged";
    EXPECT_EQ(never.GetFirstObject(name), 0);
    // GetFirstObject empties the buffer even when it finds nothing, whereas GetNextObject leaves
    // it alone at the end of a walk.
    EXPECT_STREQ(name, "");
    EXPECT_EQ(never.GetNextObject(name), 0);
    EXPECT_TRUE(extrabridge::CallLog().empty());

    // With this answer the Pro/II start ends before it has a data object. A failed extract-all in
    // the other mode still attaches one, so that mode would not produce this state.
    extrabridge::SetOverride(extraction::kDispExtractProII, extrabridge::AnswerBool(false),
                             extrabridge::Target::Root);
    CorvelWrapper failed;
    // The temporary string from WriteCase lives until the end of the full expression, so its c_str
    // stays valid throughout the call.
    EXPECT_EQ(failed.InitiateProIIExtraction(WriteCase(kSmallCase).c_str()), 0);
    // Drops the calls made by the failed start, leaving the log to show whether the walk asks for
    // something.
    extrabridge::ClearCallLog();
    EXPECT_EQ(failed.GetFirstObject(name), 0);
    EXPECT_TRUE(extrabridge::CallLog().empty());
}

TEST_F(WalkTest, NoProcessStreamWalksNothing) {
    CorvelWrapper w;
    Start(w, R"({"format": 1, "units": [{"name": "E-1", "type": "HEATER"}]})");
    char name[256] = "";
    EXPECT_EQ(w.GetFirstObject(name), 0);
    // The case has a unit, yet its count is not even requested: the absence of streams ends the
    // walk before the unit band is looked at.
    EXPECT_EQ(extrabridge::CallCount(extraction::kDispUnitOpCount), 0u);
}

TEST_F(WalkTest, ObjectsRegisteredDuringTheWalkComeLastWithCategory3) {
    CorvelWrapper w;
    Start(w, kSmallCase);
    char name[256];
    ASSERT_EQ(w.GetFirstObject(name), 1);  // the first unit operation
    // Arrays instead of literals, because the registering function takes a writable char pointer.
    char a[] = "E-100_Q", b[] = "E-100_MIX";
    for (char* n : {a, b})
        if (Access::PopulateNewObjectsList(w, n)) {
            // The caller advances the count, and only for a name that was accepted. Counting a
            // refused duplicate would make the walk expect more names than the list holds.
            ++w.nNewObjects;
            Access::PopulateDefDictionaries(w, n, "VIRTUALSTREAM", 3, "E-100");
        }
    char again[] = "E-100_Q";
    EXPECT_EQ(Access::PopulateNewObjectsList(w, again), 0);  // a name is registered once
    std::vector<std::string> rest;
    std::vector<short> categories;
    for (short more = w.GetNextObject(name); more == 1; more = w.GetNextObject(name)) {
        char type[256];
        short category;
        w.GetObjectType(name, type, &category);
        rest.push_back(name);
        categories.push_back(category);
    }
    // One unit was already visited, so 1 unit, 1 feeder and 3 streams remain, followed by the 2
    // new names. These therefore sit at positions 5 and 6, in the order of registration.
    ASSERT_EQ(rest.size(), 7u);
    EXPECT_EQ(rest[5], "E-100_Q");
    EXPECT_EQ(rest[6], "E-100_MIX");
    EXPECT_EQ(categories[5], 3);
    EXPECT_EQ(w.nNewObjects, 2);
    char parent[256];
    EXPECT_EQ(Access::GetNewObjectParent(w, "E-100_MIX", parent), 1);
    EXPECT_STREQ(parent, "E-100");
}

TEST_F(WalkTest, ParentRuleAndSelectionTest) {
    CorvelWrapper w;
    struct Case {
        const char* name;
        const char* parent;
    } cases[] = {{"S1", ""},          {"HIER.S1", "HIER"}, {"A.B.S1", "A.B"},
                 {"S1@HIER", "HIER"}, {"X.Y@SUB", "SUB"},  {"a@b@c", "c"}};
    // An @ takes precedence over dots, and the text after the last one is the parent: X.Y@SUB
    // gives SUB and a@b@c gives c. Without an @ the parent is what stands before the last dot, so
    // A.B.S1 gives A.B. Without either it is empty.
    for (const auto& c : cases) EXPECT_EQ(Access::GetParentName(w, c.name), c.parent) << c.name;
    char hier[] = "HIER", other[] = "OTHER", empty[] = "";
    EXPECT_TRUE(Access::IsThisFlowSheetSelected(w, hier));  // no selection: all selected
    FlowsheetSelection selection({"MAIN/HIER-2"});
    w.lstSelectedFlowsheets = &selection.list;
    EXPECT_TRUE(Access::IsThisFlowSheetSelected(w, hier));  // contained in a longer entry
    EXPECT_FALSE(Access::IsThisFlowSheetSelected(w, other));
    // Objects of the top level have an empty parent, so empty text must pass even when a selection
    // is set.
    EXPECT_TRUE(Access::IsThisFlowSheetSelected(w, empty));
    // The selection was declared after the wrapper and is destroyed before it, so the borrowed
    // pointer is taken back here. This also shows that the filter ends with the pointer.
    w.lstSelectedFlowsheets = nullptr;
    EXPECT_TRUE(Access::IsThisFlowSheetSelected(w, other));
}

TEST_F(WalkTest, RegistryFacts) {
    CorvelWrapper w;
    Access::PopulateDefDictionaries(w, "X", "CONDENSER", 4, "COL-1");  // no type for category 4
    EXPECT_EQ(w.dictNewObjectTypes->Length() + w.dictStreamTypes->Length() + w.dictUnitOpTypes->Length(), 0);
    char out[256];
    EXPECT_EQ(Access::GetNewObjectParent(w, "X", out), 1);
    EXPECT_STREQ(out, "COL-1");
    // Null texts and a stage of -1 must leave no entry at all, as an empty entry would make a
    // later lookup report success.
    Access::PopulateInfoDictionaries(w, "Y", nullptr, nullptr, nullptr, -1, nullptr, nullptr, nullptr);
    for (CTDictionary* d : {w.dictInlets, w.dictOutlets, w.dictEnergyStreams, w.dictStageIndexes,
                            w.dictPhases, w.dictPumpAroundIDs, w.dictUtilityNames})
        EXPECT_EQ(d->Length(), 0);
    // Starts at 7 so that the -1 expected below must have been written by the failed lookup.
    int stage = 7;
    EXPECT_EQ(Access::GetNewObjectStageIndex(w, "never", &stage), 0);
    EXPECT_EQ(stage, -1);
    // Stage 0 must be stored and found again; a test for greater than zero in the store would lose
    // it.
    Access::PopulateInfoDictionaries(w, "Y", "IN", nullptr, nullptr, 0, "L", nullptr, "LP Steam");
    EXPECT_EQ(Access::GetNewObjectStageIndex(w, "Y", &stage), 1);
    EXPECT_EQ(stage, 0);
    EXPECT_EQ(Access::GetNewObjectParent(w, "nothing", out), 0);
    EXPECT_STREQ(out, "");
}

TEST_F(WalkTest, ObjectPropertiesAndVectors) {
    CorvelWrapper w;
    double heat[] = {12.5, 99.0};
    // With a count of 0 the first number alone is the property, so 12.5 is read back and 99.0
    // plays no part.
    Access::SetObjectProperty(w, "S1", heat, "HeatFlow", 0);
    double got = 0;
    EXPECT_EQ(Access::GetObjectProperty(w, "S1", &got, "HeatFlow", nullptr), 1);
    EXPECT_EQ(got, 12.5);
    double curve[] = {1.0, 2.0, 3.0};
    Access::SetObjectProperty(w, "S1", curve, "Curve", 3);
    int count = 0;
    // The array is not copied to the caller: value may be null here, count receives the length and
    // the numbers are read from pdPropertyVector.
    EXPECT_EQ(Access::GetObjectProperty(w, "S1", nullptr, "Curve", &count), 1);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(w.pdPropertyVector[0], 1.0);
    EXPECT_EQ(w.pdPropertyVector[2], 3.0);
    double other[] = {5.0};
    Access::SetObjectProperty(w, "S2", other, "Curve", 1);
    // After this call a pointer kept from the read of S1 would be stale, so the checks on the
    // first array had to come before it.
    EXPECT_EQ(Access::GetObjectProperty(w, "S2", nullptr, "Curve", &count), 1);  // frees the first array
    EXPECT_EQ(count, 1);
    EXPECT_EQ(w.pdPropertyVector[0], 5.0);
    EXPECT_EQ(Access::GetObjectProperty(w, "S3", &got, "HeatFlow", nullptr), 0);
    // A known object without this property is a miss, just like the unknown object in the line
    // above.
    EXPECT_EQ(Access::GetObjectProperty(w, "S1", &got, "Missing", nullptr), 0);
}

TEST_F(WalkTest, DispatchByCategoryAndType) {
    CorvelWrapper w;
    Start(w, kSmallCase);
    // The walk is run for its effect on the wrapper, which sees each object and its type before
    // attributes are asked for.
    std::vector<Walked> seen = WalkAll(w);
    CTValue v;
    v.SetValue("untouched");
    EXPECT_EQ(w.GetAttribute("FeederBlock_S1", "Outlets", 1, &v), 1);  // the feed getter
    EXPECT_EQ(v.GetSubvalueCount(), 1);
    CTValue u;
    u.SetValue("untouched");
    // The same name and attribute as above, with a category other than 1, must be refused with 0.
    // The value keeps its text and gains no subvalue, so a caller may go on using what it held
    // before.
    for (short category : {0, 2, 3, 4}) {
        EXPECT_EQ(w.GetAttribute("FeederBlock_S1", "Outlets", category, &u), 0) << category;
        EXPECT_EQ(u.GetAsString(), "untouched");
        EXPECT_EQ(u.GetSubvalueCount(), 0);
    }
    CTValue t;
    EXPECT_EQ(w.GetAttribute("S1", "Temperature", 1, &t), 1);
    EXPECT_DOUBLE_EQ(t.GetAsDouble(), 25.0);
    CTValue empty;
    Access::SetCTSubvalue(w, &empty, "");
    EXPECT_EQ(empty.GetSubvalueCount(), 0);
}

TEST_F(WalkTest, EnergyStreamTypesShareTheirGetter) {
    CorvelWrapper w;
    // No start is needed: the dispatch finds its getter through the type stored under the name, so
    // filling the tables by hand is enough.
    Access::StoreText(w.dictStreamTypes, "Q1", "HEATSTREAM");
    Access::StoreText(w.dictStreamTypes, "W1", "WORKSTREAM");
    double watts[] = {2500.0};
    Access::SetObjectProperty(w, "Q1", watts, "HeatFlow", 0);
    Access::SetObjectProperty(w, "W1", watts, "HeatFlow", 0);
    for (const char* n : {"Q1", "W1"}) {
        CTValue v;
        EXPECT_EQ(w.GetAttribute(n, "HeatFlow", 1, &v), 1) << n;
        // The stored 2500 comes back as 2.5, so the getter divides by 1000 for both stream types.
        EXPECT_DOUBLE_EQ(v.GetAsDouble(), 2.5);
    }
}
}  // namespace
