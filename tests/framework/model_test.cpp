// The framework services the library relies on: class variables, settings, messages, failures, unit
// conversion and the console.
#include "platform/framework/model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "platform/framework/case.h"
#include "platform/framework/console.h"
#include "platform/framework/ctitem.h"
#include "platform/framework/errormsg.h"
#include "platform/framework/exceptions.h"
#include "platform/framework/settings.h"
#include "platform/framework/unitconv.h"

namespace {
// The class's variables are shared until asked for: reading them costs no value of the item's
// own, asking for one makes it (with the class's units), and a change of class keeps the first
// variables in place and appends the new class's missing ones, also on an item that has variables
// of its own.
TEST(ModelTest, ClassVariablesAreSharedUntilAskedFor) {
    Model model;
    model.AddClass({"stream", {{"Inlets", ""}, {"Temperature", "C"}}});
    // Temperature repeats a variable of the first class in other units, and Duty is listed twice;
    // the checks below show that the first of a name counts in both cases.
    model.AddClass({"hot", {{"Temperature", "F"}, {"Duty", "kW"}, {"Duty", "W"}}});
    // The count of live values before the item exists; later counts are compared with it to see
    // when a value is made.
    const long values = CTValue::LiveCount();
    CTItem item("S1", "stream");
    ASSERT_EQ(model.InvokeMethod(&item, "Constructor", nullptr, nullptr), 1);
    // Reading through a const reference gives access to the shared class variables without making
    // values of the item's own.
    const CTItem& reading = item;
    ASSERT_EQ(reading.GetVariableCount(), 2);
    EXPECT_STREQ(reading.GetVariableByIndex(1)->GetUnits(), "C");
    EXPECT_EQ(reading.GetVariableByIndex(1)->HasValue(), 0);
    // Both variables have been looked at by now, and still no value was made for the item.
    EXPECT_EQ(CTValue::LiveCount(), values);

    // Asking through the item itself makes its own value, one for this variable and none for
    // Inlets.
    CTValue* t = item.FollowPath("Temperature", 1, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(CTValue::LiveCount(), values + 1);
    *t = 25.0;
    EXPECT_EQ(item.GetVariable("Temperature"), t);
    // Once the item has its own value, const reading returns that one and no longer the shared
    // one.
    EXPECT_EQ(reading.GetVariableByIndex(1), t);
    CTItem other("S2", "stream");
    model.InvokeMethod(&other, "Constructor", nullptr, nullptr);
    // Had the 25.0 been written to the shared variable, a second item of the class would show it
    // here.
    EXPECT_EQ(other.GetVariable("Temperature")->HasValue(), 0);

    item._set_szClassName("hot");
    // The class is changed by setting the name and then running the constructor again. Inlets and
    // Temperature stay at positions 0 and 1, and Duty is appended as the third.
    ASSERT_EQ(model.InvokeMethod(&item, "Constructor", nullptr, nullptr), 1);
    ASSERT_EQ(item.GetVariableCount(), 3);
    EXPECT_STREQ(item.GetVariableName(0), "Inlets");
    EXPECT_STREQ(item.GetVariableName(2), "Duty");
    // The number stays 25.0 although the new class gives Temperature in F: nothing is converted.
    EXPECT_DOUBLE_EQ(item.GetVariable("Temperature")->GetAsDouble(), 25.0);
    EXPECT_STREQ(item.GetVariable("Duty")->GetUnits(), "kW");

    CTItem own("S3", "stream");
    CTValue* extra = new CTValue;
    ASSERT_TRUE(own.AddVariable("Extra", extra));
    CTValue* second = new CTValue;
    // The test holds its own reference across the refused call and lets go of it afterwards.
    second->AddRef();
    EXPECT_FALSE(own.AddVariable("Extra", second));
    second->Release();
    ASSERT_EQ(model.InvokeMethod(&own, "Constructor", nullptr, nullptr), 1);
    // Extra was there before the class was applied, so it keeps position 0 and the class's two
    // variables follow it.
    ASSERT_EQ(own.GetVariableCount(), 3);
    EXPECT_STREQ(own.GetVariableName(0), "Extra");
    EXPECT_STREQ(own.GetVariableName(2), "Temperature");
    EXPECT_STREQ(own.GetVariable("Temperature")->GetUnits(), "C");
    EXPECT_EQ(own.GetVariable("Extra"), extra);
}

// An item keeps the values of its class's slots in a block that grows as slots are asked for, in
// any order; a class of many variables takes the block past the pooled sizes and its slot bits
// past one word. A class that is replaced gives later items its new variables.
TEST(ModelTest, ManySlotsAskedForInAnyOrderAndAReplacedClass) {
    Model model;
    ModelClass wide{"wide", {}};
    // Odd variables have the unit C and even ones none, so a slot mixed up with its neighbour
    // shows in the units as well as in the value.
    for (int i = 0; i < 150; ++i) wide.variables.push_back({"V" + std::to_string(i), i % 2 ? "C" : ""});
    model.AddClass(wide);
    CTItem item("W", "wide");
    ASSERT_EQ(model.InvokeMethod(&item, "Constructor", nullptr, nullptr), 1);
    // Odd slots are filled from 149 downwards and even ones then upwards, so new values keep
    // landing between those already held.
    for (int i = 149; i >= 0; i -= 2) *item.GetVariableByIndex(i) = static_cast<double>(i);
    for (int i = 0; i < 150; i += 2) *item.GetVariableByIndex(i) = static_cast<double>(i);
    const CTItem& reading = item;
    for (int i = 0; i < 150; ++i) {
        ASSERT_NE(reading.GetVariableByIndex(i), nullptr) << i;
        EXPECT_EQ(reading.GetVariableByIndex(i)->GetAsDouble(), i) << i;
        EXPECT_STREQ(reading.GetVariableByIndex(i)->GetUnits(), i % 2 ? "C" : "") << i;
        // Lookup by name and lookup by position have to reach the same value object, not just
        // equal numbers.
        EXPECT_EQ(item.GetVariable(("V" + std::to_string(i)).c_str()), reading.GetVariableByIndex(i)) << i;
    }
    // The class's positions run from 0 to 149, and one past the end gives null.
    EXPECT_EQ(reading.GetVariableByIndex(150), nullptr);
    // Every variable at once, as one by one; with variables of its own after the class's.
    CTValue* extra = new CTValue;
    ASSERT_TRUE(item.AddVariable("Extra", extra));
    // Has values in just two of its 150 class slots, so listing its variables must also cover
    // slots that were not asked for.
    CTItem sparse("S", "wide");
    model.InvokeMethod(&sparse, "Constructor", nullptr, nullptr);
    *sparse.GetVariableByIndex(7) = 7.0;
    *sparse.GetVariableByIndex(120) = 120.0;
    ASSERT_TRUE(sparse.AddVariable("Own", new CTValue));
    std::vector<const CTValue*> all;
    // The vector is reused, and the size check on the second pass shows that GetVariables replaces
    // its contents: 151 entries, not 302. Sparse comes last because the checks after the loop read
    // its values.
    for (const CTItem* each : {&item, &sparse}) {
        each->GetVariables(all);
        ASSERT_EQ(static_cast<long>(all.size()), each->GetVariableCount());
        for (long i = 0; i < each->GetVariableCount(); ++i)
            EXPECT_EQ(all[i], each->GetVariableByIndex(i)) << i;
    }
    EXPECT_EQ(all[120]->GetAsDouble(), 120.0);
    // Position 150 is the item's own variable, placed after the class's 150, and it was not given
    // a value.
    EXPECT_EQ(all[150]->HasValue(), 0);

    // Adding a class under a name already in use replaces the earlier one for items constructed
    // from then on.
    model.AddClass({"wide", {{"Only", "kPa"}}});
    CTItem later("L", "wide");
    ASSERT_EQ(model.InvokeMethod(&later, "Constructor", nullptr, nullptr), 1);
    ASSERT_EQ(later.GetVariableCount(), 1);
    EXPECT_STREQ(later.GetVariableName(0), "Only");
}

// The model remembers the classes it constructed last; a model made where another was, with a
// class of the same name, constructs its own class.
TEST(ModelTest, AModelInThePlaceOfAnotherConstructsItsOwnClasses) {
    alignas(Model) unsigned char place[sizeof(Model)];
    Model* first = new (place) Model;
    first->AddClass({"pump", {{"Head", "m"}}});
    CTItem a("A", "pump");
    ASSERT_EQ(first->InvokeMethod(&a, "Constructor", nullptr, nullptr), 1);
    first->~Model();
    Model* second = new (place) Model;
    second->AddClass({"pump", {{"Flow", "kg/s"}, {"Speed", "rpm"}}});
    CTItem b("B", "pump");
    ASSERT_EQ(second->InvokeMethod(&b, "Constructor", nullptr, nullptr), 1);
    ASSERT_EQ(b.GetVariableCount(), 2);
    EXPECT_STREQ(b.GetVariableName(0), "Flow");
    EXPECT_STREQ(a.GetVariableName(0), "Head");
    second->~Model();
}

// An item's name is its own copy, whatever its length; a name given from the item's own text
// stays whole, and no name is the empty text.
TEST(ModelTest, AnItemKeepsItsNameWhateverItsLengthAndSource) {
    for (size_t length : {0u, 3u, 15u, 16u, 40u, 251u, 252u, 400u}) {
        std::string name;
        for (size_t i = 0; i < length; ++i) name += static_cast<char>('a' + i % 26);
        CTItem item(name.c_str(), "pump");
        EXPECT_EQ(item._get_szName(), name) << length;
        item._set_szName(item._get_szName());
        EXPECT_EQ(item._get_szName(), name) << length;
        // A part of its own name, shorter or as long.
        const size_t from = length / 2;
        item._set_szName(item._get_szName() + from);
        EXPECT_EQ(item._get_szName(), name.substr(from)) << length;
    }
    CTItem unnamed(nullptr, nullptr);
    EXPECT_STREQ(unnamed._get_szName(), "");
    unnamed._set_szName("later");
    unnamed._set_szName(nullptr);
    EXPECT_STREQ(unnamed._get_szName(), "");
}

// The settings are shared by the whole process, so they are cleared before and after, to keep this
// test and others apart. Numbers and texts convert both ways: 5 reads as "5" and "10.2" as 10.2.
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
    // A key without a text in the table is still reported, as the key and its detail joined by a
    // colon.
    ErrorMsg("SomethingElse", "detail");
    // The sink refers to the local vector, so the previous one is put back before any assertion
    // can leave the test.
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
        // Reports a message and then throws, so the exception carries the line and name while the
        // sink gets the full text.
        _get_gexeptnsThe()->FailIfNIL("corvelbuild", 195, "pcaseThe");
        // Reached if the call returns instead of throwing, which would otherwise let the test pass
        // unnoticed.
        ADD_FAILURE() << "FailIfNIL returned";
    } catch (const FrameworkError& e) {
        EXPECT_EQ(e.Line(), 195);
        EXPECT_EQ(e.Name(), "pcaseThe");
    }
    SetMessageSink(previous);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].text.find("corvelbuild:195 pcaseThe"), std::string::npos);
}

