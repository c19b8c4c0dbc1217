// The translation loops: items from extracted objects through the data map and map sets, the
// failure rules of the two loops, refreshes and duplicate stream items.
#include <tuple>

#include "corvelint/corvelbuild.h"
#include "corvelint/duplicates.h"
#include "platform/framework/case.h"
#include "platform/framework/ctitem.h"
#include "platform/framework/exceptions.h"
#include "platform/framework/model.h"
#include "platform/framework/tolvaninterface.h"
#include "tools/host/modelfile.h"
#include "wrapper_fixture.h"

namespace {
// A type leads to a class through itemMappings, and the class to a map set by name:
// "MATERIALSTREAM" gives "ppMaterialStream", then "ppMaterialStream::TalkToCorvel". "Inlets" comes
// first so that a leftover sub-value would show in the mappings after it. The blank mapping and
// "NoSuchVariable" must not make an item fail. The refresh set holds Pressure alone, which the
// full set writes to "Plain" instead, so a value in "Pressure" tells which set ran.
const char* kTestModel = R"({
  "format": 1,
  "classes": [
    {"name": "stream", "variables": ["MySubFlowsheet", {"name": "Temperature", "units": "K?"}, "T", "Pressure",
                                     "MassFlow", "Inlets", "Outlets", "Plain", "Default", "BriscaName"]},
    {"name": "ppFeedOrProductBlock", "variables": ["Outlets"]}
  ],
  "itemMappings": {"MATERIALSTREAM": "ppMaterialStream", "FEED": "ppFeedOrProductBlock"},
  "mapSets": [
    {"name": "ppMaterialStream::TalkToCorvel", "mappings": [
      {"variablePath": "Inlets"},
      {"externalName": "Temperature", "variablePath": "T", "units": "C"},
      {"variablePath": "Temperature"},
      {"externalName": "Pressure", "variablePath": "Plain"},
      {"externalName": "", "variablePath": ""},
      {"variablePath": "NoSuchVariable", "units": "C"},
      {"variablePath": "Outlets"},
      {"variablePath": "MassFlow", "units": "kg/s"}
    ]},
    {"name": "ppMaterialStream::TalkToCorvelRefresh", "mappings": [{"variablePath": "Pressure", "units": "kPa"}]},
    {"name": "ppMaterialStream::TalkToProII", "mappings": [
      {"variablePath": "Temperature", "units": "C", "defaultValue": "-1"},
      {"externalName": "MassFlow", "variablePath": "Default", "defaultValue": "7.5"}
    ]},
    {"name": "ppFeedOrProductBlock::TalkToCorvel", "mappings": [{"variablePath": "Outlets"}]}
  ]
})";

// Runs both loops against one target case that outlives each wrapper, so a second Translate() in a
// test meets the items left by the first.
class TranslateTest : public PipelineTest {
  protected:
    void SetUp() override {
        PipelineTest::SetUp();
        std::string error;
        ASSERT_TRUE(LoadModelText(kTestModel, "test model", model, &error)) << error;
        // The case keeps the model's address, so the model is loaded first and is declared before
        // `target`, which makes it outlive the case.
        target = std::make_unique<Case>(&model);
    }
    void TearDown() override {
        // The case goes before the base class finishes, so its items are no longer alive when the
        // base fixture counts what is left.
        target.reset();
        PipelineTest::TearDown();
    }

    // Starts and translates; the failed names are returned.
    std::vector<std::string> Translate(const char* caseText, bool proii = false, bool withFailedList = true) {
        std::string file = WriteCase(caseText);
        // A new wrapper for each call: nothing extracted earlier carries over, and only `target`
        // links two runs.
        CorvelWrapper* w = CreateObjectCorvelWrapper();
        short started = proii ? w->InitiateProIIExtraction(file.c_str())
                              : w->InitiateCorvelExtraction(file.c_str(), nullptr, false);
        // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
        EXPECT_EQ(started, 1);
        CTList failed;
        // A null list is a case of its own: the PRO/II loop writes the failing mapping's default
        // without a list and leaves the variable empty with one. The returned names are then empty
        // whatever failed.
        CTList* list = withFailedList ? &failed : nullptr;
        status = proii ? TranslateProIICaseToTolvan(w, target.get(), &model, list)
                       : TranslateCorvelCaseToTolvan(w, target.get(), &model, list);
        ReleaseObjectCorvelWrapper(w);
        return TakeNames(failed);
    }

