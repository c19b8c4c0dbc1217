// The sheet reader's two paths: a plain sheet is read straight from its text (plainxml.h), any
// other with the full parser. Each sheet of the table is read once as written and once with a
// comment after its root, which sends it to the full parser; both must give the same cells,
// formulas and errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/spreadsheet/plainxml.h"
#include "platform/spreadsheet/xlsxreader.h"
#include "platform/win32/plaintext.h"
#include "tests/support/sheetpackage.h"
#include "testworkbooks.h"

namespace {

// A workbook of one sheet whose part holds `sheet`, and shared strings "zero" and "one".
bool WriteSheetPackage(const std::string& path, const std::string& sheet) {
    return testsupport::WriteSheetPackage(path, sheet,
                                          R"(<sst><si><t>zero</t></si><si><t>one</t></si></sst>)", {});
}

// Everything a reader of the workbook can see of the first rows and columns.
std::string Contents(const XlsxWorkbook& workbook) {
    if (!workbook.IsOpen()) return "error: " + workbook.Error();
    std::string out = std::to_string(workbook.CellCount()) + " cells";
    for (std::uint32_t row = 1; row <= 8; ++row)
        for (std::uint32_t column = 1; column <= 6; ++column) {
            const CellValue& value = workbook.Cell({row, column});
            const CellFormula* formula = workbook.Formula({row, column});
            if (value.index() == 0 && !formula) continue;
            out += " | " + std::to_string(row) + "," + std::to_string(column) + " #" +
                   std::to_string(value.index()) + " \"" + CellText(value) + "\"";
            if (formula) out += " =" + formula->text + (formula->shared ? " shared" : "");
        }
    return out;
}

// The sheet with a comment after its root element: the same sheet to the full parser (which
// places a fault at the same line and column), and no longer plain.
std::string WithComment(const std::string& sheet) {
    return sheet + "<!-- -->";
}

std::string Sheet(const std::string& data) {
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
           data + "</sheetData></worksheet>";
}

}  // namespace

