// UTF-8 / UTF-16 conversion, BSTRs, bounded copies and the two string classes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/automation/com.h"
#include "platform/automation/oleauto.h"
#include "platform/win32/cstring.h"
#include "platform/win32/utf8.h"
#include "platform/win32/w32string.h"

namespace {

// Feeds fixed texts through the UTF-8 and UTF-16 converters, the BSTR calls, the bounded copy and
// two string classes, and compares exact results. A table of label, UTF-8 text and UTF-16 text
// drives the first two tests, where each row goes through the plain converter and through a BSTR.
// The second table is compared in one direction only, because malformed bytes cannot be recovered
// from their replacement. The other tests build their own values, and strings allocated in a test
// are released there, so nothing is shared between tests.
struct RoundTrip {
    const char* label;
    std::string utf8;
    std::u16string utf16;
};

TEST(Text, ValidTextRoundTripsThroughBstr) {
    const RoundTrip cases[] = {
        {"ascii", "HIER.S1", u"HIER.S1"},
        {"umlauts", "W\xC3\xA4rmetauscher \xC3\xB6l", u"W\u00E4rmetauscher \u00F6l"},
        {"four-byte", "T\xF0\x9F\x94\xA5!", u"T\U0001F525!"},
        {"plain but the last character", "HIER.S\xC3\xA4", u"HIER.S\u00E4"},
        {"empty", "", u""},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16);
        EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8);
        BSTR b = BstrFromUtf8(c.utf8.c_str());
        ASSERT_NE(b, nullptr);
        // The length counts UTF-16 units, not characters: the four-byte row has 3 characters but 4
        // units, because U+1F525 needs a surrogate pair, so the byte length is 8.
        EXPECT_EQ(SysStringLen(b), c.utf16.size());
        EXPECT_EQ(SysStringByteLen(b), c.utf16.size() * 2);
        EXPECT_EQ(std::u16string(b), c.utf16);  // NUL-terminated
        EXPECT_EQ(Utf8FromBstr(b), c.utf8);
        SysFreeString(b);
    }
}

TEST(Text, InvalidInputBecomesReplacementCharacters) {
    const RoundTrip cases[] = {
        {"stray continuation", "a\x80z", u"a\uFFFDz"},
        {"truncated sequence keeps next char", "a\xE2\x82z", u"a\uFFFDz"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"surrogate in utf-8", "\xED\xA0\x80", u"\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD"},
        {"cut at the end", "ok\xF0\x9F", u"ok\uFFFD"},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.label);
        // A cut-off or impossible sequence may cost several bytes but gives one U+FFFD (E2 82, ED
        // A0 80), while C0 and AF are replaced one by one. The valid "z" after a bad sequence must
        // survive.
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16);
        BSTR b = BstrFromUtf8(c.utf8);
        EXPECT_EQ(std::u16string(b, SysStringLen(b)), c.utf16);
        SysFreeString(b);
    }
    EXPECT_EQ(Utf16ToUtf8(u"x\xD800y"), "x\xEF\xBF\xBDy");  // unpaired high surrogate
    EXPECT_EQ(Utf16ToUtf8(u"\xDC00"), "\xEF\xBF\xBD");      // lone low surrogate
    BSTR lone = SysAllocString(u"S1\xD800");
    EXPECT_EQ(Utf8FromBstr(lone), "S1\xEF\xBF\xBD");
    SysFreeString(lone);
}

