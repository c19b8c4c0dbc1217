// Hostile JSON in the host's files (model, settings, the case JSON a refresh reads): numbers out
// of range, integers that do not fit, U+0000 in names and hostile nesting each give one error
// that names the file and the place, and load nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/framework/case.h"
#include "platform/framework/ctitem.h"
#include "platform/framework/ctvalue.h"
#include "platform/framework/model.h"
#include "platform/framework/settings.h"
#include "tools/host/casejson.h"
#include "tools/host/modelfile.h"
#include "tools/host/settingsfile.h"

namespace {

// Tables of refused texts are run through the three loaders, and the whole message is compared, so
// a changed word, line or column fails a test. Trouble in the text itself, such as a number out of
// range or a repeated key, is placed by line and column, both counted from 1; well-formed text
// with wrong content is placed by its JSON path. The model and refresh tests also check that the
// target stayed empty. The settings test works through a real file and the shared Settings, which
// it clears around its cases.
struct Hostile {
    const char* what;
    std::string text;
    std::string error;  // the whole message after "<file>: "
};

// Builds a case document whose variable T holds sub-values nested to the given number of levels.
// Four brackets are open before the first level and each level opens two more, an object and an
// array, so Deep(28) nests 60 deep and Deep(30) would reach 64. In Deep(20000) the object of level
// 31 is the 65th bracket, at column 58 + 30 * 15 + 1 = 509.
std::string Deep(int levels) {
    std::string text = R"({"items": [{"name": "A", "class": "x", "variables": {"T": )";
    for (int i = 0; i < levels; ++i) text += R"({"subvalues": [)";
    // Closes array and object of each level, innermost first; the return adds the ends of the
    // variables, the item, the list and the document.
    for (int i = 0; i < levels; ++i) text += "]}";
    return text + "}}]}";
}

TEST(HostileJson, ModelFile) {
    // 4294967297 is 2^32 + 1, which cut to 32 bits would pass as format 1. In the nesting case the
    // outer object is level 1 and the brackets start at column 26, so column 89 holds the 64th
    // bracket, level 65. The number of 5,000 digits is quoted as its first 64 characters and
    // "...".
    const Hostile cases[] = {
        {"number out of range", R"({"format": 1, "comment": 1e400})",
         "line 1, column 26: the number 1e400 is too large for a floating-point number"},
        {"number of 5,000 digits", R"({"format": 1, "comment": 1)" + std::string(5000, '0') + "}",
         "line 1, column 26: the number 1" + std::string(63, '0') +
             "... is too large for a floating-point number"},
        {"format that wraps to 1", R"({"format": 4294967297})", "/format: must be 1"},
        {"key written twice", R"({"format": 1, "classes": [], "classes": []})",
         "line 1, column 30: the key \"classes\" is written twice in one object"},
        {"format beyond 64 bits", R"({"format": 18446744073709551617})", "/format: must be 1"},
        {"class name holding U+0000",
         "{\"format\": 1, \"classes\": [{\"name\": \"a\"}, {\"name\": \"a\\u0000b\"}]}",
         "line 1, column 53: a text holds the character U+0000 (\\u0000), which no name or text may hold"},
        {"nesting", R"({"format": 1, "comment": )" + std::string(100, '[') + std::string(100, ']') + "}",
         "line 1, column 89: values are nested more than 64 levels deep"},
    };
    for (const Hostile& c : cases) {
        Model model;
        std::string error;
        EXPECT_FALSE(LoadModelText(c.text, "m.json", model, &error)) << c.what;
        // The loader puts the name it was given in front, so the table holds only what follows it.
        EXPECT_EQ(error, "m.json: " + c.error) << c.what;
        // The case with U+0000 has a valid class "a" before the bad one; that class must not be
        // kept either.
        EXPECT_TRUE(model.ClassNames().empty()) << c.what;
    }
}

TEST(HostileJson, SettingsFile) {
    const Hostile cases[] = {
        {"number out of range", "{\"VantorVersion\": 5,\n \"ProIIVersion\": -1e400}",
         "line 2, column 18: the number -1e400 is too large for a floating-point number"},
        {"key holding U+0000", "{\"Vantor\\u0000Version\": 5}",
         "line 1, column 9: a text holds the character U+0000 (\\u0000), which no name or text may hold"},
        {"key written twice", R"({"VantorVersion": 5, "VantorVersion": 4})",
         "line 1, column 22: the key \"VantorVersion\" is written twice in one object"},
        {"syntax", "{\"VantorVersion\" 5}",
         "line 1, column 18: expected ':' after the key, found the number 5"},
        // The piece the message quotes is shown within 64 characters and as well-formed text.
        {"byte that is no UTF-8", "{\"ProIIVersion\": \"10\xff\"}",
         "line 1, column 21: the text \"10\\xff holds bytes that are not well-formed UTF-8"},
        {"long text that breaks off", "{\"ProIIVersion\": \"" + std::string(5000, 'x') + "\\q\"}",
         "line 1, column 5020: the text ..." + std::string(62, 'x') +
             "\\q holds the escape \\q, which JSON does not know"},
    };
    const std::string path = ::testing::TempDir() + "hostile_settings.json";
    for (const Hostile& c : cases) {
        // Settings are shared by the whole process, so each case starts from none.
        Settings::Clear();
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before it is loaded. Binary mode keeps each line break a single byte.
        std::ofstream(path, std::ios::binary) << c.text;
        std::string error;
        EXPECT_FALSE(LoadSettingsFile(path, &error)) << c.what;
        EXPECT_EQ(error, path + ": " + c.error) << c.what;
    }
    // Leaves no settings behind for tests that run later in the same process.
    Settings::Clear();
    std::remove(path.c_str());
}

TEST(HostileJson, RefreshFile) {
    // The start of a document with one item, 52 characters long; each case adds the variables and
    // the closing brackets. The columns below count on that length: in {"T": {"value": 1e400}} the
    // number is the 17th character, so it is reported at 52 + 17 = 69.
    const std::string item = R"({"items": [{"name": "A", "class": "x", "variables": )";
    // Integers from 2^63 up are well-formed JSON but do not fit a signed 64-bit value, so they are
    // refused by path, while 1e400 is refused by line and column. With items A, B, A, B, A, of
    // which the third is of class y, the repeated B at index 3 is met before the repeated A at
    // index 4 and is the one named.
    const Hostile cases[] = {
        {"number out of range", item + R"({"T": {"value": 1e400}}}]})",
         "line 1, column 69: the number 1e400 is too large for a floating-point number"},
        {"2^64 - 1", item + R"({"T": {"value": 18446744073709551615}}}]})",
         "/items/0/variables/T/value: the integer 18446744073709551615 is out of range"},
        {"2^63", item + R"({"T": {"value": 9223372036854775808}}}]})",
         "/items/0/variables/T/value: the integer 9223372036854775808 is out of range"},
        {"variable name holding U+0000", item + "{\"T\": {}, \"T\\u0000x\": {}}}]})",
         "line 1, column 65: a text holds the character U+0000 (\\u0000), which no name or text may hold"},
        {"item name holding U+0000", "{\"items\": [{\"name\": \"A\\u0000\", \"class\": \"x\"}]}",
         "line 1, column 23: a text holds the character U+0000 (\\u0000), which no name or text may hold"},
        {"20,000 levels", Deep(20000), "line 1, column 509: values are nested more than 64 levels deep"},
        // A key written twice would keep its last value: a value, a variable, a whole list of items.
        {"a value's key twice", item + R"({"T": {"value": 1.0, "value": 2.0}}}]})",
         "line 1, column 74: the key \"value\" is written twice in one object"},
        {"a variable twice", item + R"({"T": {}, "T": {}}}]})",
         "line 1, column 63: the key \"T\" is written twice in one object"},
        {"the items twice", R"({"items": [{"name": "S0", "class": "x"}], "items": []})",
         "line 1, column 43: the key \"items\" is written twice in one object"},
        {"an item twice", R"({"items": [{"name": "A", "class": "x"}, {"name": "B", "class": "x"},
                                         {"name": "A", "class": "x"}]})",
         "/items/2: the item \"A\" of class \"x\" is written twice (first at /items/0)"},
        // One name in two classes is two items; the second item met first in the file is named.
        {"items twice, one name in two classes", R"({"items": [{"name": "A", "class": "x"},
            {"name": "B", "class": "x"}, {"name": "A", "class": "y"}, {"name": "B", "class": "x"},
            {"name": "A", "class": "x"}]})",
         "/items/3: the item \"B\" of class \"x\" is written twice (first at /items/1)"},
        {"another key twice", R"({"source": "case", "items": [], "source": "case"})",
         "line 1, column 33: the key \"source\" is written twice in one object"},
    };
    // Counted before any case is read, so that values made elsewhere in the process do not disturb
    // the comparison after the loop.
    const long values = CTValue::LiveCount();
    for (const Hostile& c : cases) {
        // Made anew in each round and gone at its end, so no value it might hold is still alive
        // when the count is taken.
        Case target;
        std::string error;
        EXPECT_FALSE(ReadCaseJsonText(c.text, "r.json", target, &error)) << c.what;
        EXPECT_EQ(error, "r.json: " + c.error) << c.what;
        // Several texts hold valid items before the fault; those must not reach the case either.
        EXPECT_EQ(target.GetItemCount(), 0) << c.what;
    }
    EXPECT_EQ(CTValue::LiveCount(), values) << "a value of a refused file leaked";

    // What fits is read as written: the largest integer, and 28 levels of values.
    Case target;
    std::string error;
    ASSERT_TRUE(ReadCaseJsonText(
        item + R"({"T": {"value": 9223372036854775807}, "U": {"value": -9223372036854775808}}}]})", "r.json",
        target, &error))
        << error;
    // Read as a long because a double cannot hold 2^63 - 1 and would round it to 2^63.
    EXPECT_EQ(target.GetItemByIndex(0)->GetVariable("T")->GetAsLong(), 9223372036854775807L);
    // The target already holds item A of class x from the read above, and this text names the same
    // item. The read must still succeed: an item is refused as written twice only within one file.
    ASSERT_TRUE(ReadCaseJsonText(Deep(28), "r.json", target, &error)) << error;
    // One name in two classes is two items (a stream and the mixer generated beside it).
    Case two;
    ASSERT_TRUE(ReadCaseJsonText(R"({"items": [{"name": "A", "class": "x"}, {"name": "A", "class": "y"}]})",
                                 "r.json", two, &error))
        << error;
    EXPECT_EQ(two.GetItemCount(), 2);
}

}  // namespace
