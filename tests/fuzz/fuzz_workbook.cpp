// Fuzz target: the workbook import end to end from the raw bytes of a file.
#include <cstddef>
#include <cstdint>

#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ImportWorkbook(fuzz::WriteScratchFile("workbook.xlsx", fuzz::Text(data, size)));
    return 0;
}
