// Reading a JSON document from the text of a file: the one way every loader of outside JSON
// files (case file, case JSON view, model file, settings file) parses.
//
// The syntax is the JSON library's. On top of it the reader refuses what the code further on
// cannot carry, each with the place in the text ("line L, column C") so that the error names
// the place like every other error of the file:
// - values nested more than kMaxJsonNesting levels deep (readers and writers of values recurse;
//   a deep file would exhaust the stack, and the written view would grow with the square of the
//   depth);
// - a number too large for a double ("1e400");
// - a key written twice in one object (the library would keep the last value and drop the first
//   without a word);
// - a text or key holding the character U+0000 ("S1\u0000x"): names and texts become C strings
//   further on, where the rest would be cut off silently and the name would merge with another.
// A syntax error is said in our own words (jsonsyntax.h): what the grammar expected and what the
// text holds there. The library's own exception texts never reach the caller, and a piece of the
// file that a message quotes is cut to 64 characters with its bytes that are not UTF-8 written
// "\xHH".
// Parsing grows linearly with the text.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "platform/win32/fileerror.h"

inline constexpr int kMaxJsonNesting = 64;

// A problem of the text: its place ("line L, column C") and what is wrong; the caller names the
// file.
using JsonTextProblem = FileError;

// The document of `text` in `doc`; false with the problem, `doc` then unspecified.
bool ParseJsonText(std::string_view text, nlohmann::json& doc, JsonTextProblem& problem);
bool ParseJsonText(std::string_view text, nlohmann::ordered_json& doc, JsonTextProblem& problem);

// "line L, column C" of the byte at `offset` (0-based) of `text`; columns count characters.
std::string JsonLineAndColumn(std::string_view text, size_t offset);

// True when `v` is an integer (not a number with a fraction or an exponent) from `min` to `max`;
// the integer goes to `out`. A number such as 18446744073709551615 never wraps into range.
bool JsonIntegerIn(const nlohmann::ordered_json& v, int64_t min, int64_t max, int64_t* out);
