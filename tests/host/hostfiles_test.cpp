// The host's file formats: the model file and the case JSON view, written and read back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/framework/case.h"
#include "platform/framework/ctitem.h"
#include "platform/framework/ctref.h"
#include "platform/framework/model.h"
#include "tools/host/casejson.h"
#include "tools/host/modelfile.h"

namespace {
// Models are loaded from text, cases are built by hand, and both are checked through what can be
// asked of them afterwards. The model tests go from LoadModelText or LoadModelFile to a Model,
// which then answers for its classes, its data map and its map sets. The case tests go from CTItem
// and CTValue objects through WriteCaseJson to a text, and from there through ReadCaseJsonText
// into a second Case. Whole cases are compared by writing both and comparing the texts. Each test
// makes its own Model or Case, so none depends on another having run.
const char* kModel = R"({
  "format": 1,
  "classes": [{"name": "stream", "variables": ["Inlets", {"name": "Temperature", "units": "C"}]}],
  "itemMappings": {"MATERIALSTREAM": "ppMaterialStream"},
  "mapSets": [{"name": "ppMaterialStream::TalkToCorvel",
               "mappings": [{"externalName": "T", "variablePath": "Temperature", "units": "C", "defaultValue": "25"},
                            {"variablePath": "Inlets"}]}]
})";

// Running the constructor again on the same item must succeed without adding the variables a
// second time, so the count stays at 2 after two calls.
TEST(ModelTest, ConstructorGivesTheClassVariablesOnce) {
    Model model;
    std::string error;
    ASSERT_TRUE(LoadModelText(kModel, "test", model, &error)) << error;
    CTItem item("S1", "stream");
    EXPECT_EQ(model.InvokeMethod(&item, "Constructor", nullptr, nullptr), 1);
    EXPECT_EQ(model.InvokeMethod(&item, "Constructor", nullptr, nullptr), 1);
    ASSERT_EQ(item.GetVariableCount(), 2);
    // Variables keep the order of the class's list. The list takes a bare name or an object with
    // units, and both forms appear in kModel.
    EXPECT_STREQ(item.GetVariableName(0), "Inlets");
    EXPECT_STREQ(item.GetVariable("Temperature")->GetUnits(), "C");
    CTItem unknown("X", "noSuchClass");
    // A class the model does not hold gives 0, and so does a method other than the constructor on
    // a class it does hold. Neither is reported in any other way.
    EXPECT_EQ(model.InvokeMethod(&unknown, "Constructor", nullptr, nullptr), 0);
    EXPECT_EQ(model.InvokeMethod(&item, "Destructor", nullptr, nullptr), 0);
}

TEST(ModelTest, DataMapAndMapSetWalk) {
    Model model;
    std::string error;
    ASSERT_TRUE(LoadModelText(kModel, "test", model, &error)) << error;
    // The data map belongs to a loaded model: after a failed load this pointer is null, as
    // ModelFileErrorsNameThePlace checks.
    Tolvan2ExternalDataMap* map = model._get_pdatamapThe();
    ASSERT_NE(map, nullptr);
    EXPECT_STREQ(map->RetrieveItemMapping("MATERIALSTREAM"), "ppMaterialStream");
    // A lookup that finds nothing gives a null pointer, so callers have to test the result before
    // using it.
    EXPECT_EQ(map->RetrieveItemMapping("FEED"), nullptr);
    EXPECT_EQ(map->RetrieveMapSet("ppMaterialStream::TalkToProII"), nullptr);
    MapSet* set = map->RetrieveMapSet("ppMaterialStream::TalkToCorvel");
    ASSERT_NE(set, nullptr);
    VariableMapping* m = set->GetFirstMapping();
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->szExternalName, "T");
    EXPECT_STREQ(m->szDefaultValue, "25");
    // GetNextMapping takes no position and goes on from the call before it, so a walk has to begin
    // with GetFirstMapping. Here the two mappings come in file order and the third call gives
    // null.
    m = set->GetNextMapping();
    ASSERT_NE(m, nullptr);
    // The second mapping has only a variablePath. Fields left out of the file read as empty texts,
    // not as null pointers; EXPECT_STREQ would tell the two apart.
    EXPECT_STREQ(m->szExternalName, "");
    EXPECT_STREQ(m->szUnits, "");
    EXPECT_EQ(set->GetNextMapping(), nullptr);
}

