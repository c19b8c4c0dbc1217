// The fast pull reader: it never takes a text that the full reader refuses, it reads what it
// takes exactly, and the case JSON reader built on it reads what it declines through the full
// reader.
#include "platform/json/jsoncursor.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "platform/framework/case.h"
#include "platform/framework/ctitem.h"
#include "platform/framework/ctref.h"
#include "platform/framework/ctvalue.h"
#include "platform/json/jsontext.h"
#include "tools/host/casejson.h"

namespace {

bool CursorTakes(const std::string& text) {
    JsonCursor in(text);
    return in.SkipValue() && in.AtEnd();
}

bool FullReaderTakes(const std::string& text) {
    nlohmann::ordered_json doc;
    JsonTextProblem problem;
    return ParseJsonText(text, doc, problem);
}

std::string Nested(int depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

TEST(JsonCursorTest, TakesNoTextThatTheFullReaderRefuses) {
    const std::string taken[] = {
        R"({"a": [1, -2, 3.5, -0, 0.25e-3, 1E+2, true, false, null, "x\n\u00e9\ud83d\ude00"]})",
        " {\n\t\"k\" :\r {} } ",
        "[]",
        "\"\"",
        "0",
        "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"",
        Nested(64),
    };
    for (const std::string& text : taken) {
        EXPECT_TRUE(CursorTakes(text)) << text;
        EXPECT_TRUE(FullReaderTakes(text)) << text;
    }
    const std::string refused[] = {
        "",
        "{",
        "[1,]",
        "{\"a\":1,}",
        "{\"a\" 1}",
        "{1: 2}",
        "[01]",
        "[1.]",
        "[.5]",
        "[+1]",
        "[-]",
        "[1e]",
        "[tru]",
        "[nul]",
        "[1] x",
        "{} {}",
        "[\"a\x01\"]",
        "[\"\\x\"]",
        "[\"\\u12\"]",
        "[\"\\udc00\"]",
        "[\"\\ud800x\"]",
        "[\"\\u0000\"]",
        "[\"\xc0\xaf\"]",
        "[\"\xed\xa0\x80\"]",
        "[\"\xf4\x90\x80\x80\"]",
        "[\"\xe2\x82\"]",
        "[1e400]",
        "['a']",
        Nested(65),
        "[1 2]",
        "{\"a\":1 \"b\":2}",
    };
    for (const std::string& text : refused) {
        EXPECT_FALSE(CursorTakes(text)) << text;
        EXPECT_FALSE(FullReaderTakes(text)) << text;
    }
    // Valid texts that the cursor leaves to the full reader.
    for (const std::string text : {"\xef\xbb\xbf[1]", "[18446744073709551616]", "[-9223372036854775809]"}) {
        EXPECT_FALSE(CursorTakes(text)) << text;
        EXPECT_TRUE(FullReaderTakes(text)) << text;
    }
}

TEST(JsonCursorTest, ReadsValuesExactly) {
    const std::string text =
        R"({"t\u00e9": "a\"b\\c\/d\te\u00e9\ud83d\ude00", "n": [-7, 7, 2.5, 1e2, 0.1, 18446744073709551615]})";
    JsonCursor in(text);
    ASSERT_TRUE(in.EnterObject());
    std::string_view key, value;
    ASSERT_EQ(in.NextKey(key), JsonCursor::Step::Member);
    ASSERT_TRUE(in.ReadString(value));
    EXPECT_EQ(key, "t\xc3\xa9");  // a key with escapes outlives the text value read after it
    EXPECT_EQ(value, "a\"b\\c/d\te\xc3\xa9\xf0\x9f\x98\x80");
    ASSERT_EQ(in.NextKey(key), JsonCursor::Step::Member);
    EXPECT_EQ(key, "n");
    ASSERT_TRUE(in.EnterArray());
    using Type = JsonCursor::Number::Type;
    const struct {
        Type type;
        double number;
    } expected[] = {{Type::Integer, -7}, {Type::Unsigned, 7}, {Type::Float, 2.5},
                    {Type::Float, 100},  {Type::Float, 0.1},  {Type::Unsigned, 18446744073709551615.0}};
    for (const auto& e : expected) {
        ASSERT_EQ(in.NextElement(), JsonCursor::Step::Member);
        JsonCursor::Number n;
        ASSERT_TRUE(in.ReadNumber(n));
        EXPECT_EQ(n.type, e.type);
        EXPECT_EQ(n.number, e.number);
    }
    EXPECT_EQ(in.NextElement(), JsonCursor::Step::End);
    EXPECT_EQ(in.NextKey(key), JsonCursor::Step::End);
    EXPECT_TRUE(in.AtEnd());
}

