// What the column readers share: the extraction contract's query names (every column query takes
// the column's name first) and the small helpers the column files use.
#pragma once

#include <cstdint>
#include <string>

#include "corvelint/streams/missingvalue.h"
#include "platform/extraction/contract.h"

namespace corvel_columns {

// The queries are named by the extraction contract.
using namespace extraction;

// The one missing-value mark of the readers.
using corvel_streams::IsMissing;
using corvel_streams::IsUsablePositive;
using corvel_streams::kMissingMark;

// "(COL2)" for the second of several sections; "" for a column of one section.
inline std::string SectionSuffix(int32_t section, int32_t sections) {
    return sections > 1 ? "(COL" + std::to_string(section + 1) + ")" : std::string();
}

}  // namespace corvel_columns
