// Fuzz target: the two ways the workbook reader reads a sheet and its shared strings agree. The
// input is a sheet part with, after a "\n=====\n", the shared strings. When both are plain XML
// (the pull scanner reads them to their end), they are read as written, by the scanner (and its
// fast way through rows), and again each with a comment after its root, which only the full parser
// reads; both must open or fail alike, with the same reason, the same cells and the same formulas.
// Any other input is only read, for crashes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzzsupport.h"
#include "platform/spreadsheet/plainxml.h"
#include "platform/spreadsheet/xlsxreader.h"
#include "tests/support/sheetpackage.h"

namespace {

bool IsPlain(std::string_view xml) {
    PlainXml scanner(xml);
    for (;;) {
        const PlainXml::Event event = scanner.Next();
        if (event == PlainXml::Event::Done) return true;
        if (event == PlainXml::Event::Declined) return false;
    }
}

// What a reader sees of the workbook: the reason it failed, or its cells of the first rows and
// columns with their formulas.
std::string Seen(const std::string& path) {
    XlsxWorkbook workbook;
    if (!workbook.Open(path)) return "error: " + workbook.Error();
    std::string out = std::to_string(workbook.CellCount()) + " cells";
    for (std::uint32_t row = 1; row <= 12; ++row)
        for (std::uint32_t column = 1; column <= 12; ++column) {
            const CellValue value = workbook.Cell({row, column});
            const CellFormula* formula = workbook.Formula({row, column});
            if (value.index() == 0 && !formula) continue;
            out += " | " + std::to_string(row) + "," + std::to_string(column) + " #" +
                   std::to_string(value.index()) + " " + CellText(value);
            if (formula) out += " =" + formula->text + (formula->shared ? " shared" : "");
        }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string_view> parts = fuzz::Parts(fuzz::Text(data, size), 2);
    const std::string sheet(parts[0]);
    const std::string path = fuzz::WriteScratchFile("sheetpaths.xlsx", "");
    if (!testsupport::WriteSheetPackage(path, sheet, parts[1], {})) return 0;
    const std::string asWritten = Seen(path);
    const std::string strings(parts[1]);
    if (!IsPlain(sheet) || (!strings.empty() && !IsPlain(strings))) return 0;
    if (!testsupport::WriteSheetPackage(path, sheet + "<!-- -->",
                                        strings.empty() ? strings : strings + "<!-- -->", {}))
        return 0;
    const std::string byParser = Seen(path);
    if (asWritten != byParser) {
        std::fprintf(stderr, "the two readings differ:\n  plain: %s\n  full:  %s\n", asWritten.c_str(),
                     byParser.c_str());
        std::abort();
    }
    return 0;
}