TEST(PlainSheet, ReadsEverySheetAsTheFullParserDoes) {
    const std::string cases[] = {
        Sheet(
            R"(<row r="1"><c r="A1"><v>1.5</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="b"><v>1</v></c></row>)"),
        Sheet(
            R"(<row r="2"><c r="A2" t="inlineStr"><is><t>a &amp; b &lt;c&gt; &quot;d&quot; &apos;e&apos;</t></is></c></row>)"),
        // Rich text runs (the first <t> of each), phonetic hints left out, the last <is> kept.
        Sheet(
            R"(<row r="1"><c r="A1" t="inlineStr"><is><r><rPr><b/></rPr><t>bo</t><t>x</t></r><r><t>ld</t></r>)"
            R"(<rPh><t>hint</t></rPh></is></c><c r="B1" t="inlineStr"><is><t>old</t></is><is><t>new</t></is></c></row>)"),
        // Blanks: a value of one space is kept, blanks between elements are not values.
        Sheet("<row r=\"1\">\n  <c r=\"A1\" t=\"inlineStr\"><is><t> </t></is></c>\n  <c r=\"B1\" "
              "t=\"str\"><v>  x\n</v></c>\n</row>"),
        // Escapes of the format, formulas (shared ones), errors, dates, empty and self-closing cells.
        Sheet(
            R"(<row r="1"><c r="A1" t="str"><f>B1&amp;"x"</f><v>a_x0041__x005F_x</v></c><c r="B1"><f t="shared" ref="B1:B2" si="0">A1*2</f><v>4</v></c></row>)"
            R"(<row r="2"><c r="B2"><f t="shared" si="0"/><v>6</v></c><c r="C2" t="e"><v>#DIV/0!</v></c><c r="D2" t="d"><v>2024-01-01</v></c><c r="E2"/><c r="F2" s="3"></c></row>)"),
        // Rows and cells without numbers follow the previous ones; cells written out of order.
        Sheet(
            R"(<row><c><v>1</v></c><c><v>2</v></c></row><row><c r="C2"><v>3</v></c><c><v>4</v></c></row><row r="5"><c r="B5"><v>5</v></c><c r="A5"><v>6</v></c></row>)"),
        // Prefixed names, single quotes, a ">" inside a value, blanks inside tags, a second
        // sheetData and rows outside it (both ignored).
        R"(<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:sheetData><x:row r='1' spans="1:2"><x:c r="A1" t='s' x:z="a>b" ><x:v >0</x:v ></x:c></x:row></x:sheetData>)"
        R"(<x:sheetData><x:row r="2"><x:c r="A2"><x:v>9</x:v></x:c></x:row></x:sheetData><x:row r="3"><x:c r="A3"><x:v>9</x:v></x:c></x:row></x:worksheet>)",
        // Rows that begin with plain cells and go on with a formula, an entity, rich text or an
        // element of another kind: the plain cells read once, whoever reads the rest.
        Sheet(
            R"(<row r="1"><c r="A1"><v>1</v></c><c r="B1" t="s"><v>0</v></c><c r="C1"><f>A1+1</f><v>2</v></c>)"
            R"(<c r="D1"><v>4</v></c></row><row r="2"><c r="A2" t="inlineStr"><is><t>x</t></is></c>)"
            R"(<c r="B2" t="inlineStr"><is><t>a &amp; b</t></is></c></row><row r="3"><c r="A3" t="s"><v>1</v></c>)"
            R"(<c r="B3" t="inlineStr"><is><r><t>ri</t></r><r><t>ch</t></r></is></c><c r="C3"><v>3</v><extLst/></c></row>)"
            R"(<row r="4"><c><v>5</v></c><c t="e"><v>#N/A</v></c><c><v>6</v></c><x/></row>)"),
        // A cell written twice keeps the last; attributes of other elements are not read.
        Sheet(R"(<row r="1"><c r="A1"><v>1</v><v>2</v></c><c r="A1"><v>3</v></c></row>)") + "\n",
        // Refused sheets: both paths give the same reason.
        Sheet(R"(<row r="1"><c r="A0"><v>1</v></c></row>)"),
        Sheet(R"(<row r="1"><c r="A1" t="s"><v>2</v></c></row>)"),
        Sheet(R"(<row r="1"><c r="A1"><v>1x</v></c></row>)"),
        Sheet(R"(<row r="1"><c r="A1" t="q"><v>1</v></c></row>)"),
        Sheet(R"(<row r="0"><c r="A1"><v>1</v></c></row>)"),
        Sheet(R"(<row r="1"><c r="A1"><v>1</v></c></row)"),
        Sheet(R"(<row r="1"><c r="A1"><v>1</w></c></row>)"),
        R"(<sheet><sheetData/></sheet>)",
    };
    ScratchFolder folder;
    const std::string path = folder.File("sheet.xlsx");
    for (const std::string& sheet : cases) {
        ASSERT_TRUE(WriteSheetPackage(path, sheet));
        XlsxWorkbook plain;
        plain.Open(path);
        const std::string asWritten = Contents(plain);
        ASSERT_TRUE(WriteSheetPackage(path, WithComment(sheet)));
        XlsxWorkbook full;
        full.Open(path);
        EXPECT_EQ(asWritten, Contents(full)) << sheet;
    }
}

TEST(PlainSheet, LimitsHoldOnBothPaths) {
    std::string rows;
    for (int r = 1; r <= 5; ++r)
        rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) +
                "\"><v>1</v></c><c r=\"B" + std::to_string(r) + "\"><v>2</v></c></row>";
    // Elements named "row" or "c" count wherever they stand, as in the raw count.
    const std::string sheet = Sheet(rows);
    std::string outside = sheet;
    outside.insert(outside.find("</worksheet>"), "<ext><row/><c/></ext>");
    const struct {
        const std::string* sheet;
        ZipLimits limits;
        const char* reason;  // "" when the sheet opens
    } cases[] = {
        {&sheet, ZipLimits{64ull << 20, 128ull << 20, 5, 10}, ""},
        {&sheet, ZipLimits{64ull << 20, 128ull << 20, 4, 10}, "the sheet lists more than 4 rows"},
        {&sheet, ZipLimits{64ull << 20, 128ull << 20, 5, 9}, "the sheet lists more than 9 cells"},
        {&outside, ZipLimits{64ull << 20, 128ull << 20, 5, 11}, "the sheet lists more than 5 rows"},
        {&outside, ZipLimits{64ull << 20, 128ull << 20, 6, 10}, "the sheet lists more than 10 cells"},
        {&outside, ZipLimits{64ull << 20, 128ull << 20, 6, 11}, ""},
    };
    ScratchFolder folder;
    const std::string path = folder.File("limits.xlsx");
    for (const auto& c : cases)
        for (const std::string& text : {*c.sheet, WithComment(*c.sheet)}) {
            ASSERT_TRUE(WriteSheetPackage(path, text));
            XlsxWorkbook workbook(c.limits);
            EXPECT_EQ(workbook.Open(path), *c.reason == 0) << text;
            EXPECT_NE(workbook.Error().find(c.reason), std::string::npos) << workbook.Error();
        }
}

