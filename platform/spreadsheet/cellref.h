// Cell references of a worksheet: "B3", "AA12", "XFD1048576".
//
// A reference is one to three column letters (A..XFD, either case) followed by the row number in
// decimal (1..1048576, no leading zero) and nothing else. Parsing never reads past the text it is given and
// never overflows: anything else, including an absolute "$B$3" form or a range, is not a reference.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::uint32_t kMaxSheetRow = 1048576;   // the last row of a worksheet
inline constexpr std::uint32_t kMaxSheetColumn = 16384;  // column XFD

struct CellRef {
    std::uint32_t row = 0;     // 1-based
    std::uint32_t column = 0;  // 1-based (A is 1)

    // A key unique to the cell, for hashing a sheet's cells.
    std::uint64_t Key() const { return (std::uint64_t{row} << 16) | column; }
};

// The reference a cell name stands for, or nothing when it is not a valid reference.
std::optional<CellRef> ParseCellRef(std::string_view name);
// The same for a NUL-terminated name, read without measuring it first.
std::optional<CellRef> ParseCellRef(const char* name);

// The name of a cell ("B3"); empty when row or column is outside the sheet.
std::string FormatCellRef(long row, long column);
