// Workbooks written by libxlsxwriter, read back through the reader and the automation wrapper.
#include <gtest/gtest.h>

#include "platform/spreadsheet/excelcomwrapper.h"
#include "platform/spreadsheet/xlsxreader.h"
#include "testworkbooks.h"

namespace {

// Two sheets; the second, which holds the data, is the active one.
void FillNetwork(lxw_workbook* workbook) {
    // The decoy sheet comes first and has its own text in A1, so a reader that took the first
    // sheet instead of the active one would fail on both the sheet name and A1.
    lxw_worksheet* notes = workbook_add_worksheet(workbook, "Notes");
    worksheet_write_string(notes, 0, 0, "Heat Exchanger on the wrong sheet", nullptr);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Network");
    // G3 depends on this format: libxlsxwriter ignores a blank cell written without one, and the
    // case of a cell that is present but has no value would be lost.
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);
    worksheet_write_string(sheet, 0, 0, "Heat Exchanger", nullptr);
    worksheet_write_string(sheet, 1, 3, "C", nullptr);
    worksheet_write_string(sheet, 1, 12, "kW", nullptr);
    worksheet_write_string(sheet, 2, 0, "E-101", nullptr);
    worksheet_write_string(sheet, 2, 1, "heater", nullptr);
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the
    // "b" and "e" of the next letters would join \x9c.
    worksheet_write_string(sheet, 2, 2,
                           "\xc3\x9c"
                           "berhitzer",
                           nullptr);  // non-ASCII
    worksheet_write_number(sheet, 2, 3, 25.0, nullptr);
    worksheet_write_number(sheet, 2, 5, 118.5, nullptr);
    worksheet_write_blank(sheet, 2, 6, bold);  // styled but without a value
    // A number kept as text with blanks around it: the wrapper must return the text as it stands,
    // yet read 140.25 from it.
    worksheet_write_string(sheet, 2, 7, " 140.25 ", nullptr);
    worksheet_write_boolean(sheet, 2, 8, 1, nullptr);
    worksheet_write_boolean(sheet, 2, 9, 0, nullptr);
    // The stored result differs from what the formula gives (25 * 10 = 250), so reading 1250.75
    // shows that the cached value is used.
    worksheet_write_formula_num(sheet, 2, 12, "=D3*10", nullptr, 1250.75);
    worksheet_write_formula_str(sheet, 2, 13, "=A3&\"x\"", nullptr, "E-101x");
    worksheet_write_number(sheet, 3, 0, 0.1, nullptr);
    worksheet_activate(sheet);
}

}  // namespace

TEST(WrittenWorkbook, ReadsTheActiveSheetWithEveryCellKind) {
    ScratchFolder folder;
    std::string path = folder.File("network.xlsx");
    ASSERT_TRUE(WriteXlsx(path, FillNetwork));

    XlsxWorkbook workbook;
    ASSERT_TRUE(workbook.Open(path)) << workbook.Error();
    EXPECT_EQ(workbook.SheetName(), "Network");
    auto at = [&](const char* name) { return workbook.Cell(*ParseCellRef(name)); };
    EXPECT_EQ(at("A1"), CellValue(std::string("Heat Exchanger")));
    EXPECT_EQ(at("C3"), CellValue(std::string("\xc3\x9c"
                                              "berhitzer")));
    EXPECT_EQ(at("D3"), CellValue(25.0));
    EXPECT_EQ(at("E3"), CellValue());  // never written
    EXPECT_EQ(at("G3"), CellValue());  // blank with a style
    EXPECT_EQ(at("I3"), CellValue(true));
    EXPECT_EQ(at("J3"), CellValue(false));
    EXPECT_EQ(at("M3"), CellValue(1250.75));
    EXPECT_EQ(at("N3"), CellValue(std::string("E-101x")));
    // Fatal on null, because the next line dereferences the pointer. The text is expected without
    // the leading "=" the formula was written with.
    ASSERT_NE(workbook.Formula(*ParseCellRef("M3")), nullptr);
    EXPECT_EQ(workbook.Formula(*ParseCellRef("M3"))->text, "D3*10");
}

