// A network of 10,000 exchanger rows loads and reads in time that grows with the sheet.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>

#include "platform/spreadsheet/excelcomwrapper.h"
#include "testworkbooks.h"

namespace {
// The bound of a second is for optimised builds. Unoptimised code spends most of its time in
// the layers of the standard templates, and sanitizers add their checks on top; their factors
// still catch any reading that grows faster than the sheet. Times are the process's processor
// time, so that other work on the machine does not count.
#if defined(__SANITIZE_ADDRESS__)
constexpr double kSlowdown = 5;
#elif !defined(__OPTIMIZE__)
constexpr double kSlowdown = 3;
#else
constexpr double kSlowdown = 1;
#endif
}  // namespace

TEST(LargeSheet, TenThousandRowsLoadWellUnderASecond) {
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
    std::clock_t start = std::clock();
    ASSERT_EQ(excel.Open(path.data()), 1) << excel.LastError();
    std::clock_t loaded = std::clock();
    EXPECT_EQ(excel.Workbook().CellCount(), static_cast<std::size_t>(kRows * kColumns));

    double sum = 0;
    for (long row = 3; row < kRows + 3; ++row) {
        for (long column = 3; column <= kColumns; ++column) {
            std::string name = FormatCellRef(row, column);
            double number = 0;
            ASSERT_EQ(excel.GetCellValue(name.data(), &number), 1) << name;
            sum += number;
        }
    }
    std::clock_t read = std::clock();
    EXPECT_GT(sum, 0.0);
    char last[] = "A10002";
    W32String text;
    ASSERT_EQ(excel.GetCellValue(last, &text), 1);
    EXPECT_EQ(text.ToUtf8(), "E-10001");

    auto ms = [](std::clock_t ticks) { return 1000.0 * static_cast<double>(ticks) / CLOCKS_PER_SEC; };
    std::printf("load %.1f ms, %d number reads %.1f ms\n", ms(loaded - start), kRows * (kColumns - 2),
                ms(read - loaded));
    EXPECT_LT(ms(loaded - start), 1000.0 * kSlowdown);
    EXPECT_LT(ms(read - loaded), 1000.0 * kSlowdown);
}
