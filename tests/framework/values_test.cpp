// The framework's counted objects and values: the choices the library relies on.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/framework/ctstring.h"
#include "platform/framework/ctvalue.h"
#include "platform/framework/numbertext.h"

namespace {
// Exercises CTValue, CTString and WriteShortestNumber through their public calls, each test on
// objects of its own. The value tests treat a CTValue as a scalar plus an ordered list of
// sub-values that are themselves values: setting the scalar leaves the list alone, while
// assignment replaces both. The counting test compares LiveCount with readings taken at its start,
// so objects alive elsewhere do not matter. The number test first gathers its inputs in one list,
// then holds the text of each against std::to_chars.
TEST(CTValueTest, LastSubvalueOfANameWins) {
    CTValue v;
    v.AddSubvalue(10.0, "Duty", 0);
    v.AddSubvalue(1.0, "Other", 0);
    v.AddSubvalue(-20.0, "Duty", 0);
    ASSERT_NE(v.GetSubvalueByName("Duty"), nullptr);
    EXPECT_EQ(v.GetSubvalueByName("Duty")->GetAsDouble(), -20.0);
    EXPECT_EQ(v.GetSubvalueByName("duty"), nullptr);  // names are case-sensitive
    // A repeated name is appended, not overwritten: both "Duty" entries stay in the list, and only
    // the lookup by name prefers the later one.
    EXPECT_EQ(v.GetSubvalueCount(), 3);
}

TEST(CTValueTest, AssignmentCopiesScalarAndSubvaluesButKeepsUnitsAndName) {
    CTValue source;
    source.SetValue(42.5);
    source.AssignUnits("kPa", 0, 0);
    // AddSubvalue answers the new sub-value, so the chained call puts "inner" beneath "S1" and
    // gives the copy two levels to follow.
    source.AddSubvalue("S1", nullptr, 0)->AddSubvalue(3.0, "inner", 0);
    CTValue target;
    target.AssignUnits("C", 0, 0);
    target.SetName("Temperature");
    // Assignment must drop this entry: the target ends with one sub-value, not two.
    target.AddSubvalue(1.0, "stale", 0);
    target = source;
    EXPECT_EQ(target.GetAsDouble(), 42.5);
    EXPECT_STREQ(target.GetUnits(), "C");
    EXPECT_STREQ(target.GetName(), "Temperature");
    ASSERT_EQ(target.GetSubvalueCount(), 1);
    EXPECT_EQ(target.GetSubvalueByIndex(0)->GetAsString(), "S1");
    // A deep copy: changing the source's sub-values leaves the target alone.
    source.GetSubvalueByIndex(0)->SetValue("changed");
    EXPECT_EQ(target.GetSubvalueByIndex(0)->GetAsString(), "S1");
    EXPECT_EQ(target.GetSubvalueByIndex(0)->GetSubvalueByName("inner")->GetAsDouble(), 3.0);
}

// A name kept with its value reads as an interned one, through copies, units, renaming and the
// value's end (the sanitizer build sees a copy that is lost, freed twice or read after its end).
TEST(CTValueTest, AnOwnNameReadsAsAnInternedOne) {
    const std::string longName(40, 'n');
    for (const std::string& name : {std::string("In"), longName}) {
        CTValue parent;
        CTValue* own = parent.AddSubvalue(1.5, nullptr, 0);
        own->SetOwnName(name.c_str());
        own->AssignUnits("C", 0, 0);
        parent.AddSubvalue(2.5, name.c_str(), 0)->AssignUnits("C", 0, 0);
        for (long i : {0L, 1L}) {
            const CTValue* v = parent.GetSubvalueByIndex(i);
            EXPECT_TRUE(v->HasName());
            EXPECT_EQ(v->GetNameText(), name);
            EXPECT_STREQ(v->GetName(), name.c_str());
            EXPECT_STREQ(v->GetUnits(), "C");
        }
        EXPECT_EQ(parent.GetSubvalueByName(name.c_str())->GetAsDouble(), 2.5);  // the last of the name

        // A copy has names of its own: it outlives the original.
        CTValue copy;
        copy = parent;
        parent.RemoveAllSubvalues();
        EXPECT_EQ(copy.GetSubvalueByIndex(0)->GetNameText(), name);
        EXPECT_STREQ(copy.GetSubvalueByIndex(0)->GetUnits(), "C");

        // Renamed, then named its own way again, then unnamed.
        CTValue* renamed = copy.GetSubvalueByIndex(0);
        renamed->SetName("Other");
        EXPECT_STREQ(renamed->GetName(), "Other");
        renamed->SetOwnName(name.c_str());
        renamed->SetOwnName("Third");
        EXPECT_STREQ(renamed->GetName(), "Third");
        renamed->AddSubvalue(3.0, nullptr, 0);  // its label moves into a block of sub-values
        renamed->AssignUnits("K", 0, 0);
        EXPECT_STREQ(renamed->GetName(), "Third");
        EXPECT_STREQ(renamed->GetUnits(), "K");
        renamed->SetOwnName(nullptr);
        EXPECT_FALSE(renamed->HasName());
    }
}

TEST(CTValueTest, SettingTheScalarLeavesSubvaluesAlone) {
    CTValue v;
    v.AddSubvalue(1.0, nullptr, 0);
    v.SetValue("text");
    v.SetValue(2.0);
    EXPECT_EQ(v.GetSubvalueCount(), 1);
    EXPECT_TRUE(v.IsNumber());
}

TEST(CTValueTest, TextAndNumberConversions) {
    struct Case {
        const char* text;
        bool number;
        double value;
    } cases[] = {{"12.5", true, 12.5},  {" -3e2 ", true, -300.0}, {"+7", true, 7.0},
                 {"12 kW", false, 0.0}, {"", false, 0.0},         {"nan", false, 0.0},
                 {"inf", false, 0.0},   {"+-5", false, 0.0},      {".5", true, 0.5}};
    for (const auto& c : cases) {
        CTValue v;
        // The whole text has to be a number, apart from blanks around it: " -3e2 " gives -300, but
        // "12 kW" stays text and reads as 0, not as 12. The words "nan" and "inf" stay text as
        // well, so no such number enters through a string.
        v.SetFromString(c.text, 0, 0);
        EXPECT_EQ(v.IsNumber(), c.number) << c.text;
        EXPECT_EQ(v.GetAsDouble(), c.value) << c.text;
    }
    CTValue n;
    n.SetValue(0.1);
    EXPECT_EQ(n.GetAsString(), "0.1");  // the shortest round-trip text
    n.SetValue(7L, 0);
    EXPECT_EQ(n.GetAsLong(), 7);
    EXPECT_EQ(n.GetAsString(), "7");
}

// Texts are kept in the value's word up to 8 bytes and in blocks of five sizes beyond it: every
// length, replaced by every other kind of length and copied, reads back as it was written.
TEST(CTValueTest, TextsOfEveryLengthReadBackAfterReplacementAndCopy) {
    for (size_t length = 0; length <= 300; ++length) {
        // The letter changes with the length (26 gives 'a' again, 27 gives 'b'), so a text left
        // over from a neighbouring length would not compare equal.
        const std::string text(length, static_cast<char>('a' + length % 26));
        // The two lengths add up to 300, so short texts replace long ones early in the loop and
        // long ones replace short ones late in it; at 0 and 300 one of them is empty.
        const std::string other(300 - length, 'z');
        CTValue v;
        v.SetValue(other.c_str());
        v.SetValue(text.c_str());
        EXPECT_EQ(v.GetText(), text) << length;
        CTValue copy;
        copy.SetValue("a text that the copy replaces");
        copy = v;
        EXPECT_EQ(copy.GetText(), text) << length;
        // Turning the source into a number gives up its text; the copy must still read back, which
        // it would not if it merely pointed at the source's storage.
        v.SetValue(1.5);
        EXPECT_EQ(copy.GetText(), text) << length;
        char buffer[256];
        copy.GetAsString(buffer, 6, sizeof buffer);
        // The 256 bytes hold 255 characters and the terminator, so lengths from 256 to 300 come
        // back cut and shorter ones whole.
        EXPECT_EQ(std::string(buffer), text.substr(0, 255)) << length;
    }
}

TEST(CTValueTest, GetAsStringIsBoundedAtACharacterBoundary) {
    // 254 letters and two more bytes make 256, one more than fits beside the terminator. A plain
    // cut at 255 would keep half of the last character, so the whole character is dropped and 254
    // bytes remain.
    std::string text(254, 'a');
    text += "\xc3\xa4";  // a two-byte character across the 255-byte bound
    CTValue v;
    v.SetValue(text.c_str());
    char buffer[256];
    // Filling the buffer leaves no zero byte in it, so the length found below depends on the
    // terminator that GetAsString writes.
    std::memset(buffer, 'x', sizeof buffer);
    v.GetAsString(buffer, 6, sizeof buffer);
    EXPECT_EQ(std::strlen(buffer), 254u);
}

TEST(CTValueTest, VectorRepresentation) {
    CTValue v;
    for (double d : {1.5, 2.5, 3.5}) v.AddSubvalue(d, nullptr, 0);
    double out[3] = {};
    // The size is given in bytes, not in elements: 24 here for three doubles. The answer is the
    // caller's own buffer.
    EXPECT_EQ(v.BuildVectorRepresentation(32, out, sizeof out), out);
    EXPECT_EQ(out[0], 1.5);
    EXPECT_EQ(out[2], 3.5);
    double two[2] = {};
    v.BuildVectorRepresentation(32, two, sizeof two);  // never past the bytes given
    EXPECT_EQ(two[1], 2.5);
}

TEST(ReferenceCountTest, CountsAreBalanced) {
    const long strings = CTString::LiveCount(), values = CTValue::LiveCount();
    {
        // A new object starts at count zero and belongs to nobody until the first AddRef. Two
        // AddRef calls therefore need two Release calls, and the second one destroys it.
        CTString* s = new CTString("x");
        EXPECT_EQ(s->GetRefCount(), 0);
        s->AddRef();
        s->AddRef();
        EXPECT_EQ(CTString::LiveCount(), strings + 1);
        s->Release();
        EXPECT_EQ(CTString::LiveCount(), strings + 1);
        s->Release();
        EXPECT_EQ(CTString::LiveCount(), strings);
        CTValue* v = new CTValue;
        v->AddRef();
        v->AddSubvalue(1.0, "a", 0)->AddSubvalue(2.0, "b", 0);
        // Three more are alive: v, "a" below it and "b" below "a", so the one Release must reach
        // down two levels.
        EXPECT_EQ(CTValue::LiveCount(), values + 3);
        v->Release();  // its sub-values go with it
    }
    EXPECT_EQ(CTValue::LiveCount(), values);
}

TEST(CTStringTest, NameBuilding) {
    CTString s("W$E1In");
    // The cut comes after the match, so the "$" itself is kept.
    EXPECT_TRUE(s.TerminateAfterSubString("$"));
    EXPECT_EQ(s.str(), "W$");
    EXPECT_EQ(s.ReplaceSubString("$", ""), 1);
    EXPECT_EQ(s.str(), "W");
    s += "$Splitter";
    // An integer is appended as its decimal digits, not as the character with that code.
    s += 12;
    EXPECT_EQ(s.str(), "W$Splitter12");
    EXPECT_FALSE(s.TerminateAfterSubString("#"));
    long at = -1;
    EXPECT_TRUE(s.ContainsSubString("Splitter", &at, 0));
    // Positions count from zero: 'W' is 0, '$' is 1 and the match begins at 2.
    EXPECT_EQ(at, 2);
    EXPECT_FALSE(s.ContainsSubString("splitter"));
    EXPECT_TRUE(s == "W$Splitter12");
    EXPECT_FALSE(s == "W$Splitter1");
}
}  // namespace