    // Null when the case has no such item. The checks dereference the result at once, so the item
    // has to exist.
    CTValue* Var(const char* item, const char* variable) {
        CTItem* i = target->FindByName(item);
        return i ? i->GetVariable(variable) : nullptr;
    }

    Model model;
    std::unique_ptr<Case> target;
    // Neither 0 nor 1, the loops' two answers in these tests, so a check made without a
    // translation fails.
    short status = -1;
};

TEST_F(TranslateTest, MappingRules) {
    std::vector<std::string> failed = Translate(kSmallCase);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(failed, (std::vector<std::string>{"S3"}));  // mass flow 0: unusable
    // The simulator loop drops an item that failed; the PRO/II loop keeps it, as the tests below
    // show.
    EXPECT_EQ(target->FindByName("S3"), nullptr);
    ASSERT_NE(target->FindByName("S1"), nullptr);
    EXPECT_STREQ(target->FindByName("S1")->_get_szClassName(), "ppMaterialStream");
    // External name asked, value lands in the variable path, with the mapping's units.
    EXPECT_DOUBLE_EQ(Var("S1", "T")->GetAsDouble(), 25.0);
    EXPECT_STREQ(Var("S1", "T")->GetUnits(), "C");
    // Only a variable path: it is the attribute too; no units in the mapping: the variable keeps its own.
    EXPECT_DOUBLE_EQ(Var("S1", "Temperature")->GetAsDouble(), 25.0);
    EXPECT_STREQ(Var("S1", "Temperature")->GetUnits(), "K?");
    // The mapping asks for "Pressure" and stores it in "Plain": 500000 Pa arrives as 500 kPa.
    // Neither the mapping nor the variable declares units, so the units text stays empty.
    EXPECT_DOUBLE_EQ(Var("S1", "Plain")->GetAsDouble(), 500000.0 / 1000.0);
    EXPECT_STREQ(Var("S1", "Plain")->GetUnits(), "");
    // Nothing of the "Inlets" answer (a sub-value) leaks into the variables mapped after it.
    EXPECT_EQ(Var("S1", "Inlets")->GetSubvalueCount(), 1);
    EXPECT_EQ(Var("S1", "T")->GetSubvalueCount(), 0);
    EXPECT_EQ(Var("S1", "Temperature")->GetSubvalueCount(), 0);
    // A getter that answers without setting a value stores "<empty>": HIER.S2 goes nowhere.
    EXPECT_EQ(Var("HIER.S2", "Outlets")->GetAsString(), "<empty>");
    EXPECT_EQ(Var("HIER.S2", "Outlets")->GetSubvalueCount(), 0);
    // The feeder block has its own class and map set.
    EXPECT_STREQ(target->FindByName("FeederBlock_S1")->_get_szClassName(), "ppFeedOrProductBlock");
    EXPECT_EQ(Var("FeederBlock_S1", "Outlets")->GetSubvalueByIndex(0)->GetAsString(), "S1");
    // A unit whose block type has no item mapping here keeps its block type as class, with the
    // variables of "stream" only.
    ASSERT_NE(target->FindByName("E-100"), nullptr);
    EXPECT_STREQ(target->FindByName("E-100")->_get_szClassName(), "HX2SIDE");
    // The ten entries that kTestModel lists for "stream".
    EXPECT_EQ(target->FindByName("E-100")->GetVariableCount(), 10);
}