// A syntax error is placed by line and column, a wrong field by its JSON path. The lone "{" is
// reported at column 2, one past its only character, because that is where the text ends.
TEST(ModelTest, ModelFileErrorsNameThePlace) {
    struct Case {
        const char* text;
        // Only a part of the message, searched for with find, so wording around it may change
        // without failing the test.
        const char* expected;
    } cases[] = {
        {"{", "m.json: line 1, column 2: "},
        {R"({"format": 2})", "/format: must be 1"},
        {R"({"format": 1, "clases": []})", "/clases: unknown field"},
        {R"({"format": 1, "classes": [{"name": "a", "variables": [{"nam": "x"}]}]})",
         "/classes/0/variables/0/nam: unknown field"},
        {R"({"format": 1, "classes": [{"name": "a"}, {"name": "a"}]})", "class \"a\" is listed twice"},
        {R"({"format": 1, "mapSets": [{"name": "x", "mappings": [{"units": 3}]}]})",
         "/mapSets/0/mappings/0/units: must be a text"},
    };
    for (const auto& c : cases) {
        Model model;
        std::string error;
        EXPECT_FALSE(LoadModelText(c.text, "m.json", model, &error)) << c.text;
        EXPECT_NE(error.find("m.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        // A refused file leaves no trace, even where part of it was good: in the case with class
        // "a" listed twice, the first "a" is valid and still must not be in the model.
        EXPECT_EQ(model._get_pdatamapThe(), nullptr);
        EXPECT_TRUE(model.ClassNames().empty());
    }
}

TEST(ModelTest, DefaultModelLoads) {
    Model model;
    std::string error;
    // CORVEL_SOURCE_DIR has to be defined by the build as a string; the test reads the example
    // model from the source tree, so renaming a class or map set there fails here.
    ASSERT_TRUE(LoadModelFile(std::string(CORVEL_SOURCE_DIR) + "/examples/model.json", model, &error))
        << error;
    for (const char* cls : {"stream", "ppMaterialStream", "htHeatExchanger", "htHeater", "htCooler",
                            "ppMixer", "ppTee", "ppFeedOrProductBlock"})
        EXPECT_NE(model.FindClass(cls), nullptr) << cls;
    for (const char* set : {"ppMaterialStream::TalkToCorvel", "ppMaterialStream::TalkToCorvelRefresh",
                            "ppMaterialStream::TalkToProII"})
        EXPECT_NE(model._get_pdatamapThe()->RetrieveMapSet(set), nullptr) << set;
}

// The case covers each kind of value the view has to keep: a number with units, nested sub-values,
// texts, NaN, an integer and an empty variable.
TEST(CaseJsonTest, RoundTripIsLossless) {
    Case c;
    CTRef<CTItem> item = CTRef<CTItem>::Make("E1", "htHeatExchanger");
    // The item is added to the case before it has variables. The case refers to this same item, so
    // what is added below still shows in the view.
    c.Add(item.Get(), 0);
    CTValue* duty = new CTValue;
    item->AddVariable("Duty", duty);
    // The sum is 0.30000000000000004, not 0.3. It survives only if the writer gives enough digits
    // to name this exact double.
    duty->SetValue(0.1 + 0.2);
    duty->AssignUnits("kJ*s^-1", 0, 0);
    CTValue* table = new CTValue;
    item->AddVariable("PropertyTable", table);
    // This sub-value has a number and a name of its own and also holds three sub-values, so a
    // value and its children must be written side by side.
    CTValue* in = table->AddSubvalue(0.0, "W$E1In", 0);
    in->AddSubvalue(1e35, nullptr, 0);
    in->AddSubvalue("text", "named", 0);
    // JSON has no number for NaN, so it is written as a text. NaN is also unequal to itself, which
    // is one reason to compare the written texts and not the values.
    in->AddSubvalue(std::nan(""), nullptr, 0);
    CTValue* count = new CTValue;
    item->AddVariable("Count", count);
    count->SetValue(3L, 0);
    item->AddVariable("Empty", new CTValue);

    // The reader hands back only the case, so the same header is given to both writes. "S9" is in
    // the failed list although no such item exists in the case.
    CaseJsonHeader header{"workbook", "n.xlsx", true, "Automatic", {"S9"}};
    std::string first = WriteCaseJson(c, header);
    Case back;
    std::string error;
    ASSERT_TRUE(ReadCaseJsonText(first, "x", back, &error)) << error;
    EXPECT_EQ(WriteCaseJson(back, header), first);
    CTItem* e1 = back.FindByName("E1");
    ASSERT_NE(e1, nullptr);
    // Compared exactly, without a tolerance, since the round trip must not change a single bit.
    EXPECT_EQ(e1->GetVariable("Duty")->GetAsDouble(), 0.1 + 0.2);
    // An integer must not come back as a floating-point value, so the text has to keep 3 apart
    // from 3.0.
    EXPECT_EQ(e1->GetVariable("Count")->GetKind(), CTValue::Kind::Integer);
    EXPECT_NE(first.find("\"failed\": [\n    \"S9\""), std::string::npos) << first;
    EXPECT_NE(first.find("\"Empty\": {}"), std::string::npos);
}

// The variables of a class are written from text prepared for its layout where they hold only
// the class's units; every other value is written in full. Either way the view must be the one
// of the same variables added one by one, in both layouts, and read back to the same view.
TEST(CaseJsonTest, LaidOutVariablesWriteAsVariablesAddedOneByOne) {
    // The last name holds a quote, so the prepared text has to escape names as the full writer
    // does.
    const char* model = R"({"format": 1, "classes": [{"name": "k", "variables": [
        "Plain", {"name": "T", "units": "C"}, {"name": "P", "units": "kPa"}, {"name": "Q", "units": "kW"},
        {"name": "Sub", "units": "C"}, {"name": "Named", "units": "C"}, "Quote\"d"]}]})";
    Model m;
    std::string error;
    ASSERT_TRUE(LoadModelText(model, "test", m, &error)) << error;
    // What each item's variables hold, by slot: the layout's empty value, or a value of its own.
    auto fill = [](auto variable) {
        // The callback finds or makes the variable and sets its units, and fill then gives the
        // contents. Both builds share fill, so they differ only in how the variables came to be.
        variable("Plain", "");
        variable("T", "C")->SetValue(26.85);
        variable("P", "bar");  // empty, but with other units than the class's
        variable("Q", "kW");   // asked for and left empty: the same as the class's empty value
        // A sub-value alone, and in the next line a name alone, must already count as more than
        // the class's empty value; otherwise they would be lost from the view.
        variable("Sub", "C")->AddSubvalue("x", nullptr, 0);
        variable("Named", "C")->SetName("n");
        variable("Quote\"d", "")->SetValue(7L, 0);
    };
    Case laidOut, oneByOne;
    for (const char* itemName : {"A", "B"}) {
        CTRef<CTItem> a = CTRef<CTItem>::Make(itemName, "k");
        m.InvokeMethod(a.Get(), "Constructor", nullptr, nullptr);
        // Without a layout both cases would be written the same way and the comparison below would
        // prove nothing.
        ASSERT_NE(a->GetLayout(), nullptr);
        fill([&](const char* name, const char* units) {
            CTValue* v = a->FollowPath(name, 1, 0);
            // Units are assigned only where they differ from the class's, so T and Q keep what the
            // layout gave them and only P changes, from kPa to bar.
            if (std::string(units) != v->GetUnits()) v->AssignUnits(units, 0, 0);
            return v;
        });
        // A variable the class does not list has to follow the laid-out ones in the view.
        CTValue* own = new CTValue;
        a->AddVariable("Own", own);
        own->SetValue("beyond the layout");
        laidOut.Add(a.Get(), 0);

        CTRef<CTItem> b = CTRef<CTItem>::Make(itemName, "k");
        // The constructor is not run on this item, so it has no layout and its variables are all
        // written in full.
        ASSERT_EQ(b->GetLayout(), nullptr);
        fill([&](const char* name, const char* units) {
            CTValue* v = new CTValue;
            b->AddVariable(name, v);
            v->AssignUnits(units, 0, 0);
            return v;
        });
        CTValue* bOwn = new CTValue;
        b->AddVariable("Own", bOwn);
        bOwn->SetValue("beyond the layout");
        oneByOne.Add(b.Get(), 0);
    }
    for (int indent : {kCompactJson, kPrettyJsonIndent}) {
        const std::string text = WriteCaseJson(laidOut, CaseJsonHeader{}, indent);
        EXPECT_EQ(text, WriteCaseJson(oneByOne, CaseJsonHeader{}, indent));
        // P has no value, but its units are not the class's: it must be written with bar, not with
        // the prepared kPa.
        EXPECT_NE(text.find(indent < 0 ? R"("P":{"units":"bar"})" : "\"P\": {\n"), std::string::npos) << text;
        Case back;
        ASSERT_TRUE(ReadCaseJsonText(text, "x", back, &error)) << error;
        EXPECT_EQ(WriteCaseJson(back, CaseJsonHeader{}, indent), text);
    }
}

