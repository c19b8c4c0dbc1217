// Fuzz target: the refresh reader (the case JSON view read back), then the view of what it read.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzzsupport.h"
#include "platform/framework/case.h"
#include "tools/host/casejson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietSinks();
    auto target = std::make_unique<Case>(&fuzz::DefaultModel());
    std::string error;
    bool read = ReadCaseJsonText(std::string(fuzz::Text(data, size)), "refresh.json", *target, &error);
    if (read == !error.empty() && !read) __builtin_trap();       // a refusal always says why
    if (!read && target->GetItemCount() != 0) __builtin_trap();  // a bad file adds nothing
    if (read) WriteCaseJson(*target, CaseJsonHeader{"case", "refresh.json", false, "", {}}, 1);
    return 0;
}