TEST_F(TranslateTest, TypeWithoutItemMappingKeepsTheTypeAsClass) {
    std::string error;
    Model bare;
    ASSERT_TRUE(LoadModelText(R"({"format": 1, "classes": [{"name": "stream", "variables": ["Temperature"]}],
                                  "itemMappings": {}})",
                              "bare", bare, &error))
        << error;
    // The case and the loop get the same model. Translate() would pass the fixture's model to the
    // loop, so this test runs the steps itself.
    target->SetModel(&bare);
    std::string file = WriteCase(kSmallCase);
    CorvelWrapper w;
    ASSERT_EQ(w.InitiateCorvelExtraction(file.c_str(), nullptr, false), 1);
    EXPECT_EQ(TranslateCorvelCaseToTolvan(&w, target.get(), &bare, nullptr), 1);
    // S3 fails in MappingRules because its mass flow is asked for. Here it must survive.
    CTItem* s3 = target->FindByName("S3");  // no map set, so nothing read and nothing failed
    ASSERT_NE(s3, nullptr);
    EXPECT_STREQ(s3->_get_szClassName(), "MATERIALSTREAM");
    EXPECT_EQ(s3->GetVariableCount(), 1);
    EXPECT_FALSE(s3->GetVariable("Temperature")->HasValue());
}

TEST_F(TranslateTest, NullPointersAreReportedWithTheirLines) {
    CorvelWrapper w;
    for (bool proii : {false, true}) {
        // The line that the error carries depends on the null argument: target, model and wrapper
        // give 195, 196 and 197 in the simulator loop, and 583, 584 and 585 in the PRO/II loop.
        // One pointer is null at a time, so the order of the checks is not tested.
        int base = proii ? 583 : 195;
        std::vector<std::tuple<CorvelWrapper*, ::Case*, Model*, int>> cases = {
            {&w, nullptr, &model, base},
            {&w, target.get(), nullptr, base + 1},
            {nullptr, target.get(), &model, base + 2}};
        for (auto& [wrapper, c, m, line] : cases) {
            try {
                proii ? TranslateProIICaseToTolvan(wrapper, c, m, nullptr)
                      : TranslateCorvelCaseToTolvan(wrapper, c, m, nullptr);
                // Without this, a call that returns normally would pass unnoticed.
                ADD_FAILURE() << "no failure for line " << line;
            } catch (const FrameworkError& e) {
                EXPECT_EQ(e.Line(), line);
                EXPECT_EQ(e.Source(), "corvelbuild");
            }
        }
    }
}

// The exported loops take any wrapper a host made; one that was never started gives no items and
// answers 0, for both loops.
TEST_F(TranslateTest, UnstartedWrapperTranslatesNothing) {
    for (bool proii : {false, true}) {
        SCOPED_TRACE(proii ? "PRO/II loop" : "simulator loop");
        CorvelWrapper* w = CreateObjectCorvelWrapper();
        CTList failed;
        short answer = proii ? TranslateProIICaseToTolvan(w, target.get(), &model, &failed)
                             : TranslateCorvelCaseToTolvan(w, target.get(), &model, &failed);
        ReleaseObjectCorvelWrapper(w);
        EXPECT_EQ(answer, 0);
        EXPECT_EQ(target->GetItemCount(), 0);
        EXPECT_EQ(failed.Length(), 0);
        // The loop has to stop before it asks the component for anything, not merely discard what
        // it got.
        EXPECT_TRUE(extrabridge::CallLog().empty());
    }
}

TEST_F(TranslateTest, RefreshUpdatesInPlaceAndSkipsMissingObjects) {
    Translate(kSmallCase);
    CTItem* keep = new CTItem("NotInTheSimulation", "ppMaterialStream");
    // The test's own reference covers the time until Add(). The case then holds one of its own, so
    // the item lives on after Release().
    keep->AddRef();
    target->Add(keep, 0);
    keep->Release();
    // The first run left "Pressure" unwritten, since its map set sends that attribute to "Plain".
    // Only the refresh set can turn this 1 into 500.
    target->FindByName("S1")->GetVariable("Pressure")->SetValue(1.0);
    target->DeleteItem("HIER.S2");  // an object that the case lacks
    // Taken after the addition and the deletion: a refresh must neither remove the extra item nor
    // bring HIER.S2 back.
    const long before = target->GetItemCount();
    target->SetCaseRefresh(true);
    Translate(kSmallCase);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(target->GetItemCount(), before);
    EXPECT_NE(target->FindByName("NotInTheSimulation"), nullptr);
    EXPECT_EQ(target->FindByName("HIER.S2"), nullptr);
    EXPECT_DOUBLE_EQ(Var("S1", "Pressure")->GetAsDouble(), 500.0);
    EXPECT_STREQ(Var("S1", "Pressure")->GetUnits(), "kPa");
}

