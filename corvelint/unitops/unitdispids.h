// The data object's unit-operation queries, by name: what the unit readers, the energy-stream
// and mixing readers ask of the data-extraction component.
#pragma once

#include "platform/extraction/contract.h"

namespace corvel_units {

// The queries are named by the extraction contract.
using namespace extraction;

}  // namespace corvel_units
