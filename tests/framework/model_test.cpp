// The model, its data map, the model file, settings, messages, failures and unit conversion.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/framework/case.h"
#include "platform/framework/casejson.h"
#include "platform/framework/console.h"
#include "platform/framework/ctitem.h"
#include "platform/framework/errormsg.h"
#include "platform/framework/exceptions.h"
#include "platform/framework/model.h"
#include "platform/framework/modelfile.h"
#include "platform/framework/settings.h"
#include "platform/framework/unitconv.h"

namespace {
const char* kModel = R"({
  "format": 1,
  "classes": [{"name": "stream", "variables": ["Inlets", {"name": "Temperature", "units": "C"}]}],
  "itemMappings": {"MATERIALSTREAM": "ppMaterialStream"},
  "mapSets": [{"name": "ppMaterialStream::TalkToCorvel",
               "mappings": [{"externalName": "T", "variablePath": "Temperature", "units": "C", "defaultValue": "25"},
                            {"variablePath": "Inlets"}]}]
})";

TEST(ModelTest, ConstructorGivesTheClassVariablesOnce) {
    Model model;
    std::string error;
    ASSERT_TRUE(LoadModelText(kModel, "test", model, &error)) << error;
    CTItem item("S1", "stream");
    EXPECT_EQ(model.InvokeMethod(&item, "Constructor", nullptr, nullptr), 1);
    EXPECT_EQ(model.InvokeMethod(&item, "Constructor", nullptr, nullptr), 1);
    ASSERT_EQ(item.GetVariableCount(), 2);
    EXPECT_STREQ(item.GetVariableName(0), "Inlets");
    EXPECT_STREQ(item.GetVariable("Temperature")->GetUnits(), "C");
    CTItem unknown("X", "noSuchClass");
    EXPECT_EQ(model.InvokeMethod(&unknown, "Constructor", nullptr, nullptr), 0);
    EXPECT_EQ(model.InvokeMethod(&item, "Destructor", nullptr, nullptr), 0);
}

// The class's variables are shared until asked for: reading them costs no value of the item's
// own, asking for one makes it (with the class's units), and a change of class keeps the first
// variables in place and appends the new class's missing ones, also on an item that has variables
// of its own.
TEST(ModelTest, ClassVariablesAreSharedUntilAskedFor) {
    Model model;
    model.AddClass({"stream", {{"Inlets", ""}, {"Temperature", "C"}}});
    model.AddClass({"hot", {{"Temperature", "F"}, {"Duty", "kW"}, {"Duty", "W"}}});
    const long values = CTValue::LiveCount();
    CTItem item("S1", "stream");
    ASSERT_EQ(model.InvokeMethod(&item, "Constructor", nullptr, nullptr), 1);
    const CTItem& reading = item;
    ASSERT_EQ(reading.GetVariableCount(), 2);
    EXPECT_STREQ(reading.GetVariableByIndex(1)->GetUnits(), "C");
    EXPECT_EQ(reading.GetVariableByIndex(1)->HasValue(), 0);
    EXPECT_EQ(CTValue::LiveCount(), values);

    CTValue* t = item.FollowPath("Temperature", 1, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(CTValue::LiveCount(), values + 1);
    *t = 25.0;
    EXPECT_EQ(item.GetVariable("Temperature"), t);
    EXPECT_EQ(reading.GetVariableByIndex(1), t);
    CTItem other("S2", "stream");
    model.InvokeMethod(&other, "Constructor", nullptr, nullptr);
    EXPECT_EQ(other.GetVariable("Temperature")->HasValue(), 0);

    item._set_szClassName("hot");
    ASSERT_EQ(model.InvokeMethod(&item, "Constructor", nullptr, nullptr), 1);
    ASSERT_EQ(item.GetVariableCount(), 3);
    EXPECT_STREQ(item.GetVariableName(0), "Inlets");
    EXPECT_STREQ(item.GetVariableName(2), "Duty");
    EXPECT_DOUBLE_EQ(item.GetVariable("Temperature")->GetAsDouble(), 25.0);
    EXPECT_STREQ(item.GetVariable("Duty")->GetUnits(), "kW");

    CTItem own("S3", "stream");
    CTValue* extra = new CTValue;
    ASSERT_TRUE(own.AddVariable("Extra", extra));
    CTValue* second = new CTValue;
    second->AddRef();
    EXPECT_FALSE(own.AddVariable("Extra", second));
    second->Release();
    ASSERT_EQ(model.InvokeMethod(&own, "Constructor", nullptr, nullptr), 1);
    ASSERT_EQ(own.GetVariableCount(), 3);
    EXPECT_STREQ(own.GetVariableName(0), "Extra");
    EXPECT_STREQ(own.GetVariableName(2), "Temperature");
    EXPECT_STREQ(own.GetVariable("Temperature")->GetUnits(), "C");
    EXPECT_EQ(own.GetVariable("Extra"), extra);
}

TEST(ModelTest, DataMapAndMapSetWalk) {
    Model model;
    std::string error;
    ASSERT_TRUE(LoadModelText(kModel, "test", model, &error)) << error;
    Tolvan2ExternalDataMap* map = model._get_pdatamapThe();
    ASSERT_NE(map, nullptr);
    EXPECT_STREQ(map->RetrieveItemMapping("MATERIALSTREAM"), "ppMaterialStream");
    EXPECT_EQ(map->RetrieveItemMapping("FEED"), nullptr);
    EXPECT_EQ(map->RetrieveMapSet("ppMaterialStream::TalkToProII"), nullptr);
    MapSet* set = map->RetrieveMapSet("ppMaterialStream::TalkToCorvel");
    ASSERT_NE(set, nullptr);
    VariableMapping* m = set->GetFirstMapping();
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->szExternalName, "T");
    EXPECT_STREQ(m->szDefaultValue, "25");
    m = set->GetNextMapping();
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->szExternalName, "");
    EXPECT_STREQ(m->szUnits, "");
    EXPECT_EQ(set->GetNextMapping(), nullptr);
}