TEST_F(TranslateTest, ProIIKeepsAFailedItemWithTheMappingsDefault) {
    // PRO/II loop, null failed list.
    Translate(kSmallCase, true, false);
    EXPECT_EQ(status, 1);
    CTItem* s3 = target->FindByName("S3");
    ASSERT_NE(s3, nullptr);  // kept
    // This mapping comes before the failing one and its value stays: 300 K is 26.85 C, not the
    // mapping's default of -1.
    EXPECT_DOUBLE_EQ(Var("S3", "Temperature")->GetAsDouble(), 300.0 - 273.15);
    EXPECT_DOUBLE_EQ(Var("S3", "Default")->GetAsDouble(), 7.5);  // the failing mapping's default
    // S1 has a usable mass flow, so the same mapping stores 4 and its default of 7.5 is not used.
    EXPECT_DOUBLE_EQ(Var("S1", "Default")->GetAsDouble(), 4.0);
}

TEST_F(TranslateTest, ProIIWithAFailedListNamesTheItemAndWritesNoDefault) {
    target->SetCaseRefresh(true);  // a refreshed case is rebuilt all the same
    CTItem* stale = new CTItem("Stale", "x");
    stale->AddRef();
    target->Add(stale, 0);
    stale->Release();
    std::vector<std::string> failed = Translate(kSmallCase, true, true);
    EXPECT_EQ(failed, (std::vector<std::string>{"S3"}));
    // Unlike a simulator refresh, which keeps items that the simulation lacks, this loop starts
    // from an emptied case.
    EXPECT_EQ(target->FindByName("Stale"), nullptr);
    ASSERT_NE(target->FindByName("S3"), nullptr);
    // Same failure as in the test above, but the caller learns of it through the list, so 7.5 is
    // not written.
    EXPECT_FALSE(Var("S3", "Default")->HasValue());
}

TEST_F(TranslateTest, ReadCorvelCaseFillsTheDefaultCase) {
    TolvanInterface host(target.get());
    std::string file = WriteCase(kSmallCase);
    // The next call passes no host, so the case to fill can come only from this global. It points
    // at a local object and has to be cleared before the test ends.
    TolvanInterface::_set_ppiLatest(&host);
    EXPECT_EQ(ReadCorvelCase(file.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, false), target.get());
    EXPECT_NE(target->FindByName("S1"), nullptr);
    EXPECT_EQ(target->FindByName("S3"), nullptr);
    Case other(&model);
    EXPECT_EQ(ReadProIICase(file.c_str(), &other, &host), &other);
    // The same file gives S3 here and not above: each reader keeps its loop's rule for failed
    // items.
    EXPECT_NE(other.FindByName("S3"), nullptr);
    Settings::SetNumber("VantorVersion", 9);
    EXPECT_EQ(ReadCorvelCase(file.c_str(), nullptr, &host, nullptr, nullptr, nullptr, false), nullptr);
    // 9 alone made the read answer null. With 5 back in place, the next null comes from the file
    // that holds no objects.
    Settings::SetNumber("VantorVersion", 5);
    std::string empty = WriteFile("empty.json", R"({"format": 1})");
    EXPECT_EQ(ReadCorvelCase(empty.c_str(), nullptr, &host, nullptr, nullptr, nullptr, false), nullptr);
    // The items of the earlier read are gone although this one answered null.
    EXPECT_EQ(target->GetItemCount(), 0);
    TolvanInterface::_set_ppiLatest(nullptr);
}

// ---- duplicate stream items ----

