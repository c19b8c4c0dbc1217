// Cell references ("B3", "XFD1048576") read into row and column numbers.
#include "platform/spreadsheet/cellref.h"

namespace {

// A letter's place in the alphabet from 0 (either case), or 26 or more for any other byte.
unsigned LetterIndex(unsigned char c) {
    return (c & 0xDFu) - unsigned{'A'};  // a..z onto A..Z; NUL and the rest fall outside
}

// The reference after its letters and digits have been counted and read (the counts say whether
// they were there at all and not too many; the values may have wrapped when they were).
std::optional<CellRef> Checked(std::ptrdiff_t letters, std::uint32_t column, std::ptrdiff_t digits,
                               std::uint32_t row, bool leadingZero) {
    // Seven digits hold every row; a longer run is out of range whatever its value.
    if (letters == 0 || letters > 3 || column > kMaxSheetColumn || digits == 0 || digits > 7 || leadingZero ||
        row > kMaxSheetRow)
        return std::nullopt;
    return CellRef{row, column};
}

}  // namespace

// One pass over the name: this runs for every cell of a sheet and every number the import reads.
std::optional<CellRef> ParseCellRef(std::string_view name) {
    const auto* p = reinterpret_cast<const unsigned char*>(name.data());
    const auto* const end = p + name.size();
    const auto* const letters = p;
    std::uint32_t column = 0;
    for (unsigned letter; p != end && (letter = LetterIndex(*p)) < 26u; ++p)
        column = column * 26 + letter + 1;
    const auto* const digits = p;
    std::uint32_t row = 0;
    for (unsigned digit; p != end && (digit = *p - unsigned{'0'}) <= 9u; ++p) row = row * 10 + digit;
    if (p != end) return std::nullopt;
    return Checked(digits - letters, column, p - digits, row, digits != end && *digits == '0');
}

std::optional<CellRef> ParseCellRef(const char* name) {
    const auto* p = reinterpret_cast<const unsigned char*>(name);
    const auto* const letters = p;
    std::uint32_t column = 0;
    for (unsigned letter; (letter = LetterIndex(*p)) < 26u; ++p) column = column * 26 + letter + 1;
    const auto* const digits = p;
    std::uint32_t row = 0;
    for (unsigned digit; (digit = *p - unsigned{'0'}) <= 9u; ++p) row = row * 10 + digit;
    if (*p != '\0') return std::nullopt;
    return Checked(digits - letters, column, p - digits, row, *digits == '0');
}

std::string FormatCellRef(long row, long column) {
    if (row < 1 || row > static_cast<long>(kMaxSheetRow) || column < 1 ||
        column > static_cast<long>(kMaxSheetColumn))
        return {};
    std::string letters;
    for (long c = column; c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
    return letters + std::to_string(row);
}
