// Cell names and the rules by which a cell reads as a number or as text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/spreadsheet/cellref.h"
#include "platform/spreadsheet/cellvalue.h"
#include "platform/win32/plaintext.h"

TEST(CellRef, ParsesValidNamesAndRejectsTheRest) {
    // Row and column are compared only for valid names, so the zeros in the rejected rows are
    // fillers.
    struct Case {
        const char* name;
        bool valid;
        std::uint32_t row, column;
    };
    // Column letters count in base 26 with A as 1: AA is 26 + 1 = 27, and XFD is 24 * 676 + 6 * 26
    // + 4 = 16384, the last column. XFE1 and A1048577 each lie one past an edge. The row of twenty
    // nines must be refused and not wrap round to a small number.
    const Case cases[] = {
        {"A1", true, 1, 1},
        {"B3", true, 3, 2},
        {"AA12", true, 12, 27},
        {"az9", true, 9, 52},
        {"XFD1048576", true, 1048576, 16384},
        {"XFE1", false, 0, 0},
        {"A1048577", false, 0, 0},
        {"A0", false, 0, 0},
        {"A01", false, 0, 0},
        {"1A", false, 0, 0},
        {"A", false, 0, 0},
        {"12", false, 0, 0},
        {"", false, 0, 0},
        {"AAAA1", false, 0, 0},
        {"$B$3", false, 0, 0},
        {"B3:C4", false, 0, 0},
        {"B 3", false, 0, 0},
        {"A99999999999999999999", false, 0, 0},
        {"B3\xc3\xa9", false, 0, 0},
    };
    for (const Case& c : cases) {
        std::optional<CellRef> ref = ParseCellRef(c.name);
        // ASSERT leaves the test on a mismatch, so below this point a reference exists exactly
        // when the row is valid.
        ASSERT_EQ(ref.has_value(), c.valid) << c.name;
        if (!ref) continue;
        EXPECT_EQ(ref->row, c.row) << c.name;
        EXPECT_EQ(ref->column, c.column) << c.name;
    }
}

// A position outside the sheet gives an empty name, and negative numbers are refused as well.
TEST(CellRef, FormatsNamesThatParseBack) {
    EXPECT_EQ(FormatCellRef(3, 2), "B3");
    EXPECT_EQ(FormatCellRef(1, 26), "Z1");
    EXPECT_EQ(FormatCellRef(1, 27), "AA1");
    EXPECT_EQ(FormatCellRef(1048576, 16384), "XFD1048576");
    EXPECT_EQ(FormatCellRef(0, 1), "");
    EXPECT_EQ(FormatCellRef(1, 16385), "");
    EXPECT_EQ(FormatCellRef(-5, -5), "");
    // These columns sit around the places where a letter is added: 26 is Z and 27 is AA, 702 is ZZ
    // and 703 is AAA.
    for (long column : {1L, 25L, 26L, 27L, 52L, 53L, 702L, 703L, 16384L}) {
        std::optional<CellRef> back = ParseCellRef(FormatCellRef(7, column));
        ASSERT_TRUE(back) << column;
        EXPECT_EQ(back->column, static_cast<std::uint32_t>(column));
    }
}

// The two readings are independent: a text that reads as a number still keeps its own spelling,
// blanks included, as "  140.25 " shows.
TEST(CellReading, NumberAndTextFollowTheReadingRules) {
    struct Case {
        CellValue value;
        std::optional<double> number;
        const char* text;
    };
    // A number text must be decimal, finite and used up to its end, apart from blanks around it.
    // So "12abc", "0x10" and "1e999" give no number, nor does a text of blanks only, which is not
    // taken as 0.
    const Case cases[] = {
        {25.0, 25.0, "25"},
        {0.1, 0.1, "0.1"},
        {-2.5e-3, -2.5e-3, "-0.0025"},
        {1e21, 1e21, "1e+21"},
        {118.5, 118.5, "118.5"},
        {1.0 / 3.0, 1.0 / 3.0, "0.3333333333333333"},
        {std::string("140.25"), 140.25, "140.25"},
        {std::string("  140.25 "), 140.25, "  140.25 "},
        {std::string("\t-3e2\n"), -300.0, "\t-3e2\n"},
        {std::string("+7"), 7.0, "+7"},
        {std::string(".5"), 0.5, ".5"},
        {std::string("12abc"), std::nullopt, "12abc"},
        {std::string("1 2"), std::nullopt, "1 2"},
        {std::string("1e"), std::nullopt, "1e"},
        {std::string("+-1"), std::nullopt, "+-1"},
        {std::string("inf"), std::nullopt, "inf"},
        {std::string("nan"), std::nullopt, "nan"},
        {std::string("1e999"), std::nullopt, "1e999"},
        {std::string("0x10"), std::nullopt, "0x10"},
        {std::string("1,5"), std::nullopt, "1,5"},
        {std::string(""), std::nullopt, ""},
        {std::string("   "), std::nullopt, "   "},
        {std::string("E-101"), std::nullopt, "E-101"},
        {true, 1.0, "TRUE"},
        {false, 0.0, "FALSE"},
        {std::monostate{}, std::nullopt, ""},
        {CellError{"#DIV/0!"}, std::nullopt, "#DIV/0!"},
        {CellError{"#N/A"}, std::nullopt, "#N/A"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CellNumber(c.value), c.number) << "text " << c.text;
        EXPECT_EQ(CellText(c.value), c.text);
    }
}

// The text must carry enough digits to give back the very same double, hence the exact comparison.
// 0.1 + 0.2 needs 0.30000000000000004, and 5e-324 is the smallest subnormal.
TEST(CellReading, NumberTextRoundTrips) {
    for (double number : {0.1 + 0.2, 273.15, 6.02214076e23, -1.7976931348623157e308, 5e-324,
                          std::numeric_limits<double>::min(), 1234567.0}) {
        std::optional<double> back = ParseDecimalNumber(ShortestNumberText(number));
        ASSERT_TRUE(back) << ShortestNumberText(number);
        EXPECT_EQ(*back, number);
    }
}
