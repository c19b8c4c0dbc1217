// Fuzz target: the component's case-file reader on any text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "extractor/caseloader.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    extrabridge::CaseLoadResult result = extrabridge::ParseCaseText(fuzz::Text(data, size), "case.json");
    // Exactly one of the two: a case, or one error.
    if ((result.data != nullptr) == !result.error.empty()) __builtin_trap();
    return 0;
}