CTItem* AddStream(Case& c, const char* name, const char* cls, double temperature,
                  const char* brisca = nullptr) {
    CTItem* item = new CTItem(name, cls);
    item->AddRef();
    for (const char* v : {"Temperature", "MassFlow", "HeatFlow", "MolarEnthalpy", "MassEnthalpy", "Pressure",
                          "MolecularWeight", "VapourFraction", "BriscaName"})
        item->AddVariable(v, new CTValue);
    // One number goes into all eight variables, so a test can check whichever it likes for a copy.
    // A negative temperature leaves them without values.
    if (temperature >= 0)
        for (const char* v : {"Temperature", "MassFlow", "HeatFlow", "MolarEnthalpy", "MassEnthalpy",
                              "Pressure", "MolecularWeight", "VapourFraction"})
            item->GetVariable(v)->SetValue(temperature);
    // Names the item's source. Without it the variable exists but is empty, as for a plain stream.
    if (brisca) item->GetVariable("BriscaName")->SetValue(brisca);
    c.Add(item, 0);
    // The returned pointer is borrowed: it is good as long as the case holds the item.
    item->Release();
    return item;
}

TEST(DuplicatesTest, CopiesFromTheSourceOnlyWhenRefreshing) {
    Case c;
    CTItem* source = AddStream(c, "S1", "ppMaterialStream", 50);
    source->GetVariable("Pressure")->ClearScalar();  // holds no value: the duplicate keeps its own
    // Only this one qualifies. The next three each miss one condition: no item "S9" exists, the
    // class differs, or "duplicate" is in lower case. They start at 10 and would show 50 if they
    // were copied to.
    CTItem* dup = AddStream(c, "S1 Duplicate", "ppMaterialStream", 10, "S1");
    CTItem* orphan = AddStream(c, "S9 Duplicate", "ppMaterialStream", 10, "S9");
    CTItem* otherClass = AddStream(c, "S1 Duplicate X", "ppEnergyStream", 10, "S1");
    CTItem* lower = AddStream(c, "S1 duplicate", "ppMaterialStream", 10, "S1");
    UpdateAllDuplicateItems(&c);  // not refreshing: nothing
    EXPECT_EQ(dup->GetVariable("Temperature")->GetAsDouble(), 10);
    c.SetCaseRefresh(true);
    UpdateAllDuplicateItems(&c);
    UpdateAllDuplicateItems(nullptr);
    EXPECT_EQ(dup->GetVariable("Temperature")->GetAsDouble(), 50);
    EXPECT_EQ(dup->GetVariable("VapourFraction")->GetAsDouble(), 50);
    EXPECT_EQ(dup->GetVariable("Pressure")->GetAsDouble(), 10);
    EXPECT_EQ(orphan->GetVariable("Temperature")->GetAsDouble(), 10);
    EXPECT_EQ(otherClass->GetVariable("Temperature")->GetAsDouble(), 10);
    EXPECT_EQ(lower->GetVariable("Temperature")->GetAsDouble(), 10);
    // A null on either side must simply return; nothing is compared afterwards.
    UpdateDuplicateStrmItem(nullptr, source);
    UpdateDuplicateStrmItem(dup, nullptr);
}