TEST(Text, BstrBasics) {
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    SysFreeString(nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(Utf8FromBstr(nullptr), "");
    // Null gives a real, empty BSTR here, which must be freed, whereas SysAllocString answers null
    // with null.
    BSTR empty = BstrFromUtf8(static_cast<const char*>(nullptr));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(SysStringLen(empty), 0u);
    SysFreeString(empty);
    // A BSTR may hold NULs: its length comes from the prefix, not from a terminator.
    const char16_t withNul[] = {u'a', 0, u'b'};
    BSTR b = SysAllocStringLen(withNul, 3);
    EXPECT_EQ(SysStringLen(b), 3u);
    // The terminator sits behind the three counted units and is not part of the length.
    EXPECT_EQ(b[3], 0);
    EXPECT_EQ(Utf8FromBstr(b), std::string("a\0b", 3));
    SysFreeString(b);
}

TEST(Text, CutLengthNeverSplitsACharacter) {
    std::string text = "ab\xC3\xA4\xF0\x9F\x94\xA5";  // a b ä 🔥: boundaries 0 1 2 4 8
    // Entry max is the last boundary not above max: 3 would halve the character in bytes 2 and 3,
    // so it gives 2, and 9 lies past the 8 bytes, so it gives 8.
    const size_t expected[] = {0, 1, 2, 2, 4, 4, 4, 4, 8, 8};
    for (size_t max = 0; max < std::size(expected); ++max)
        EXPECT_EQ(Utf8CutLength(text, max), expected[max]) << max;
    EXPECT_EQ(Utf8CutLength("a\x80\x80", 2), 2u);  // invalid bytes count one by one
}

TEST(Text, CopyBoundedCutsALongNameTo255BytesAtABoundary) {
    // 254 ASCII bytes and then a 2-byte character: the whole would need 256 bytes plus the NUL.
    std::string name(254, 'n');
    name += "\xC3\xA4";
    name += "tail";
    char buf[kNameBufferSize];
    // With the buffer full of X, the NUL that strlen finds must have come from CopyBounded.
    std::memset(buf, 'X', sizeof buf);
    CopyBounded(buf, sizeof buf, name);
    EXPECT_EQ(std::strlen(buf), 254u);
    EXPECT_EQ(std::string(buf), std::string(254, 'n'));

    // 255 bytes and the NUL fill the buffer exactly, so nothing is cut.
    std::string exact(255, 'e');
    CopyBounded(buf, sizeof buf, exact);
    EXPECT_EQ(std::string(buf), exact);

    // 253 + 4 = 257 bytes do not fit into 255, so the last character is dropped whole and 253
    // remain.
    std::string fourByte = std::string(253, 'f') + "\xF0\x9F\x94\xA5";
    CopyBounded(buf, sizeof buf, fourByte);
    EXPECT_EQ(std::strlen(buf), 253u);

    char small[3] = {'X', 'X', 'X'};
    CopyBounded(small, 0, "abc");  // nothing written
    EXPECT_EQ(small[0], 'X');
    CopyBounded(small, 1, "abc");
    EXPECT_EQ(small[0], '\0');
    EXPECT_EQ(small[1], 'X');
    small[0] = 'X';
    CopyBounded(small, sizeof small, std::string_view());  // no data behind it (the sanitizer build checks)
    EXPECT_EQ(small[0], '\0');
}

TEST(Text, CStringIsOnePointerToItsCharacters) {
    CString names[3] = {"S1", "W\xC3\xA4rme", CString()};
    // A reader that knows only the layout finds the characters behind each element.
    const char* const* raw = reinterpret_cast<const char* const*>(names);
    EXPECT_STREQ(raw[0], "S1");
    EXPECT_STREQ(raw[1], "W\xC3\xA4rme");
    EXPECT_STREQ(raw[2], "");

    CString copy = names[1];
    EXPECT_EQ(copy, "W\xC3\xA4rme");
    EXPECT_NE(copy.GetString(), names[1].GetString());  // its own characters
    // The length counts bytes: "ä" takes two, so five characters make 6.
    EXPECT_EQ(copy.GetLength(), 6u);
    CString moved = std::move(copy);
    // A moved-from string stays usable: it is empty and still points to a terminated text, not to
    // null.
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_STREQ(static_cast<const char*>(copy), "");
    EXPECT_EQ(moved, names[1]);
    moved = moved.GetString() + 1;  // assignment from its own characters
    EXPECT_EQ(moved, "\xC3\xA4rme");
    CString fromNull(static_cast<const char*>(nullptr));
    EXPECT_TRUE(fromNull.IsEmpty());
}

TEST(Text, W32StringAndTaskMemoryCopy) {
    W32String w("Pr\xC3\xA4heizer");
    EXPECT_EQ(std::u16string(w.c_str()), u"Pr\u00E4heizer");
    EXPECT_EQ(w.ToUtf8(), "Pr\xC3\xA4heizer");
    EXPECT_EQ(std::u16string(W32String(nullptr).c_str()), u"");

    // Null stays null here, unlike in the constructor above, which makes an empty text of it.
    EXPECT_EQ(W32String::ConvertToUniCode(nullptr), nullptr);
    char16_t* copy = W32String::ConvertToUniCode("C:\\Vantor\\xeq\\extrabridge.dll");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::u16string(copy), u"C:\\Vantor\\xeq\\extrabridge.dll");
    // The copy is task memory, so it goes back through CoTaskMemFree and not through
    // SysFreeString.
    CoTaskMemFree(copy);
}

}  // namespace