// The internal units are C for temperature and kW for duty. For example, 3.6 GJ/h is 3.6e6 kJ over
// 3600 s, or 1000 kW, and 212 F is (212 - 32) x 5 / 9 = 100 C.
TEST(UnitConversionTest, KnownUnitsToInternal) {
    struct Case {
        VariableType type;
        const char* unit;
        double in, out;
    } cases[] = {
        {kVarTypeTemperature, "C", 25, 25},
        {kVarTypeTemperature, "K", 298.15, 25},
        {kVarTypeTemperature, "F", 212, 100},
        {kVarTypeTemperature, "R", 491.67, 0},
        {kVarTypeDuty, "kW", 5, 5},
        {kVarTypeDuty, "kJ*s^-1", 5, 5},
        {kVarTypeDuty, "W", 5000, 5},
        {kVarTypeDuty, "MW", 1.5, 1500},
        {kVarTypeDuty, "kJ/h", 3600, 1},
        {kVarTypeDuty, "GJ/h", 3.6, 1000},
        {kVarTypeDuty, "kcal/h", 3600, 4.1868},
        {kVarTypeDuty, "MMBtu/h", 1, 293.07107017},
        {kVarTypeDuty, " kW ", 5, 5},
        {kVarTypeDuty, "mW", 5, 5},  // unknown: unchanged
        {kVarTypeTemperature, "kW", 5, 5},
        {kVarTypeNone, "K", 300, 300},
    };
    for (const auto& c : cases) {
        // The list holds the units of one variable type, so kW under temperature is as unknown as
        // a misspelt unit and leaves the number unchanged. Case matters: MW converts and mW does
        // not.
        UnitConvList list(GetUnitConvTypeFromVarType(c.type));
        double got = calc_unit(c.in, list.GetUnitConv(Text(c.unit)));
        // The tolerance allows for rounded factors and for floating-point error in the offsets of
        // the temperature scales.
        EXPECT_NEAR(got, c.out, 1e-6) << c.unit;
    }
}

TEST(ConsoleTest, LinesGoToTheSink) {
    std::vector<std::string> lines;
    auto previous = Console::SetSink([&](const std::string& l) { lines.push_back(l); });
    Console::PrintText("elapsed : 12");
    // Puts the earlier sink back, since this one writes to a vector that ends with the test.
    Console::SetSink(previous);
    EXPECT_EQ(lines, (std::vector<std::string>{"elapsed : 12"}));
}
}  // namespace