// After each refreshed object the tracker leaves the duplicates as the full update would: a
// source's duplicates and theirs follow it, a duplicate that names another source follows that
// one, and an object that is neither changes nothing.
TEST(DuplicatesTest, TheTrackerFollowsSourcesChainsAndRenamedSources) {
    Case c;
    c.SetCaseRefresh(true);
    CTItem* s1 = AddStream(c, "S1", "ppMaterialStream", 50);
    CTItem* s2 = AddStream(c, "S2", "ppMaterialStream", 60);
    CTItem* plain = AddStream(c, "P1", "ppMaterialStream", 5);
    CTItem* d1 = AddStream(c, "S1 Duplicate", "ppMaterialStream", 1, "S1");
    CTItem* d2 = AddStream(c, "S1 Duplicate 2", "ppMaterialStream", 1, "S1 Duplicate");
    CTItem* d3 = AddStream(c, "S2 Duplicate", "ppMaterialStream", 1, "S2");  // a duplicate only
    auto temperature = [](CTItem* item) { return item->GetVariable("Temperature")->GetAsDouble(); };
    // Built once all the streams exist. It is told of each refreshed object by name and reads the
    // current values from the case.
    DuplicateTracker tracker(&c);
    tracker.AfterObject("P1");  // the first object: every duplicate updated
    EXPECT_EQ(temperature(d1), 50);
    EXPECT_EQ(temperature(d2), 50);

    // S1 changes without being announced. The three calls that follow name no source or duplicate,
    // so the duplicates must stay at 50 until S1 itself is reported.
    s1->GetVariable("Temperature")->SetValue(70.0);
    plain->GetVariable("Temperature")->SetValue(7.0);
    tracker.AfterObject("P1");
    tracker.AfterObject("no such object");
    tracker.AfterObject(nullptr);
    EXPECT_EQ(temperature(d1), 50);
    tracker.AfterObject("S1");
    EXPECT_EQ(temperature(d1), 70);
    EXPECT_EQ(temperature(d2), 70);

    // The source is renamed between calls, so links noted earlier are stale. Announcing the
    // duplicate makes it take 60 from S2, and d2 follows through the chain.
    d1->GetVariable("BriscaName")->SetValue("S2");
    tracker.AfterObject("S1 Duplicate");
    EXPECT_EQ(temperature(d1), 60);
    EXPECT_EQ(temperature(d2), 60);
    s1->GetVariable("Temperature")->SetValue(80.0);
    s2->GetVariable("Temperature")->SetValue(90.0);
    tracker.AfterObject("S1");
    // Still 60: d1 no longer follows S1 (80), and S2's 90 has not been announced.
    EXPECT_EQ(temperature(d1), 60);
    tracker.AfterObject("S2");
    EXPECT_EQ(temperature(d1), 90);
    EXPECT_EQ(temperature(d2), 90);
    EXPECT_EQ(temperature(d3), 90);
    // S1 has no duplicate left at this point, yet d3 must find it and take the 80 set above.
    d3->GetVariable("BriscaName")->SetValue("S1");
    tracker.AfterObject("S2 Duplicate");
    EXPECT_EQ(temperature(d3), 80);
}

TEST_F(TranslateTest, RefreshBringsDuplicatesInStep) {
    std::string error;
    Model m;
    // The example model is used because kTestModel's refresh set covers Pressure alone, while this
    // test needs Temperature and MassFlow refreshed.
    ASSERT_TRUE(LoadModelFile(std::string(CORVEL_SOURCE_DIR) + "/examples/model.json", m, &error)) << error;
    target->SetModel(&m);
    std::string file = WriteCase(kSmallCase);
    {
        CorvelWrapper w;
        ASSERT_EQ(w.InitiateCorvelExtraction(file.c_str(), nullptr, false), 1);
        TranslateCorvelCaseToTolvan(&w, target.get(), &m, nullptr);
    }
    // A duplicate of S1 and a duplicate of that duplicate, both stale.
    CTItem* d1 = AddStream(*target, "S1 Duplicate", "ppMaterialStream", 1, "S1");
    CTItem* d2 = AddStream(*target, "S1 Duplicate 2", "ppMaterialStream", 1, "S1 Duplicate");
    // Three values tell the outcomes apart: 1 means not copied, 0 means copied before S1 was
    // refreshed, and 25 means copied afterwards.
    target->FindByName("S1")->GetVariable("Temperature")->SetValue(0.0);
    target->SetCaseRefresh(true);
    CorvelWrapper w;
    ASSERT_EQ(w.InitiateCorvelExtraction(file.c_str(), nullptr, false), 1);
    EXPECT_EQ(TranslateCorvelCaseToTolvan(&w, target.get(), &m, nullptr), 1);
    EXPECT_DOUBLE_EQ(target->FindByName("S1")->GetVariable("Temperature")->GetAsDouble(), 25.0);
    EXPECT_DOUBLE_EQ(d1->GetVariable("Temperature")->GetAsDouble(), 25.0);
    EXPECT_DOUBLE_EQ(d1->GetVariable("MassFlow")->GetAsDouble(), 4.0);
    EXPECT_DOUBLE_EQ(d2->GetVariable("Temperature")->GetAsDouble(), 25.0);
}
}  // namespace
