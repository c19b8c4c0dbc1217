// Reading and checking a case file.
//
// A case file is one JSON object (docs/case-format.md). Loading either gives the whole case or
// one error that names the place and the problem: a JSON pointer such as /streams/3/massFlow, or
// line and column for a syntax error. Unknown fields, wrong types, duplicate names, composition
// vectors of the wrong length, references to names the case does not hold and a "format" other
// than 1 are errors, so a typo never passes silently. Loading grows linearly with the file.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "extractor/casedata.h"

namespace extrabridge {

struct CaseLoadResult {
    std::shared_ptr<const CaseData> data;  // null when the file was not loaded
    std::string error;                     // "<file>: <place>: <what is wrong>" when it was not
};

// Reads and checks the file.
CaseLoadResult LoadCaseFile(const std::string& path);

// Checks `text` as the content of a file named `fileLabel` (used in the error text).
CaseLoadResult ParseCaseText(std::string_view text, const std::string& fileLabel);

}  // namespace extrabridge
