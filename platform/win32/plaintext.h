// Plain 8-bit text that every layer reads and writes: blanks trimmed, decimal numbers read from a
// text and written as the shortest text that reads back the same.
// The one copy of each in the tree.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// What counts as a blank around a text: space, tab, line feed, vertical tab, form feed and
// carriage return (the C library's white space).
inline constexpr std::string_view kBlanks = " \t\n\v\f\r";

// `text` without its leading and trailing blanks.
std::string_view TrimBlanks(std::string_view text);

// The number that the whole of `text`, less leading and trailing blanks, writes in decimal
// notation: an optional sign ("+" or "-"), digits with an optional point and fraction, an
// optional exponent. Nothing for any other text: empty, hexadecimal, "inf", "nan", a second sign,
// trailing characters, or a number beyond the range of a double ("1e400").
std::optional<double> ParseDecimalNumber(std::string_view text);

// The shortest decimal text that reads back as the same double (std::to_chars' characters).
std::string ShortestNumberText(double number);
