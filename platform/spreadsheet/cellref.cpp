// Cell references ("B3", "XFD1048576") read into row and column numbers.
#include "platform/spreadsheet/cellref.h"

namespace {

// The column number of a letter (A or a is 1), or 0 when the byte is no letter.
std::uint32_t LetterValue(char c) {
    const unsigned upper = static_cast<unsigned char>(c) & ~0x20u;  // a..z onto A..Z
    return upper - 'A' < 26u ? upper - 'A' + 1 : 0;
}

}  // namespace

std::optional<std::uint32_t> ParseColumnLetters(std::string_view letters) {
    if (letters.empty() || letters.size() > 3) return std::nullopt;
    std::uint32_t column = 0;
    for (char c : letters) {
        const std::uint32_t letter = LetterValue(c);
        if (!letter) return std::nullopt;
        column = column * 26 + letter;
    }
    if (column > kMaxSheetColumn) return std::nullopt;
    return column;
}

// One pass over the name: this runs for every cell of a sheet and every number the import reads.
std::optional<CellRef> ParseCellRef(std::string_view name) {
    const char* at = name.data();
    const char* const end = at + name.size();
    std::uint32_t column = 0;
    int letters = 0;
    for (; at != end; ++at, ++letters) {
        const std::uint32_t letter = LetterValue(*at);
        if (!letter) break;
        if (letters == 3) return std::nullopt;  // a fourth letter
        column = column * 26 + letter;
    }
    // Seven digits hold every row; a longer run is out of range whatever its value.
    const std::ptrdiff_t digits = end - at;
    if (letters == 0 || column > kMaxSheetColumn || digits == 0 || digits > 7 || *at == '0')
        return std::nullopt;
    std::uint32_t row = 0;
    for (; at != end; ++at) {
        const unsigned digit = static_cast<unsigned char>(*at) - unsigned{'0'};
        if (digit > 9) return std::nullopt;
        row = row * 10 + digit;
    }
    if (row > kMaxSheetRow) return std::nullopt;
    return CellRef{row, column};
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
