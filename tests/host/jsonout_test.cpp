// The JSON text writer of the case view: its numbers, its strings, its blocks and its layouts.
#include "tools/host/jsonout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/framework/case.h"
#include "platform/framework/ctitem.h"
#include "platform/framework/ctref.h"
#include "platform/framework/ctvalue.h"
#include "tools/host/casejson.h"

namespace {
// What a number must read as in the view: to_chars's text, with ".0" when that has neither a
// point nor an exponent; a number that is not finite as a text.
std::string ExpectedNumber(double n) {
    if (std::isnan(n)) return "\"nan\"";
    if (std::isinf(n)) return n > 0 ? "\"inf\"" : "\"-inf\"";
    char text[64];
    std::string s(text, std::to_chars(text, text + sizeof text, n).ptr);
    if (s.find_first_of(".eE") == std::string::npos) s += ".0";
    return s;
}

// The texts of numbers seen before are kept: a number must read the same the first time, when
// its text is kept, and after another number has taken its place.
TEST(JsonOutTest, NumbersReadTheSameSeenBeforeOrNot) {
    std::vector<double> numbers = {0.0,
                                   -0.0,
                                   1.0,
                                   -1.0,
                                   20.0,
                                   1000.0,
                                   1e5,
                                   1e6,
                                   8143400,
                                   0.1,
                                   0.1 + 0.2,
                                   101.325,
                                   1e-7,
                                   1e22,
                                   2.5e-300,
                                   4.9e-324,
                                   1.7976931348623157e308,
                                   std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity(),
                                   std::nan("")};
    std::mt19937_64 random(12);
    for (int i = 0; i < 5000; ++i) {
        numbers.push_back(static_cast<double>(random() % 100000) / (1 + random() % 1000));
        numbers.push_back(static_cast<double>(random() % 20000000));
    }
    // Each number three times: twice in a row, then after all the others (more of them than
    // the writer keeps).
    JsonOut out(kCompactJson);
    std::string expected;
    out.Open('[');
    for (int round = 0; round < 2; ++round) {
        for (double n : numbers) {
            for (int again = 0; again < (round == 0 ? 2 : 1); ++again) {
                out.Item();
                out.Number(n);
                expected += (expected.empty() ? "" : ",") + ExpectedNumber(n);
            }
        }
    }
    out.Close(']');
    EXPECT_EQ(out.Text(), "[" + expected + "]");
}

// Texts are copied whole where no byte needs care and escaped where one does, for every length
// of text (short ones take other paths than long ones) and every place of that byte.
TEST(JsonOutTest, TextsOfEveryLengthAreEscapedWhereverTheByteStands) {
    const std::pair<std::string, std::string> special[] = {
        {"\"", "\\\""},
        {"\\", "\\\\"},
        {"\n", "\\n"},
        {"\x01", "\\u0001"},
        {"\x7f", "\x7f"},
        {"\xff", "\xef\xbf\xbd"},
        {"\xc3\xa4", "\xc3\xa4"},
        {"\xe2\x82", "\xef\xbf\xbd\xef\xbf\xbd"},
    };
    std::vector<char> buffer;
    auto written = [&](const std::string& text) {
        buffer.assign(JsonStringRoom(text.size()), '\0');
        return std::string(buffer.data(), WriteJsonString(buffer.data(), text));
    };
    for (size_t size = 0; size <= 40; ++size) {
        const std::string plain(size, 'a');
        EXPECT_EQ(written(plain), "\"" + plain + "\"");
        for (size_t at = 0; at <= size; ++at) {
            for (const auto& [byte, escaped] : special) {
                const std::string text = plain.substr(0, at) + byte + plain.substr(at);
                EXPECT_EQ(written(text), "\"" + plain.substr(0, at) + escaped + plain.substr(at) + "\"")
                    << size << " " << at;
            }
        }
    }
}

// A case of many values: items with numbers, texts, units, names and sub-values nested deeply.
void FillCase(Case& c, int items) {
    for (int i = 0; i < items; ++i) {
        CTRef<CTItem> item = CTRef<CTItem>::Make(("S" + std::to_string(i)).c_str(), "ppMaterialStream");
        c.Add(item.Get(), 0);
        CTValue* t = new CTValue;
        item->AddVariable("Temperature", t);
        t->SetValue(20.0 + i % 7);
        t->AssignUnits("C", 0, 0);
        CTValue* name = new CTValue;
        item->AddVariable("Name with \"quotes\"", name);
        name->SetValue(("stream number " + std::to_string(i)).c_str());
        CTValue* nested = new CTValue;
        item->AddVariable("Nested", nested);
        CTValue* at = nested;
        for (int depth = 0; depth < 1 + i % 9; ++depth) {
            at->AddSubvalue(static_cast<double>(depth), nullptr, 0);
            at = at->AddSubvalue(0.5 * i, depth % 2 ? "named" : nullptr, 0);
            if (depth % 3 == 0) at->AssignUnits("kJ*s^-1", 0, 0);
        }
        CTValue* count = new CTValue;
        item->AddVariable("Count", count);
        count->SetValue(static_cast<long>(i), 0);
        item->AddVariable("Empty", new CTValue);
    }
}

// A view streamed to a sink goes out in blocks as it is made: the blocks together are the text
// written whole, in both layouts.
TEST(JsonOutTest, AStreamedViewIsTheViewWrittenWhole) {
    Case c;
    FillCase(c, 8000);  // a view of several megabytes: many blocks
    const CaseJsonHeader header{"case", "c.json", true, "Automatic", {"X"}};
    for (int indent : {kCompactJson, kPrettyJsonIndent}) {
        const std::string whole = WriteCaseJson(c, header, indent);
        ASSERT_GT(whole.size(), size_t{3} << 20);
        std::ostringstream sink;
        ASSERT_TRUE(WriteCaseJson(c, header, sink, indent));
        // Compared by hand: a failure names the first byte that differs, not megabytes of text.
        const std::string streamed = sink.str();
        const size_t differ =
            std::mismatch(streamed.begin(), streamed.end(), whole.begin(), whole.end()).first -
            streamed.begin();
        EXPECT_EQ(streamed.size(), whole.size());
        EXPECT_EQ(differ, whole.size()) << "the texts differ from byte " << differ;
    }
}

// A large case's items are made into text in batches on threads of their own: every stretch of
// items reads in the whole view as it does in the view of a small case of just those items (which
// one writer makes alone), batch borders and the first and last items included.
TEST(JsonOutTest, ALargeViewMadeInBatchesIsTheViewOfItsItemsInTurn) {
    Case c;
    FillCase(c, 2000);
    const CaseJsonHeader header{"case", "c.json", false, "", {}};
    auto items = [](const std::string& view) {
        const size_t from = view.find('[') + 1, to = view.rfind(']', view.rfind("\"failed\""));
        return view.substr(from, to - from);
    };
    for (int indent : {kCompactJson, kPrettyJsonIndent}) {
        const std::string whole = items(WriteCaseJson(c, header, indent));
        for (long first : {0L, 100L, 1000L, 1700L}) {
            Case part;
            for (long i = first; i < first + 300; ++i) part.Add(c.GetItemByIndex(i), 0);
            std::string stretch = items(WriteCaseJson(part, header, indent));
            // Without its list's opening break and closing break (those of the whole view's list
            // stand before its first and after its last item only).
            const size_t open = stretch.find('{'), close = stretch.rfind('}') + 1;
            stretch = stretch.substr(open, close - open);
            EXPECT_NE(whole.find(stretch), std::string::npos)
                << "items " << first << " to " << first + 299 << ", indent " << indent;
        }
        // However the threads run, the text is the same.
        EXPECT_EQ(items(WriteCaseJson(c, header, indent)), whole);
    }
}

// The indented view is the compact one with each member on a line of its own, indented by two
// spaces for each bracket open around it, and a space after each key's colon.
TEST(JsonOutTest, TheIndentedViewIsTheCompactOneLaidOut) {
    Case c;
    FillCase(c, 30);
    const CaseJsonHeader header{"case", "c.json", true, "Automatic", {"X", "Y"}};
    const std::string compact = WriteCaseJson(c, header, kCompactJson);
    std::istringstream pretty(WriteCaseJson(c, header, kPrettyJsonIndent));
    std::string line, squeezed;
    size_t depth = 0, lines = 0;
    while (std::getline(pretty, line)) {
        ++lines;
        const size_t spaces = line.find_first_not_of(' ');
        ASSERT_NE(spaces, std::string::npos) << "line " << lines;
        const bool closing = line[spaces] == '}' || line[spaces] == ']';
        ASSERT_EQ(spaces, 2 * (closing ? depth - 1 : depth)) << "line " << lines << ": " << line;
        bool inText = false, escaped = false;
        for (size_t i = spaces; i < line.size(); ++i) {
            const char ch = line[i];
            if (inText) {
                inText = escaped || ch != '"';
                escaped = !escaped && ch == '\\';
            } else if (ch == ' ') {
                ASSERT_EQ(line[i - 1], ':') << "line " << lines << ": " << line;
                continue;
            } else if (ch == '"') {
                inText = true;
            } else if (ch == '{' || ch == '[') {
                ++depth;
            } else if (ch == '}' || ch == ']') {
                --depth;
            }
            squeezed += ch;
        }
    }
    EXPECT_EQ(squeezed + "\n", compact);
    EXPECT_GT(lines, 1000u);
}
}  // namespace