// What the scanner takes and what it leaves to the full parser.
TEST(PlainSheet, ScannerDeclinesWhatIsNotPlain) {
    const struct {
        std::string_view xml;
        bool plain;
    } cases[] = {
        {"<a><b x=\"1\" y='2'/>text &amp; more</a>", true},
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<a/>\n", true},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>", false},
        {"<?xml version=\"1.0\"?><?pi x?><a/>", false},
        {"\xEF\xBB\xBF<a/>", false},
        {"<a><!-- c --></a>", false},
        {"<a><![CDATA[x]]></a>", false},
        {"<!DOCTYPE a><a/>", false},
        {"<a>&#65;</a>", false},
        {"<a>x\r\ny</a>", false},
        {"<a x=\"1\" x=\"2\"/>", false},
        {"<a x=\"a&amp;b\"/>", false},
        {"<a x=\"1\"y=\"2\"/>", false},
        {"<a x=1/>", false},
        {"<a></b>", false},
        {"<a>", false},
        {"<a/><b/>", false},
        {"x<a/>", false},
        {"<a/>x", false},
        {std::string_view("<a>\0</a>", 8), false},
    };
    for (const auto& c : cases) {
        PlainXml xml(c.xml);
        PlainXml::Event event;
        do event = xml.Next();
        while (event != PlainXml::Event::Done && event != PlainXml::Event::Declined);
        EXPECT_EQ(event == PlainXml::Event::Done, c.plain) << c.xml;
    }
    // Unknown entities are left to the full parser as well.
    std::string out;
    EXPECT_TRUE(AppendPlainText("a&lt;&gt;&amp;&apos;&quot;b", out));
    EXPECT_EQ(out, "a<>&'\"b");
    EXPECT_FALSE(AppendPlainText("a&nbsp;", out));
    EXPECT_FALSE(AppendPlainText("a & b", out));
}

// Cells are found through where their row starts (a dense sheet) or by a search of the whole
// table (rows far apart): every listed cell is found, every other one reads as empty.
TEST(PlainSheet, FindsEachCellInItsRowOnDenseAndSparseSheets) {
    const std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>> layouts = {
        {{1, 1}, {1, 3}, {2, 2}, {5, 1}, {5, 6}, {6, 4}},  // rows 3 and 4 empty
        {{2, 5}},                                          // one cell, nothing in row 1
        {{1, 1}, {7, 2}, {900000, 3}, {1048576, 16384}},   // rows far apart
        // A row with a wide gap: its later cells lie too far from where a dense row puts them
        // for the few steps back, and are searched for.
        {{3, 1},  {3, 2},  {3, 30}, {3, 31}, {3, 32}, {3, 33}, {3, 34}, {3, 35}, {3, 36}, {3, 37},
         {3, 38}, {3, 39}, {3, 40}, {3, 41}, {3, 42}, {3, 43}, {3, 44}, {3, 45}, {3, 46}, {4, 9}},
    };
    ScratchFolder folder;
    const std::string path = folder.File("rows.xlsx");
    for (const auto& cells : layouts) {
        std::string data;
        std::uint32_t openRow = 0;
        for (const auto& [row, column] : cells) {
            if (row != openRow) {
                if (openRow) data += "</row>";
                data += "<row r=\"" + std::to_string(row) + "\">";
                openRow = row;
            }
            data += "<c r=\"" + FormatCellRef(row, column) + "\"><v>" +
                    std::to_string(row * 100000 + column) + "</v></c>";
        }
        data += "</row>";
        ASSERT_TRUE(WriteSheetPackage(path, Sheet(data)));
        XlsxWorkbook workbook;
        ASSERT_TRUE(workbook.Open(path)) << workbook.Error();
        for (const auto& [row, column] : cells)
            EXPECT_EQ(CellText(workbook.Cell({row, column})), std::to_string(row * 100000 + column));
        for (std::uint32_t row = 1; row <= 8; ++row)
            for (std::uint32_t column = 1; column <= 7; ++column) {
                const bool listed =
                    std::find(cells.begin(), cells.end(), std::make_pair(row, column)) != cells.end();
                EXPECT_EQ(workbook.Cell({row, column}).index() != 0, listed) << row << "," << column;
            }
        EXPECT_EQ(workbook.Cell({1048576, 1}).index(), 0u);
    }
}