TEST(WrittenWorkbook, WrapperAnswersTheImportsReads) {
    ScratchFolder folder;
    std::string path = folder.File("network.xlsx");
    ASSERT_TRUE(WriteXlsx(path, FillNetwork));
    ExcelCOMWrapper excel(1);
    ASSERT_EQ(excel.Open(path.data()), 1) << excel.LastError();

    struct Case {
        char cell[16];
        // Status 1 with empty text means a valid reference to a cell without a value; 0 is for
        // malformed references and those off the grid. XFD1048576 is the last cell of an xlsx
        // sheet, so XFE1 misses by one column.
        short textStatus;
        const char* text;
        // Booleans read as 1 and 0, and text succeeds when it parses as a number; empty cells fail
        // here although their text read succeeds.
        short numberStatus;
        double number;
    };
    Case cases[] = {
        {"A1", 1, "Heat Exchanger", 0, 0},
        {"D2", 1, "C", 0, 0},
        {"D3", 1, "25", 1, 25.0},
        {"F3", 1, "118.5", 1, 118.5},
        {"E3", 1, "", 0, 0},
        {"G3", 1, "", 0, 0},
        {"H3", 1, " 140.25 ", 1, 140.25},
        {"I3", 1, "TRUE", 1, 1.0},
        {"J3", 1, "FALSE", 1, 0.0},
        {"M3", 1, "1250.75", 1, 1250.75},
        {"N3", 1, "E-101x", 0, 0},
        {"A4", 1, "0.1", 1, 0.1},
        {"A5", 1, "", 0, 0},
        {"XFD1048576", 1, "", 0, 0},
        {"XFE1", 0, "", 0, 0},
        {"A0", 0, "", 0, 0},
        {"3B", 0, "", 0, 0},
    };
    for (Case& c : cases) {
        // The non-empty start value shows that reading an empty cell really writes "" rather than
        // leaving the string alone.
        W32String text("unchanged");
        EXPECT_EQ(excel.GetCellValue(c.cell, &text), c.textStatus) << c.cell;
        if (c.textStatus) {
            EXPECT_EQ(text.ToUtf8(), c.text) << c.cell;
        }
        // No row expects -1, so an untouched variable can be told from a real 0 such as that of
        // J3.
        double number = -1;
        EXPECT_EQ(excel.GetCellValue(c.cell, &number), c.numberStatus) << c.cell;
        EXPECT_EQ(number, c.numberStatus ? c.number : -1.0) << c.cell;  // untouched on failure
        // The error must describe the latest call: H3 succeeds right after G3 has failed and has
        // to find it empty again.
        EXPECT_EQ(excel.LastError().empty(), c.numberStatus == 1) << c.cell;
    }
}

TEST(WrittenWorkbook, InlineAndRichStringsRead) {
    ScratchFolder folder;
    std::string inlinePath = folder.File("inline.xlsx");
    // In constant-memory mode the writer stores strings inline in the sheet.
    ASSERT_TRUE(WriteXlsx(
        inlinePath,
        [](lxw_workbook* workbook) {
            lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
            // Constant-memory mode flushes a row once a later one begins, so cells must be written
            // in row order.
            worksheet_write_string(sheet, 0, 0, "Heat Exchanger", nullptr);
            worksheet_write_string(sheet, 2, 0, "E-7", nullptr);
            worksheet_write_number(sheet, 2, 1, 7.25, nullptr);
        },
        true));
    XlsxWorkbook inlineBook;
    ASSERT_TRUE(inlineBook.Open(inlinePath)) << inlineBook.Error();
    EXPECT_EQ(inlineBook.Cell(*ParseCellRef("A1")), CellValue(std::string("Heat Exchanger")));
    EXPECT_EQ(inlineBook.Cell(*ParseCellRef("A3")), CellValue(std::string("E-7")));
    EXPECT_EQ(inlineBook.Cell(*ParseCellRef("B3")), CellValue(7.25));

    std::string richPath = folder.File("rich.xlsx");
    ASSERT_TRUE(WriteXlsx(richPath, [](lxw_workbook* workbook) {
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
        lxw_format* bold = workbook_add_format(workbook);
        format_set_bold(bold);
        lxw_rich_string_tuple first = {bold, const_cast<char*>("Crude ")};
        lxw_rich_string_tuple second = {nullptr, const_cast<char*>("preheat")};
        // The library finds the end of the run list by the null pointer; the null format in the
        // second run means default formatting.
        lxw_rich_string_tuple* runs[] = {&first, &second, nullptr};
        worksheet_write_rich_string(sheet, 0, 0, runs, nullptr);
    }));
    XlsxWorkbook richBook;
    ASSERT_TRUE(richBook.Open(richPath)) << richBook.Error();
    EXPECT_EQ(richBook.Cell(*ParseCellRef("A1")), CellValue(std::string("Crude preheat")));
}
