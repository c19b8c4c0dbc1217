// The view reader on the values of a class's later items, which it reads straight from the text
// where they take the form this program writes: every such value must read as the same value
// written in any other way, and every fault in one must give the full reader's message.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "platform/framework/case.h"
#include "platform/framework/ctitem.h"
#include "platform/framework/ctvalue.h"
#include "tools/host/casejson.h"

namespace {

// Items of one class: the first lays out the class's variables (T in C, Inlets, Q in kW), each
// later one holds the texts of its T and Inlets given in `later`.
std::string Items(const std::vector<std::pair<std::string, std::string>>& later) {
    std::string text =
        R"({"items":[{"name":"A","class":"k","variables":{"T":{"units":"C"},"Inlets":{},"Q":{"units":"kW"}}})";
    for (size_t i = 0; i < later.size(); ++i)
        text += R"(,{"name":"B)" + std::to_string(i) + R"(","class":"k","variables":{"T":)" + later[i].first +
                R"(,"Inlets":)" + later[i].second + R"(,"Q":{"units":"kW"}}})";
    return text + "]}";
}
std::string TwoItems(const std::string& t, const std::string& inlets) {
    return Items({{t, inlets}});
}

// `text` with a space inside the start of every value that holds a scalar, a form the reader
// reads member by member.
std::string Spaced(std::string text) {
    for (size_t at = text.find("{\"value\""); at != std::string::npos; at = text.find("{\"value\"", at + 2))
        text.insert(at + 1, " ");
    return text;
}

std::string ViewOf(const std::string& text, int indent) {
    Case c;
    std::string error;
    EXPECT_TRUE(ReadCaseJsonText(text, "v.json", c, &error)) << error << "\n" << text;
    return WriteCaseJson(c, CaseJsonHeader{}, indent);
}

TEST(ViewReaderTest, ValuesOfLaterItemsReadAsWrittenAnyOtherWay) {
    const std::string empty = "{}";
    const std::pair<std::string, std::string> cases[] = {
        {R"({"value":26.85,"units":"C"})", empty},
        {R"({"value":-1.5e-7,"units":"C"})", empty},
        {R"({"value":3,"units":"C"})", empty},
        {R"({"value":-9223372036854775808,"units":"C"})", empty},
        {R"({"value":0.30000000000000004,"units":"C"})", empty},
        {R"({"value":"q\"u\\o\/te \u00e4 \ud83d\ude00 \t","units":"C"})", empty},
        {R"({"value":"","units":"C"})", empty},
        {R"({"value": 26.85 ,"units":"C"})", empty},
        {R"({"value":1.0})", empty},                         // without the class's units
        {R"({"value":1.0,"units":"K"})", empty},             // with units of its own
        {R"({"value":1.0,"units":"C","name":"n"})", empty},  // keys in another order
        {R"({"name":"n","value":1.0,"units":"C"})", empty},
        {R"({"value":1.0,"units":"C","subvalues":[{"value":2.0}]})", empty},
        {R"({"units":"C"})",
         R"({"value":"<empty>","subvalues":[{"value":"S1"},{"name":"n\u00e4","value":2.5}]})"},
        {R"({"units":"C"})", R"({"value":"<empty>","subvalues":[]})"},
        {R"({"units":"C"})", R"({"value":"<empty>","subvalues":[{"value":1,"units":"C"}]})"},
        {R"({"units":"C"})", R"({"value":"<empty>","subvalues":[{"value":"a","subvalues":[{"value":1}]}]})"},
        {R"({"units":"C"})", R"({"value":"<empty>","subvalues":[{"name":"only a name"}]})"},
        {R"({"units":"C"})", R"({"value":"<empty>","subvalues":[{}, {"value":7}]})"},
        {R"({"units":"C"})", R"({"value":7,"units":"C"})"},  // units where the class has none
    };
    auto same = [](const std::string& text) {
        const std::string compact = ViewOf(text, kCompactJson);
        for (int indent : {kCompactJson, kPrettyJsonIndent})
            EXPECT_EQ(ViewOf(text, indent), ViewOf(Spaced(text), indent)) << text;
        EXPECT_EQ(ViewOf(compact, kCompactJson), compact) << text;
    };
    for (const auto& [t, inlets] : cases) same(TwoItems(t, inlets));
    // One item after the other, so that each is read after what the one before held in the same
    // slots (a value of its own or none, the same text or another): each case once in turn, then
    // each twice running, then the cases in the other order.
    std::vector<std::pair<std::string, std::string>> turns(std::begin(cases), std::end(cases));
    same(Items(turns));
    std::vector<std::pair<std::string, std::string>> twice;
    for (const auto& c : cases) twice.insert(twice.end(), {c, c});
    same(Items(twice));
    same(Items(std::vector<std::pair<std::string, std::string>>(turns.rbegin(), turns.rend())));
    // Texts that begin as the one before does.
    same(Items({{R"({"value":"a","units":"C"})", empty},
                {R"({"value":"ab","units":"C"})", empty},
                {R"({"value":"a","units":"C"})", empty},
                {R"({"value":"a\"","units":"C"})", empty},
                {R"({"value":"a\"","units":"C"})", empty},
                {R"({"value":"a","units":"C"})", empty}}));

    // What the second item holds, in full.
    Case c;
    std::string error;
    ASSERT_TRUE(ReadCaseJsonText(
        TwoItems(R"({"value":26.85,"units":"C"})",
                 R"({"value":"<empty>","subvalues":[{"value":"S1"},{"name":"n","value":2}]})"),
        "v.json", c, &error))
        << error;
    const CTItem* b = c.GetItemByIndex(1);
    EXPECT_EQ(b->GetVariable("T")->GetAsDouble(), 26.85);
    EXPECT_STREQ(b->GetVariable("T")->GetUnits(), "C");
    const CTValue* in = b->GetVariable("Inlets");
    EXPECT_EQ(in->GetText(), "<empty>");
    ASSERT_EQ(in->GetSubvalueCount(), 2);
    EXPECT_EQ(in->GetSubvalueByIndex(0)->GetText(), "S1");
    EXPECT_STREQ(in->GetSubvalueByIndex(1)->GetName(), "n");
    EXPECT_EQ(in->GetSubvalueByIndex(1)->GetKind(), CTValue::Kind::Integer);
    EXPECT_EQ(in->GetSubvalueByIndex(1)->GetAsLong(), 2);
    EXPECT_STREQ(b->GetVariable("Q")->GetUnits(), "kW");
}

