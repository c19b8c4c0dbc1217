// The case as JSON: the view a host prints and the file a refresh reads back.
//
// One object: {"source", "file", "text"?, "items": [...], "failed": [...]}. Each item is
// {"name", "class", "variables": {name: value, ...}} with its variables in the item's order. Each
// CTValue is {"name"?, "value"?, "units"?, "subvalues"?} with keys only where present: numbers as
// JSON numbers (an integer as a JSON integer), texts as strings, sub-values in order. Writing and
// reading back is lossless for every value, unit and sub-value (a number that is not finite is
// written as the text "inf", "-inf" or "nan").
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "tools/host/jsonout.h"

class Case;

struct CaseJsonHeader {
    std::string source;
    std::string file;
    bool hasText = false;
    std::string text;
    std::vector<std::string> failed;
};

// The layout of the text: `indent` spaces a level with one member a line, or with kCompactJson
// (jsonout.h) no whitespace at all (the smallest text and the fastest to write and read back).
// Either way the text ends with one newline. A large case's items are made into text on a few
// threads of the writer's own beside the caller's (the text is the same); the case must not
// change while it is written, and its items and values are only read.

std::string WriteCaseJson(const Case& c, const CaseJsonHeader& header, int indent = kPrettyJsonIndent);
// The same text written to `sink` as it is made; false when the stream failed.
bool WriteCaseJson(const Case& c, const CaseJsonHeader& header, std::ostream& sink,
                   int indent = kPrettyJsonIndent);

// Adds the items of a case JSON document to `target` (their variables as written). Answers false
// with a message naming the file, the place and the problem; `target` then gains nothing.
bool ReadCaseJson(const std::string& path, Case& target, std::string* error);
bool ReadCaseJsonText(const std::string& text, const std::string& origin, Case& target, std::string* error);
