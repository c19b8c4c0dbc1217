// A large sheet's text read in pieces at once gives the very table that a reading in one pass
// gives: every cell's kind, number, text and formula, and for a sheet that is refused, the same
// message. What a piece cannot be sure of sends the whole sheet down the one pass.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/spreadsheet/xlsxreader.h"
#include "tests/support/sheetpackage.h"
#include "testworkbooks.h"

namespace {

constexpr std::uint32_t kColumns = 12;

// Shared strings with an escape and a byte that is not UTF-8.
constexpr const char* kStrings =
    "<sst><si><t>zero</t></si><si><t>one</t></si><si><t>caf\xE9</t></si><si><t>B_x0042_</t></si>"
    "<si><r><t>ri</t></r><r><t>ch</t></r></si><si><t>five</t></si><si><t/></si></sst>";

std::string Ref(std::uint32_t row, std::uint32_t column) {
    return " r=\"" + FormatCellRef(row, column) + "\"";
}

// One row of every kind of cell the reader takes, some read the fast way and some (formulas,
// entities) the generic way; a few cells are left without a reference.
std::string Row(std::uint32_t r, const std::string& number) {
    std::string row = "<row r=\"" + std::to_string(r) + "\" spans=\"1:12\">";
    row += "<c" + Ref(r, 1) + " t=\"inlineStr\"><is><t>E-" + std::to_string(r) + "</t></is></c>";
    row += "<c" + Ref(r, 2) + " t=\"s\"><v>" + std::to_string(r % 7) + "</v></c>";
    row += "<c" + Ref(r, 3) + "><v>" + number + "</v></c>";
    if (r % 10 == 0) row += "<c" + Ref(r, 4) + "><v>1.5e" + std::to_string(r % 300) + "</v></c>";
    row += "<c" + Ref(r, 5) + " t=\"b\"><v>" + std::to_string(r % 2) + "</v></c>";
    if (r % 13 == 0) row += "<c" + Ref(r, 6) + " t=\"e\"><v>#N/A</v></c>";
    if (r % 17 == 0) row += "<c" + Ref(r, 7) + " t=\"str\"><v>a &amp; _x0041_</v></c>";
    if (r % 11 == 0) row += "<c" + Ref(r, 8) + "><f>A1+" + std::to_string(r) + "</f><v>2</v></c>";
    if (r % 19 == 0) row += "<c" + Ref(r, 8) + "><f t=\"shared\" si=\"0\"/><v>3</v></c>";
    row += "<c" + Ref(r, 9) + " s=\"1\"/>";
    if (r % 23 == 0) row += "<c" + Ref(r, 10) + " t=\"inlineStr\"><is><t>x\xC3(</t></is></c>";
    if (r % 29 == 0) row += "<c><v>" + std::to_string(r) + "</v></c><c t=\"s\"><v>2</v></c>";
    return row + "</row>\n";
}

std::string Sheet(const std::string& rows) {
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
           R"(<dimension ref="A1:L9"/><sheetData>)" +
           rows + "</sheetData><pageMargins left=\"0.7\"/></worksheet>";
}

// Rows 1 to `rows`, with a row written again at the end (its cells replace the first ones) and
// a row that stands far from its place.
std::string Rows(std::uint32_t rows) {
    std::string text;
    for (std::uint32_t r = 1; r <= rows; ++r) {
        if (r == rows / 2) text += Row(rows + 7, "7");
        text += Row(r, std::to_string(r) + ".25");
    }
    return text + Row(5, "-5.5");
}

// The elements named "c" in `rows`, which count against the cell limit.
std::uint64_t CellTags(const std::string& rows) {
    std::uint64_t count = 0;
    for (std::size_t at = rows.find("<c"); at != std::string::npos; at = rows.find("<c", at + 1)) ++count;
    return count;
}

// The first cell where two readings of a sheet differ, or "" when they agree on every cell of
// rows 1 to `rows` and on the error.
std::string Difference(const XlsxWorkbook& a, const XlsxWorkbook& b, std::uint32_t rows) {
    if (a.IsOpen() != b.IsOpen() || a.Error() != b.Error()) return "opened: " + a.Error() + " | " + b.Error();
    if (a.CellCount() != b.CellCount())
        return "counts " + std::to_string(a.CellCount()) + " and " + std::to_string(b.CellCount());
    for (std::uint32_t row = 1; row <= rows; ++row)
        for (std::uint32_t column = 1; column <= kColumns; ++column) {
            const CellView x = a.View(row, column), y = b.View(row, column);
            const CellFormula *f = a.Formula({row, column}), *g = b.Formula({row, column});
            const bool same = x.kind == y.kind && std::memcmp(&x.number, &y.number, sizeof x.number) == 0 &&
                              x.text == y.text && (f == nullptr) == (g == nullptr) &&
                              (!f || (f->text == g->text && f->shared == g->shared));
            if (!same) return "cell " + FormatCellRef(row, column);
        }
    return "";
}

ZipLimits Pieces(std::uint32_t pieces) {
    ZipLimits limits;
    limits.sheetPieces = pieces;
    return limits;
}

}  // namespace

