// What the fuzz targets share: quiet message sinks, the default model, inputs written to a file
// for the readers that open a path, inputs split into parts, and the two imports that several
// targets run end to end.
//
// A target is a function over bytes that must return normally for every input: any crash,
// sanitizer report, leak or escaped exception is a finding. The helpers keep no state from one
// input to the next except the model, which the targets only read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class Model;

namespace fuzz {

// Installs sinks that drop every message, box and console line (once per process).
void QuietSinks();

// The default model of the host (examples/model.json), loaded once.
Model& DefaultModel();

// The input as text.
std::string_view Text(const uint8_t* data, size_t size);

// Splits `text` at each "\n=====\n" into at most `count` parts; missing parts are empty, and
// the last part keeps any further separators.
std::vector<std::string_view> Parts(std::string_view text, size_t count);

// Writes `bytes` to a file of this process (one per `name`) and answers its path.
std::string WriteScratchFile(const std::string& name, std::string_view bytes);

// Opens the workbook at `path` and, when it is a network workbook, imports it into a fresh
// case of the default model and writes that case as JSON.
void ImportWorkbook(const std::string& path);

}  // namespace fuzz