// A numeric cell's text is parsed once as the sheet is read, with a short way for plain
// decimals: each reads as the very double that the general number parse gives.
TEST(PlainSheet, NumbersReadAsTheGeneralParseReadsThem) {
    const char* const texts[] = {
        "20",
        "0",
        "-0",
        "118.5",
        "0.1",
        "-0.25",
        "00012",
        "123456789012345",
        "99999999999999.9",
        "0.30000000000000004",
        "1234567890123456",
        "9007199254740993",
        "0.000000000000001",
        "1.7976931348623157e308",
        "2.5E-3",
        "1e5",
        "5.",
        ".5",
        "-.5",
        "+7",
        "4.35",
        "1000000.125",
    };
    std::string data = "<row r=\"1\">";
    std::uint32_t column = 0;
    for (const char* text : texts)
        data += "<c r=\"" + FormatCellRef(1, ++column) + "\"><v>" + text + "</v></c>";
    data += "</row>";
    ScratchFolder folder;
    const std::string path = folder.File("numbers.xlsx");
    ASSERT_TRUE(WriteSheetPackage(path, Sheet(data)));
    XlsxWorkbook workbook;
    ASSERT_TRUE(workbook.Open(path)) << workbook.Error();
    column = 0;
    for (const char* text : texts) {
        const CellValue value = workbook.Cell({1, ++column});
        const std::optional<double> expected = ParseDecimalNumber(text);
        ASSERT_TRUE(expected) << text;
        ASSERT_TRUE(std::holds_alternative<double>(value)) << text;
        const double read = std::get<double>(value);
        EXPECT_EQ(std::memcmp(&read, &*expected, sizeof read), 0) << text << " read as " << read;
    }
}

// The shared strings are read straight from their text as well when they are plain, and by the
// full parser otherwise (here: with a comment after the root): both give the same texts.
TEST(PlainSheet, SharedStringsReadAsTheFullParserReadsThem) {
    const std::string items[] = {
        "<si><t>plain</t></si>", "<si><t>a &amp; b &lt;c&gt;</t></si>",
        "<si><t xml:space=\"preserve\">  </t></si>", "<si><t/></si>", "<si><t>E_x0031__x005F_x</t></si>",
        // Rich text: the first <t> of each run, phonetic hints and run properties left out.
        "<si><r><rPr><b/></rPr><t>bo</t><t>x</t></r><r><t>ld</t></r><rPh sb=\"0\"><t>hint</t></rPh></si>",
        "<si><t>one</t><t>two</t></si>", "<x:si><x:t>prefixed</x:t></x:si>", "<si>\n  <t>indented</t>\n</si>",
        "<si><t>caf\xE9</t></si>",
        "<si><t>a<b/>c</t></si>",  // not plain: the full parser reads the text before the element
        "<si><t>&nbsp;</t></si>",  // an entity that XML does not know
    };
    ScratchFolder folder;
    const std::string path = folder.File("strings.xlsx");
    for (const std::string& item : items) {
        // Elements other than <si> stand around the item; they are no strings, but are counted.
        const std::string strings =
            "<sst><extLst><si><t>not a string</t></si></extLst>" + item + "<si><t>last</t></si></sst>";
        const std::string sheet =
            Sheet(R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c></row>)");
        std::string seen[2];
        for (int full = 0; full < 2; ++full) {
            ASSERT_TRUE(
                testsupport::WriteSheetPackage(path, sheet, full ? WithComment(strings) : strings, {}));
            XlsxWorkbook workbook;
            workbook.Open(path);
            seen[full] = Contents(workbook);
        }
        EXPECT_EQ(seen[0], seen[1]) << item;
    }
}