TEST(CaseJsonTest, TextsAreEscapedAndInvalidBytesReplaced) {
    Case c;
    // A hex escape in a C++ literal runs on over every hex digit after it, so the blank between
    // \xa4 and "bad" is needed: without it the b, a and d would join the escape.
    CTRef<CTItem> item = CTRef<CTItem>::Make("Q\"uote\\ tab\t ctl\x01 \xc3\xa4 bad\xff", "x");
    c.Add(item.Get(), 0);
    std::string text = WriteCaseJson(c, CaseJsonHeader{});
    // The escapes as written, byte for byte: runs of plain bytes around each escaped one.
    EXPECT_NE(text.find("\"name\": \"Q\\\"uote\\\\ tab\\t ctl\\u0001 \xc3\xa4 bad\xef\xbf\xbd\""),
              std::string::npos)
        << text;
    Case back;
    std::string error;
    ASSERT_TRUE(ReadCaseJsonText(text, "x", back, &error)) << error << "\n" << text;
    // The control character comes back as the byte it was, while \xff stays replaced: replacement
    // is the one change that reading back does not undo.
    EXPECT_STREQ(back.GetItemByIndex(0)->_get_szName(), "Q\"uote\\ tab\t ctl\x01 \xc3\xa4 bad\xef\xbf\xbd");
}

