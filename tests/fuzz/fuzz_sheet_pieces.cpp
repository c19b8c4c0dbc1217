// Fuzz target: a sheet read in pieces on several threads is the sheet read in one pass. The input
// is the sheet, the shared strings and the workbook part, separated by "\n=====\n" (as for
// workbook_xml), after a first byte that picks the number of pieces (2 to 8). The two readings
// must open alike, fail with the same message, hold as many cells and agree on every cell of the
// sheet's first rows and columns; any difference stops the run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzzsupport.h"
#include "platform/spreadsheet/xlsxreader.h"
#include "tests/support/sheetpackage.h"

namespace {

// The rows and columns compared cell by cell (the cell count covers the rest).
constexpr std::uint32_t kRows = 200, kColumns = 40;

[[noreturn]] void Differ(const char* what, std::uint32_t row, std::uint32_t column) {
    std::fprintf(stderr, "the readings differ: %s at row %u, column %u\n", what, row, column);
    std::abort();
}

bool SameNumber(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    std::vector<std::string_view> parts = fuzz::Parts(fuzz::Text(data + 1, size - 1), 3);
    const std::string path = fuzz::WriteScratchFile("pieces.xlsx", "");
    if (!testsupport::WriteSheetPackage(path, parts[0], parts[1], parts[2])) return 0;
    ZipLimits once, inPieces;
    once.sheetPieces = 1;
    inPieces.sheetPieces = 2 + data[0] % 7;
    XlsxWorkbook a(once), b(inPieces);
    const bool opened = a.Open(path);
    if (b.Open(path) != opened) Differ("one opened", 0, 0);
    if (a.Error() != b.Error()) Differ("the error", 0, 0);
    if (!opened) return 0;
    if (a.CellCount() != b.CellCount()) Differ("the cell count", 0, 0);
    for (std::uint32_t row = 1; row <= kRows; ++row)
        for (std::uint32_t column = 1; column <= kColumns; ++column) {
            const CellView x = a.View(row, column), y = b.View(row, column);
            if (x.kind != y.kind || !SameNumber(x.number, y.number) || x.text != y.text)
                Differ("the cell", row, column);
            const CellFormula *f = a.Formula({row, column}), *g = b.Formula({row, column});
            if ((f == nullptr) != (g == nullptr) || (f && (f->text != g->text || f->shared != g->shared)))
                Differ("the formula", row, column);
        }
    return 0;
}