TEST(ModelTest, ModelFileErrorsNameThePlace) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"{", "not valid JSON"},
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
        EXPECT_EQ(model._get_pdatamapThe(), nullptr);
        EXPECT_TRUE(model.ClassNames().empty());
    }
}

TEST(ModelTest, DefaultModelLoads) {
    Model model;
    std::string error;
    ASSERT_TRUE(LoadModelFile(std::string(CORVEL_SOURCE_DIR) + "/examples/model.json", model, &error)) << error;
    for (const char* cls : {"stream", "ppMaterialStream", "htHeatExchanger", "htHeater", "htCooler", "ppMixer", "ppTee",
                            "ppFeedOrProductBlock"})
        EXPECT_NE(model.FindClass(cls), nullptr) << cls;
    for (const char* set : {"ppMaterialStream::TalkToCorvel", "ppMaterialStream::TalkToCorvelRefresh",
                            "ppMaterialStream::TalkToProII"})
        EXPECT_NE(model._get_pdatamapThe()->RetrieveMapSet(set), nullptr) << set;
}

TEST(CaseJsonTest, RoundTripIsLossless) {
    Case c;
    CTItem* item = new CTItem("E1", "htHeatExchanger");
    item->AddRef();
    c.Add(item, 0);
    item->Release();
    CTValue* duty = new CTValue;
    item->AddVariable("Duty", duty);
    duty->SetValue(0.1 + 0.2);
    duty->AssignUnits("kJ*s^-1", 0, 0);
    CTValue* table = new CTValue;
    item->AddVariable("PropertyTable", table);
    CTValue* in = table->AddSubvalue(0.0, "W$E1In", 0);
    in->AddSubvalue(1e35, nullptr, 0);
    in->AddSubvalue("text", "named", 0);
    in->AddSubvalue(std::nan(""), nullptr, 0);
    CTValue* count = new CTValue;
    item->AddVariable("Count", count);
    count->SetValue(3L, 0);
    item->AddVariable("Empty", new CTValue);

    CaseJsonHeader header{"workbook", "n.xlsx", true, "Automatic", {"S9"}};
    std::string first = WriteCaseJson(c, header);
    Case back;
    std::string error;
    ASSERT_TRUE(ReadCaseJsonText(first, "x", back, &error)) << error;
    EXPECT_EQ(WriteCaseJson(back, header), first);
    CTItem* e1 = back.FindByName("E1");
    ASSERT_NE(e1, nullptr);
    EXPECT_EQ(e1->GetVariable("Duty")->GetAsDouble(), 0.1 + 0.2);
    EXPECT_EQ(e1->GetVariable("Count")->GetKind(), CTValue::Kind::Integer);
    EXPECT_NE(first.find("\"failed\": [\n    \"S9\""), std::string::npos) << first;
    EXPECT_NE(first.find("\"Empty\": {}"), std::string::npos);
}

TEST(CaseJsonTest, TextsAreEscapedAndInvalidBytesReplaced) {
    Case c;
    CTItem* item = new CTItem("Q\"uote\\ tab\t ctl\x01 \xc3\xa4 bad\xff", "x");
    item->AddRef();
    c.Add(item, 0);
    item->Release();
    std::string text = WriteCaseJson(c, CaseJsonHeader{});
    Case back;
    std::string error;
    ASSERT_TRUE(ReadCaseJsonText(text, "x", back, &error)) << error << "\n" << text;
    EXPECT_STREQ(back.GetItemByIndex(0)->_get_szName(), "Q\"uote\\ tab\t ctl\x01 \xc3\xa4 bad\xef\xbf\xbd");
}

