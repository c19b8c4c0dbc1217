// The fast path of the case reader for its largest part, the "streams" array: read straight from
// the text into StreamData by the pull reader (jsoncursor.h), without a document and without
// building the place of each value.
//
// It takes only streams the full reader (caseloader.cpp) takes and reads them to the same data;
// it checks what a stream object alone decides (fields and their kinds, names, classes, a duty's
// company) and leaves to its caller what needs the rest of the case (composition lengths, unique
// names, the units named). Anything else, a fault or a text it does not read (a key written
// twice), is declined with false and no reason: the caller then reads the file the full way,
// which finds the fault and says where it is. So messages never depend on this path.
#pragma once

#include <vector>

#include "extractor/casedata.h"

class JsonCursor;

namespace extrabridge {

// Reads the array at the cursor into `streams` (appended in order); false declines.
bool ReadStreamsFast(JsonCursor& in, std::vector<StreamData>& streams);

}  // namespace extrabridge