// The writer of numbers answers what to_chars answers, on whole numbers of every length and
// number of trailing zeros (where the fixed and the scientific forms trade places) and on others.
TEST(NumberTextTest, WriteShortestNumberIsToChars) {
    std::vector<double> numbers = {1,
                                   -1,
                                   10,
                                   100,
                                   1000,
                                   10000,
                                   100000,
                                   1e6,
                                   -1e6,
                                   1200000,
                                   12000000,
                                   1.2e7,
                                   123456789,
                                   1e15,
                                   1e16,
                                   1e17,
                                   1e22,
                                   9007199254740991.0,
                                   9007199254740992.0,
                                   -9007199254740991.0,
                                   8143400,
                                   20,
                                   60,
                                   0.5,
                                   -0.0,
                                   0.0,
                                   1e-7,
                                   0.1,
                                   2.5e-300,
                                   1.7976931348623157e308,
                                   4.9e-324};
    // The scales run from 1 to 1e15, giving each lead up to 15 added zeros. The lead 100001 has
    // zeros inside it, which must not be counted as trailing ones.
    for (double scale = 1; scale < 1e16; scale *= 10)
        for (double lead : {1.0, 2.0, 12.0, 123.0, 1234.0, 98765.0, 100001.0})
            numbers.push_back(lead * scale), numbers.push_back(-lead * scale);
    // The second number ends in 7 and so has no trailing zeros; the two together cover whole
    // numbers with and without them.
    for (double n = -3000; n <= 3000; n += 1) numbers.push_back(n), numbers.push_back(n * 1000 + 7);
    // Numbers that are not whole: decimals of 1 to 17 digits read as doubles (as a file gives
    // them), doubles of any bits, and the neighbours of powers of ten, where the form changes.
    std::mt19937_64 random(7);
    // The generator has a fixed seed, so a failing number turns up again on the next run.
    for (int i = 0; i < 200000; ++i) {
        const int digits = 1 + static_cast<int>(random() % 17);
        std::string text;
        for (int k = 0; k < digits; ++k) text += static_cast<char>('0' + random() % 10);
        // Subtracting the digit count makes the size independent of the length: three digits "123"
        // with a draw of 12 give "123e-3", which is 0.123. Values stay below 1e17.
        text += "e" + std::to_string(static_cast<int>(random() % 30) - 12 - digits);
        double n = 0;
        std::from_chars(text.data(), text.data() + text.size(), n);
        numbers.push_back(random() % 2 ? n : -n);
        // Read as a double, this range of bits runs from 2^-27 up to but not including 2^53, so no
        // infinity or NaN can come out; the sign bit is clear.
        const std::uint64_t bits =
            (random() % (0x4340000000000000ULL - 0x3e40000000000000ULL)) + 0x3e40000000000000ULL;
        numbers.push_back(std::bit_cast<double>(bits));
    }
    for (int e = -9; e <= 16; ++e) {
        const double p = std::pow(10.0, e);
        double above = p, below = p;
        for (int k = 0; k < 30; ++k) {
            // The first round adds the power itself; the later ones move one representable double
            // further away on each side.
            numbers.push_back(above), numbers.push_back(below);
            above = std::nextafter(above, 1e300), below = std::nextafter(below, 0.0);
        }
    }
    for (double n : numbers) {
        char expected[64], got[64];
        char* expectedEnd = std::to_chars(expected, expected + sizeof expected, n).ptr;
        char* gotEnd = WriteShortestNumber(got, n);
        // Neither writer's end is marked by a terminator here, so the strings are built from the
        // returned end pointers. Comparing text also tells -0 from 0, which a comparison of
        // numbers would not.
        EXPECT_EQ(std::string(got, gotEnd), std::string(expected, expectedEnd)) << n;
    }
}