TEST(SheetPieces, LargeSheetReadsAsInOnePass) {
    constexpr std::uint32_t kRows = 16000;
    const std::string sheet = Sheet(Rows(kRows));
    ASSERT_GT(sheet.size(), 2u << 20);  // large enough for the reader to cut it of its own accord
    ScratchFolder folder;
    const std::string path = folder.File("large.xlsx");
    ASSERT_TRUE(testsupport::WriteSheetPackage(path, sheet, kStrings, {}));
    XlsxWorkbook serial(Pieces(1));
    ASSERT_TRUE(serial.Open(path)) << serial.Error();
    ASSERT_EQ(serial.SheetPieces(), 1u);
    ASSERT_EQ(CellText(serial.Cell({5, 3})), "-5.5");
    for (std::uint32_t pieces : {2u, 3u, 8u}) {
        XlsxWorkbook cut(Pieces(pieces));
        ASSERT_TRUE(cut.Open(path)) << cut.Error();
        EXPECT_EQ(cut.SheetPieces(), pieces);
        EXPECT_EQ(Difference(serial, cut, kRows + 8), "") << pieces << " pieces";
    }
    XlsxWorkbook chosen;
    ASSERT_TRUE(chosen.Open(path)) << chosen.Error();
    EXPECT_EQ(Difference(serial, chosen, kRows + 8), "");
}

// Each sheet is read in one pass and in four pieces: the same cells or the same message, and
// `pieces` says whether the pieces were kept.
TEST(SheetPieces, WhatAPieceCannotReadGoesDownTheOnePass) {
    constexpr std::uint32_t kRows = 400;
    const std::string rows = Rows(kRows);
    auto replaced = [&](const std::string& what, const std::string& with) {
        std::string text = rows;
        text.replace(text.rfind(what), what.size(), with);
        return text;
    };
    const std::string late = "<row r=\"390\" ";
    const std::uint64_t cells = CellTags(rows);
    std::string nested = rows;
    for (std::size_t at = nested.find("s=\"1\"/>"); at != std::string::npos;
         at = nested.find("s=\"1\"/>", at))
        nested.replace(at, 7, "s=\"1\"><extLst><row r=\"1\"/><row r=\"2\"/></extLst></c>");
    const struct {
        std::string rows;
        bool opens;
        std::uint32_t pieces;   // the pieces kept: 4, or 1 when the sheet went down the one pass
        ZipLimits limits = {};  // sheetPieces is set below
    } cases[] = {
        {rows, true, 4},
        // Cells that fail in the last piece: the message of the one pass.
        {replaced("<v>391.25</v>", "<v>39x</v>"), false, 1},
        {replaced("<row r=\"399\" ", "<row r=\"399\" ><c r=\"B399\" t=\"s\"><v>7</v></c></row>" + late),
         false, 1},
        {replaced("<c r=\"A398\" ", "<c r=\"A0\" "), false, 1},
        // A row without a number follows the row before it, which another piece may read.
        {replaced(late, "<row "), true, 1},
        // A comment, CDATA and a processing instruction: the full parser reads the sheet.
        {replaced(late, "<!-- <row r=\"1\"> -->" + late), true, 1},
        {replaced("<v>a &amp; _x0041_</v>", "<v><![CDATA[<row r=\"1\">]]></v>"), true, 1},
        {replaced(late, "<?pi <row r=\"2\"?>" + late), true, 1},
        // Rows inside the cells' extensions, where the cuts fall: the same cells.
        {nested, true, 1},
        // The limits over all pieces: at them the pieces are kept, past them the one pass says why.
        {rows, true, 4, ZipLimits{64ull << 20, 128ull << 20, kRows + 2, cells}},
        {rows, false, 1, ZipLimits{64ull << 20, 128ull << 20, kRows + 1, cells}},
        {rows, false, 1, ZipLimits{64ull << 20, 128ull << 20, kRows + 2, cells - 1}},
    };
    ScratchFolder folder;
    const std::string path = folder.File("cases.xlsx");
    for (const auto& c : cases) {
        ASSERT_TRUE(testsupport::WriteSheetPackage(path, Sheet(c.rows), kStrings, {}));
        ZipLimits limits = c.limits;
        limits.sheetPieces = 1;
        XlsxWorkbook serial(limits);
        serial.Open(path);
        limits.sheetPieces = 4;
        XlsxWorkbook cut(limits);
        cut.Open(path);
        EXPECT_EQ(Difference(serial, cut, kRows + 8), "") << c.rows.substr(c.rows.size() - 3000);
        EXPECT_EQ(cut.IsOpen(), c.opens) << cut.Error();
        EXPECT_EQ(cut.SheetPieces(), c.pieces) << cut.Error();
    }
}