// Every byte that does not begin a well-formed character is written as U+FFFD, so that the view
// is always valid UTF-8 and reads back; well-formed characters pass as they are.
TEST(CaseJsonTest, OnlyWellFormedUtf8PassesTheWriter) {
    const std::string r = "\xef\xbf\xbd";  // U+FFFD
    // Each pair is the name given and the name read back. For "a\xe2\x82" the a passes, e2 lacks
    // its third byte and is replaced, and 82 then stands alone and is replaced too: two marks, not
    // one.
    const std::pair<std::string, std::string> cases[] = {
        {"\xf8\x80\x80", r + r + r},          // a lead byte beyond F4
        {"\xc0\xaf", r + r},                  // an overlong "/"
        {"\xed\xa0\x80", r + r + r},          // a surrogate
        {"\xf4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
        {"a\xe2\x82", "a" + r + r},           // cut short at the end
        {"\x80z", r + "z"},                   // a stray continuation byte
        {"\xe2\x82\xac\xf0\x9f\x98\x80" + r,  // the euro sign, an emoji, U+FFFD itself
         "\xe2\x82\xac\xf0\x9f\x98\x80" + r},
    };
    for (const auto& [written, read] : cases) {
        Case c;
        // The name goes in as a C string, so a case here cannot hold a zero byte.
        CTRef<CTItem> item = CTRef<CTItem>::Make(written.c_str(), "x");
        c.Add(item.Get(), 0);
        const std::string text = WriteCaseJson(c, CaseJsonHeader{});
        Case back;
        std::string error;
        ASSERT_TRUE(ReadCaseJsonText(text, "x", back, &error)) << error << "\n" << text;
        EXPECT_EQ(std::string(back.GetItemByIndex(0)->_get_szName()), read) << text;
    }
}

TEST(CaseJsonTest, BadDocumentsAddNothing) {
    Case c;
    std::string error;
    EXPECT_FALSE(
        ReadCaseJsonText(R"({"items": [{"name": "A", "class": "x"}, {"name": 3}]})", "bad.json", c, &error));
    EXPECT_NE(error.find("/items/1/name"), std::string::npos) << error;
    // The first item is valid and the second is not. The reader must add nothing until the whole
    // document has been accepted.
    EXPECT_EQ(c.GetItemCount(), 0);
    EXPECT_FALSE(
        ReadCaseJsonText(R"({"items": [{"name": "A", "class": "x", "variables": {"T": {"valu": 1}}}]})",
                         "bad.json", c, &error));
    EXPECT_NE(error.find("/items/0/variables/T/valu: unknown field"), std::string::npos) << error;
}

}  // namespace
