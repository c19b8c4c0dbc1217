// Reading the "column" objects of a case file's units (docs/case-format.md, "Column object").
//
// Runs after the rest of the case is read, because a column names the case's streams and its
// compositions have the case's component count. A malformed column is reported like every
// other case-file error: the JSON pointer of the offending value and what is wrong with it.
#pragma once

#include <string>

#include "extractor/casedata.h"
#include "platform/json/jsondoc.h"

namespace extrabridge {

// A problem at a place of the document; `what` is empty when there is none.
struct ColumnFault {
    std::string place;
    std::string what;
};

// Reads the "column" object of every unit of `root` (the whole case document) into the units
// of `data`, which must have been read from the same document.
ColumnFault ReadColumns(const JsonValue& root, CaseData& data);

}  // namespace extrabridge
