// The value of one worksheet cell and the rules by which it reads as a number or as text.
//
// A cell is empty, a number, a text, a boolean or an error ("#DIV/0!"). The reading rules are
// the ones the workbook import relies on:
// - a number reads as that number; its text is the shortest decimal form that reads back as the
//   same double ("25", "0.1", "1e+21");
// - a text reads as a number only when its whole text, less leading and trailing blanks, is a
//   finite decimal number (an optional sign, digits, an optional fraction and exponent);
// - a boolean reads as the text "TRUE" or "FALSE" and as the number 1 or 0;
// - an empty cell reads as the empty text, an error cell as its error text; neither reads as a
//   number.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

struct CellError {
    std::string text;  // as the workbook shows it: "#DIV/0!", "#N/A", ...
    bool operator==(const CellError&) const = default;
};

using CellValue = std::variant<std::monostate, double, std::string, bool, CellError>;

// The number a cell reads as, or nothing.
std::optional<double> CellNumber(const CellValue& value);

// The text a cell reads as.
std::string CellText(const CellValue& value);

// The same without a copy: a view of the cell's own text, or of `scratch`, where a number's or a
// boolean's text is written. Valid while both the cell and `scratch` are.
struct CellTextScratch {
    char bytes[32];  // the longest shortest form of a double has 24 characters
};
std::string_view CellTextView(const CellValue& value, CellTextScratch& scratch);
