// Fuzz target: the model-file reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzzsupport.h"
#include "platform/framework/model.h"
#include "tools/host/modelfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Model model;
    std::string error;
    if (!LoadModelText(std::string(fuzz::Text(data, size)), "model.json", model, &error) && error.empty())
        __builtin_trap();  // a refusal always says why
    return 0;
}