// Numbers of a few digits are read without from_chars; every number must still read as the
// nearest double, as from_chars reads it, sign of zero included.
TEST(JsonCursorTest, NumbersReadAsTheNearestDouble) {
    std::vector<std::string> texts = {"0.0",
                                      "-0.0",
                                      "0.1",
                                      "1.5e-3",
                                      "26.850000000000023",
                                      "1e22",
                                      "1e23",
                                      "9007199254740993.0",
                                      "123456789012345678.5",
                                      "4.9e-324",
                                      "1.7976931348623157e308",
                                      "0.000001",
                                      "-2.5E+2",
                                      "1e-22"};
    std::mt19937_64 random(12);
    for (int i = 0; i < 20000; ++i) {
        // Up to 19 digits with a point somewhere and an exponent from -30 to 30.
        const int n = 1 + static_cast<int>(random() % 19);
        std::string digits;
        for (int k = 0; k < n; ++k) digits += static_cast<char>('0' + random() % 10);
        if (digits[0] == '0') digits[0] = '1';
        const size_t point = 1 + random() % static_cast<size_t>(n);
        std::string text = (random() % 2 ? "-" : "") + digits.substr(0, point) + "." +
                           (point < digits.size() ? digits.substr(point) : "0");
        if (random() % 2) text += "e" + std::to_string(static_cast<int>(random() % 61) - 30);
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        JsonCursor in(text);
        JsonCursor::Number n;
        ASSERT_TRUE(in.ReadNumber(n)) << text;
        double expected = 0;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        EXPECT_EQ(n.type, JsonCursor::Number::Type::Float) << text;
        EXPECT_EQ(std::memcmp(&n.number, &expected, sizeof expected), 0) << text << ": " << n.number;
    }
}

// A reader that knows what it expects compares the text with it: the expected text is read
// past when it is there, and nothing is read when it is not, so the text is then read as usual.
TEST(JsonCursorTest, ExpectedKeysAndValuesAreReadOnlyWhenThere) {
    const std::string text = R"({"a":{"u":"C"}, "bb" : {},"c":1})";
    JsonCursor in(text);
    ASSERT_TRUE(in.EnterObject());
    EXPECT_FALSE(in.NextKeyIs("\"b\""));
    EXPECT_FALSE(in.NextKeyIs("\"a"));  // a key is compared whole, with its closing quote
    ASSERT_TRUE(in.NextKeyIs("\"a\""));
    EXPECT_FALSE(in.TakeValue(R"({"u":"K"})"));
    ASSERT_TRUE(in.TakeValue(R"({"u":"C"})"));
    EXPECT_FALSE(in.NextKeyIs("\"b\""));
    ASSERT_TRUE(in.NextKeyIs("\"bb\""));  // with the comma before it and blanks around it
    ASSERT_TRUE(in.TakeValue("{}"));
    std::string_view key;
    ASSERT_EQ(in.NextKey(key), JsonCursor::Step::Member);
    EXPECT_EQ(key, "c");
    EXPECT_FALSE(in.NextKeyIs("\"d\""));  // a value comes first
    JsonCursor::Number n;
    ASSERT_TRUE(in.ReadNumber(n));
    EXPECT_FALSE(in.NextKeyIs("\"c\""));  // the object ends here
    EXPECT_EQ(in.NextKey(key), JsonCursor::Step::End);
    EXPECT_TRUE(in.AtEnd());
}

// What the fast path of the case reader declines, the full reader reads as before: a byte-order
// mark is skipped. (A key written twice is refused by both, with its place.)
TEST(JsonCursorTest, TheCaseReaderReadsWhatTheFastPathDeclines) {
    const struct {
        std::string text;
        double temperature;
    } cases[] = {
        {"\xef\xbb\xbf"
         R"({"items": [{"name": "S1", "class": "ppMaterialStream",
                                       "variables": {"T": {"value": 3.0}}}]})",
         3.0},
    };
    for (const auto& c : cases) {
        Case target;
        std::string error;
        ASSERT_TRUE(ReadCaseJsonText(c.text, "r.json", target, &error)) << error;
        ASSERT_EQ(target.GetItemCount(), 1) << c.text;
        CTItem* item = target.GetItemByIndex(0);
        EXPECT_STREQ(item->_get_szName(), "S1");
        ASSERT_NE(item->GetVariable("T"), nullptr);
        EXPECT_EQ(item->GetVariable("T")->GetAsDouble(), c.temperature);
    }
}

}  // namespace

namespace {
// The writer copies texts eight bytes at a time where it can: a byte that needs care is escaped
// (or checked) wherever it stands, in either layout, and reads back as it was.
TEST(JsonCursorTest, TextsWithABytesThatNeedCareAnywhereReadBackAsTheyWere) {
    const std::string special[] = {"\"", "\\", "\n", "\x01", "\x1f", "\x7f", "\xc3\xa9", "\xf0\x9f\x98\x80"};
    for (const std::string& c : special)
        for (size_t at = 0; at <= 17; ++at)
            for (int indent : {kCompactJson, kPrettyJsonIndent}) {
                std::string text = std::string(17, 'a');
                text.insert(at, c);
                Case c1;
                CTRef<CTItem> item = CTRef<CTItem>::Make("S1", "ppMaterialStream");
                c1.Add(item.Get(), 0);
                CTValue* v = new CTValue;
                item->AddVariable("Text", v);
                v->SetValue(text.c_str());
                const std::string written =
                    WriteCaseJson(c1, CaseJsonHeader{"case", "c.json", false, "", {}}, indent);
                EXPECT_EQ(written.find_first_of(std::string("\n\x01\x1f", 3)),
                          indent == kCompactJson ? written.size() - 1 : written.find('\n'))
                    << written;
                Case back;
                std::string error;
                ASSERT_TRUE(ReadCaseJsonText(written, "c.json", back, &error)) << error;
                EXPECT_EQ(back.FindByName("S1")->GetVariable("Text")->GetText(), text) << written;
            }
}
}  // namespace
