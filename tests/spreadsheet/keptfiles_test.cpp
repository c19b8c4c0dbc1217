// Workbooks made by other producers (openpyxl, hand-written XML), kept in data/.
#include <gtest/gtest.h>

#include "platform/spreadsheet/excelcomwrapper.h"
#include "platform/spreadsheet/xlsxreader.h"
#include "testworkbooks.h"

TEST(KeptFiles, OpenpyxlWorkbookReadsFromItsActiveSheet) {
    ExcelCOMWrapper excel(1);
    std::string path = Fixture("openpyxl_network.xlsx");
    ASSERT_EQ(excel.Open(path.data()), 1) << excel.LastError();
    EXPECT_EQ(excel.Workbook().SheetName(), "Network");
    char a1[] = "A1", d3[] = "D3", f3[] = "F3", d4[] = "D4", f4[] = "F4", g3[] = "G3", e3[] = "E3";
    W32String text;
    ASSERT_EQ(excel.GetCellValue(a1, &text), 1);
    EXPECT_EQ(text.ToUtf8(), "Heat Exchanger");
    double number = 0;
    ASSERT_EQ(excel.GetCellValue(d3, &number), 1);
    EXPECT_EQ(number, 25.0);
    ASSERT_EQ(excel.GetCellValue(f3, &number), 1);
    EXPECT_EQ(number, 118.5);
    ASSERT_EQ(excel.GetCellValue(d4, &number), 1);  // a text that is wholly a number
    EXPECT_EQ(number, 140.25);
    ASSERT_EQ(excel.GetCellValue(f4, &text), 1);
    EXPECT_EQ(text.ToUtf8(), "TRUE");
    // openpyxl writes formulas without a cached value: the cell is empty until calculated.
    EXPECT_EQ(excel.GetCellValue(g3, &number), 0);
    ASSERT_EQ(excel.GetCellValue(g3, &text), 1);
    EXPECT_EQ(text.ToUtf8(), "");
    char formula[kCellTextBufferSize];
    ASSERT_EQ(excel.GetCellFormula(g3, formula), 1);
    EXPECT_STREQ(formula, "=D3+F3");
    ASSERT_EQ(excel.GetCellValue(e3, &text), 1);
    EXPECT_EQ(text.ToUtf8(), "");
}

class CraftedWorkbook : public testing::TestWithParam<const char*> {};

TEST_P(CraftedWorkbook, ReadsRichTextInlineStringsAndCachedValues) {
    XlsxWorkbook workbook;
    ASSERT_TRUE(workbook.Open(Fixture(GetParam()))) << workbook.Error();
    EXPECT_EQ(workbook.SheetName(), "Data");
    struct Case {
        const char* cell;
        CellValue value;
    };
    const Case cases[] = {
        {"A1", std::string("Crude")},
        {"B1", std::string("Reactor effluent")},  // runs joined, phonetic hint left out
        {"C1", std::string("line\rbreak")},       // an escaped character
        {"D1", std::string(" ")},                 // a text of one blank is a text
        {"A2", std::string("inline text")},
        {"B2", std::string("rich inline")},
        {"A3", std::string("E1")},  // cached values of formulas of each type
        {"B3", 6.0},
        {"C3", true},
        {"D3", CellError{"#DIV/0!"}},
        {"E3", std::monostate{}},  // a formula never calculated
        {"A4", 1.5},               // a row and cells without references
        {"B4", false},
        {"C4", -2.5e-3},
        {"D4", std::monostate{}},
        {"B6", 4.0},
        {"B7", 8.0},
        {"XFD7", 7.0},
        {"A8", 8.0},
        {"A9", 9.0},
        {"B8", std::monostate{}},
        {"A1048576", 99.0},
    };
    for (const Case& c : cases) EXPECT_EQ(workbook.Cell(*ParseCellRef(c.cell)), c.value) << c.cell;
}

TEST_P(CraftedWorkbook, WrapperReadsFormulasAndErrorCells) {
    ExcelCOMWrapper excel(1);
    std::string path = Fixture(GetParam());
    ASSERT_EQ(excel.Open(path.data()), 1) << excel.LastError();
    char d3[] = "D3", b6[] = "B6", b7[] = "B7", a4[] = "A4";
    double number = 0;
    EXPECT_EQ(excel.GetCellValue(d3, &number), 0);  // an error cell is not a number
    W32String text;
    ASSERT_EQ(excel.GetCellValue(d3, &text), 1);
    EXPECT_EQ(text.ToUtf8(), "#DIV/0!");
    char formula[kCellTextBufferSize];
    ASSERT_EQ(excel.GetCellFormula(b6, formula), 1);
    EXPECT_STREQ(formula, "=A6*2");
    EXPECT_EQ(excel.GetCellFormula(b7, formula), 0);  // shares B6's formula
    EXPECT_NE(excel.LastError().find("not expanded"), std::string::npos);
    ASSERT_EQ(excel.GetCellFormula(a4, formula), 1);  // a constant's formula is its value
    EXPECT_STREQ(formula, "1.5");
}

INSTANTIATE_TEST_SUITE_P(XlsxAndXlsm, CraftedWorkbook,
                         testing::Values("crafted_rich.xlsx", "crafted_rich.xlsm"));
