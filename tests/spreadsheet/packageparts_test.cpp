// Relationship targets and the escapes of workbook texts.
#include <gtest/gtest.h>

#include "platform/spreadsheet/packagerels.h"
#include "platform/spreadsheet/stringitems.h"

// Runs two tables through pure text functions: one turns a relationship target into a part name,
// the other decodes the escapes in cell texts. No workbook file is opened.
TEST(PackageParts, TargetsResolveAgainstTheirSourceFolder) {
    struct Case {
        const char* source;
        const char* target;
        // Empty when the target climbs above the package root, is a web address or names no part.
        std::optional<std::string> part;
    };
    // A relative target starts in the source's folder, so "../customXml/item1.xml" leaves "xl"; a
    // leading slash starts at the root.
    const Case cases[] = {
        {"xl/workbook.xml", "worksheets/sheet1.xml", "xl/worksheets/sheet1.xml"},
        {"xl/workbook.xml", "/xl/worksheets/sheet1.xml", "xl/worksheets/sheet1.xml"},
        {"xl/workbook.xml", "./worksheets//sheet2.xml", "xl/worksheets/sheet2.xml"},
        {"xl/workbook.xml", "../customXml/item1.xml", "customXml/item1.xml"},
        {"", "xl/workbook.xml", "xl/workbook.xml"},
        {"xl/workbook.xml", "../../outside.xml", std::nullopt},
        {"xl/workbook.xml", "http://example.com/sheet.xml", std::nullopt},
        {"xl/workbook.xml", "", std::nullopt},
        {"xl/workbook.xml", "/", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolvePartTarget(c.source, c.target), c.part) << c.source << " -> " << c.target;
}

TEST(PackageParts, EscapedCharactersDecode) {
    struct Case {
        const char* written;
        const char* text;
    };
    // An escape is "_x", four hex digits and "_", giving one UTF-16 unit. Decoded output is not
    // scanned again: "_x005F_" yields "_", and the "x0041_" after it stays literal.
    const Case cases[] = {
        {"plain", "plain"},
        {"a_x000D_b", "a\rb"},
        {"_x00E9_t_x00E9_", "\xc3\xa9t\xc3\xa9"},
        {"_xD83D__xDE00_", "\xf0\x9f\x98\x80"},  // a surrogate pair
        {"_xD83D_", "_xD83D_"},                  // half a pair stays as written
        {"_x005F_x0041_", "_x0041_"},            // an escaped underscore
        {"_x00G1_ and _x12_", "_x00G1_ and _x12_"},
        {"snake_case_x", "snake_case_x"},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeEscapedText(c.written), c.text) << c.written;
}
