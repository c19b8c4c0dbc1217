// A network of 10,000 exchanger rows loads whole and every cell reads back. (Its speed is measured
// by bench/spreadsheet_bench.cpp.)
#include <gtest/gtest.h>

#include "platform/spreadsheet/excelcomwrapper.h"
#include "testworkbooks.h"

// Writes 10,000 rows of 19 cells to a scratch file, opens it through the wrapper, then checks the
// cell count, the sum of the numeric cells and the last name. The writer counts rows and columns
// from zero and the reader from one, so expected values shift by one.
TEST(LargeSheet, TenThousandRowsLoadAndReadBack) {
    constexpr int kRows = 10000, kColumns = 19;
    ScratchFolder folder;
    std::string path = folder.File("large.xlsx");
    ASSERT_TRUE(WriteXlsx(path, [&](lxw_workbook* workbook) {
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
        for (lxw_row_t row = 2; row < kRows + 2; ++row) {
            std::string name = "E-" + std::to_string(row);
            worksheet_write_string(sheet, row, 0, name.c_str(), nullptr);
            worksheet_write_string(sheet, row, 1, row % 3 ? "exchanger" : "heater", nullptr);
            for (lxw_col_t column = 2; column < kColumns; ++column)
                worksheet_write_number(sheet, row, column, row * 0.5 + column, nullptr);
        }
    }));

    ExcelCOMWrapper excel(1);
    ASSERT_EQ(excel.Open(path.data()), 1) << excel.LastError();
    EXPECT_EQ(excel.Workbook().CellCount(), static_cast<std::size_t>(kRows * kColumns));

    // Columns A and B hold text, so summing starts at column 3. C3 was written at row 2, column 2
    // as 2 * 0.5 + 2 = 3. Multiples of 0.5 add without rounding at this size.
    double sum = 0, expected = 0;
    for (long row = 3; row < kRows + 3; ++row) {
        for (long column = 3; column <= kColumns; ++column) {
            std::string name = FormatCellRef(row, column);
            double number = 0;
            ASSERT_EQ(excel.GetCellValue(name.data(), &number), 1) << name;
            sum += number;
            expected += (row - 1) * 0.5 + (column - 1);
        }
    }
    EXPECT_DOUBLE_EQ(sum, expected);
    // The last row written, 10001 from zero.
    char last[] = "A10002";
    W32String text;
    ASSERT_EQ(excel.GetCellValue(last, &text), 1);
    EXPECT_EQ(text.ToUtf8(), "E-10001");
}
