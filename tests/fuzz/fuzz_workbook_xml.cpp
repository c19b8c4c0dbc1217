// Fuzz target: the workbook import with the package built around the input. Mutating the
// bytes of a zip mostly breaks its checksums, so this target fuzzes the XML inside instead: the
// input is the sheet, the shared strings and the workbook part, separated by "\n=====\n", and
// the target zips them with fixed content types and relationships into a workbook file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzzsupport.h"
#include "tests/support/sheetpackage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string_view> parts = fuzz::Parts(fuzz::Text(data, size), 3);
    std::string path = fuzz::WriteScratchFile("package.xlsx", "");
    if (testsupport::WriteSheetPackage(path, parts[0], parts[1], parts[2])) fuzz::ImportWorkbook(path);
    return 0;
}