TEST(CaseJsonTest, BadDocumentsAddNothing) {
    Case c;
    std::string error;
    EXPECT_FALSE(ReadCaseJsonText(R"({"items": [{"name": "A", "class": "x"}, {"name": 3}]})", "bad.json", c, &error));
    EXPECT_NE(error.find("/items/1/name"), std::string::npos) << error;
    EXPECT_EQ(c.GetItemCount(), 0);
    EXPECT_FALSE(ReadCaseJsonText(R"({"items": [{"name": "A", "class": "x", "variables": {"T": {"valu": 1}}}]})",
                                  "bad.json", c, &error));
    EXPECT_NE(error.find("/items/0/variables/T/valu: unknown field"), std::string::npos) << error;
}

TEST(SettingsTest, NumbersTextsAndMissingKeys) {
    Settings::Clear();
    Settings::SetNumber("VantorVersion", 5);
    Settings::SetText("ProIIVersion", "10.2");
    EXPECT_EQ(GetConfigData("VantorVersion", 0), 5.0);
    EXPECT_STREQ(GetConfigString("VantorVersion", 0), "5");
    EXPECT_EQ(GetConfigData("ProIIVersion", 0), 10.2);
    EXPECT_STREQ(GetConfigString("Missing", 0), "");
    EXPECT_EQ(GetConfigData("Missing", 0), 0.0);
    Settings::Clear();
}

TEST(MessagesTest, SinkReceivesTableTexts) {
    std::vector<FrameworkMessage> seen;
    MessageSink previous = SetMessageSink([&](const FrameworkMessage& m) { seen.push_back(m); });
    ErrorMsg("IncorrectVantorVersion", "38.0");
    ErrorMsg("NoVantorVersion");
    ErrorMsg("SomethingElse", "detail");
    SetMessageSink(previous);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NE(seen[0].text.find("38.0"), std::string::npos);
    EXPECT_EQ(seen[0].key, "IncorrectVantorVersion");
    EXPECT_NE(seen[1].text.find("VantorVersion"), std::string::npos);
    EXPECT_EQ(seen[2].text, "SomethingElse: detail");
}

TEST(ExceptionsTest, FailIfNilReportsAndThrows) {
    std::vector<FrameworkMessage> seen;
    MessageSink previous = SetMessageSink([&](const FrameworkMessage& m) { seen.push_back(m); });
    try {
        _get_gexeptnsThe()->FailIfNIL("corvelbuild", 195, "pcaseThe");
        ADD_FAILURE() << "FailIfNIL returned";
    } catch (const FrameworkError& e) {
        EXPECT_EQ(e.Line(), 195);
        EXPECT_EQ(e.Name(), "pcaseThe");
    }
    SetMessageSink(previous);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].text.find("corvelbuild:195 pcaseThe"), std::string::npos);
}

TEST(UnitConversionTest, KnownUnitsToInternal) {
    struct Case {
        VariableType type;
        const char* unit;
        double in, out;
    } cases[] = {
        {kVarTypeTemperature, "C", 25, 25},      {kVarTypeTemperature, "K", 298.15, 25},
        {kVarTypeTemperature, "F", 212, 100},    {kVarTypeTemperature, "R", 491.67, 0},
        {kVarTypeDuty, "kW", 5, 5},              {kVarTypeDuty, "kJ*s^-1", 5, 5},
        {kVarTypeDuty, "W", 5000, 5},            {kVarTypeDuty, "MW", 1.5, 1500},
        {kVarTypeDuty, "kJ/h", 3600, 1},         {kVarTypeDuty, "GJ/h", 3.6, 1000},
        {kVarTypeDuty, "kcal/h", 3600, 4.1868},  {kVarTypeDuty, "MMBtu/h", 1, 293.07107017},
        {kVarTypeDuty, " kW ", 5, 5},            {kVarTypeDuty, "mW", 5, 5},  // unknown: unchanged
        {kVarTypeTemperature, "kW", 5, 5},       {kVarTypeNone, "K", 300, 300},
    };
    for (const auto& c : cases) {
        UnitConvList list(GetUnitConvTypeFromVarType(c.type));
        double got = calc_unit(c.in, list.GetUnitConv(Text(c.unit)));
        EXPECT_NEAR(got, c.out, 1e-6) << c.unit;
    }
}

TEST(ConsoleTest, LinesGoToTheSink) {
    std::vector<std::string> lines;
    auto previous = Console::SetSink([&](const std::string& l) { lines.push_back(l); });
    Console::PrintText("elapsed : 12");
    Console::SetSink(previous);
    EXPECT_EQ(lines, (std::vector<std::string>{"elapsed : 12"}));
}
}  // namespace