TEST(ViewReaderTest, FaultsInValuesOfLaterItemsGiveTheFullReadersMessage) {
    struct Fault {
        const char* what;
        std::string t, inlets;
        std::string at;  // the text the message places, found in the document (empty: none)
        std::string error;
    };
    const std::string empty = "{}", units = R"({"units":"C"})";
    const Fault faults[] = {
        {"number out of range", R"({"value":1e400,"units":"C"})", empty, "1e400",
         "the number 1e400 is too large for a floating-point number"},
        {"2^63", R"({"value":9223372036854775808,"units":"C"})", empty, "",
         "/items/1/variables/T/value: the integer 9223372036854775808 is out of range"},
        {"U+0000 in a text", R"({"value":"a\u0000b","units":"C"})", empty, "\\u0000b",
         "a text holds the character U+0000 (\\u0000), which no name or text may hold"},
        {"a byte that is no UTF-8", "{\"value\":\"10\xff\",\"units\":\"C\"}", empty, "\xff\"",
         "the text \"10\\xff holds bytes that are not well-formed UTF-8"},
        {"a value's key twice", R"({"value":1.0,"units":"C","value":2.0})", empty, "\"value\":2.0",
         "the key \"value\" is written twice in one object"},
        {"a variable twice", R"({"value":1.0,"units":"C"},"T":{})", empty, "\"T\":{},\"Inlets\"",
         "the key \"T\" is written twice in one object"},
        {"a number that breaks off", R"({"value":1.,"units":"C"})", empty, ",\"units\"",
         "the number 1. has no digit after its decimal point"},
        {"a sub-value out of range", units, R"({"value":"<empty>","subvalues":[{"value":-1e999}]})", "-1e999",
         "the number -1e999 is too large for a floating-point number"},
        {"U+0000 in a sub-value's name", units,
         R"({"value":"<empty>","subvalues":[{"name":"\u0000","value":1}]})", "\\u0000\",\"value\":1",
         "a text holds the character U+0000 (\\u0000), which no name or text may hold"},
        {"a sub-value's key twice", units, R"({"value":"<empty>","subvalues":[{"value":1,"value":2}]})",
         "\"value\":2}", "the key \"value\" is written twice in one object"},
        {"more after a text", R"({"value":"a"x,"units":"C"})", empty, "x,",
         "expected ',' or '}', found the word x"},
        {"sub-values that break off", units, R"({"value":"<empty>","subvalues":[{"value":1},])", "],\"Q\"",
         "expected a value, found ']'"},
    };
    for (const Fault& f : faults) {
        // Each fault in the first later item, and in one after two items that held the same text;
        // with the fault's item.
        const std::string held = R"({"value":"a","units":"C"})";
        const std::pair<std::string, int> documents[] = {
            {TwoItems(f.t, f.inlets), 1}, {Items({{held, units}, {held, units}, {f.t, f.inlets}}), 3}};
        for (const auto& [text, item] : documents) {
            std::string expected = f.error;
            if (f.at.empty()) {
                // A place by the document's structure names the item.
                expected.replace(0, 9, "/items/" + std::to_string(item) + "/");
            } else {
                // The line and column of the text the message places, in the fault's item.
                const size_t at = text.find(f.at, text.rfind("{\"name\":\"B"));
                ASSERT_NE(at, std::string::npos) << f.what;
                expected = "line 1, column " + std::to_string(at + 1) + ": " + f.error;
            }
            Case c;
            std::string error;
            EXPECT_FALSE(ReadCaseJsonText(text, "v.json", c, &error)) << f.what;
            EXPECT_EQ(error, "v.json: " + expected) << f.what << "\n" << text;
            EXPECT_EQ(c.GetItemCount(), 0) << f.what;
        }
    }
}

}  // namespace
