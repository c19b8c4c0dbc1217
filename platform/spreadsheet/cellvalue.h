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
//
// A cell comes in two forms: `CellValue` owns what it holds, `CellView` only looks at a text
// kept elsewhere (the cell table of a sheet) and costs nothing to make. The rules are written
// once, for the view; a value is read through a view of itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

struct CellError {
    std::string text;  // as the workbook shows it: "#DIV/0!", "#N/A", ...
    bool operator==(const CellError&) const = default;
};

using CellValue = std::variant<std::monostate, double, std::string, bool, CellError>;

enum class CellKind : std::uint8_t { Empty, Number, Text, Boolean, Error };

// A cell without a copy: `number` counts for a Number (and a Boolean, 1 or 0), `text` for a
// Text or an Error. Valid while the text it views is.
struct CellView {
    CellKind kind = CellKind::Empty;
    double number = 0.0;
    std::string_view text;
};

CellView ViewOf(const CellValue& value);
CellValue ValueOf(const CellView& view);

// The number a cell reads as, or nothing.
std::optional<double> CellNumber(const CellView& cell);
std::optional<double> CellNumber(const CellValue& value);

// The text a cell reads as.
std::string CellText(const CellValue& value);

// The same without a copy: a view of the cell's own text, or of `scratch`, where a number's or a
// boolean's text is written. Valid while both the cell's text and `scratch` are.
struct CellTextScratch {
    char bytes[32];  // the longest shortest form of a double has 24 characters
};
std::string_view CellTextView(const CellView& cell, CellTextScratch& scratch);
