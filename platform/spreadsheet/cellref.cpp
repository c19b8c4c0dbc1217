// Cell references ("B3", "XFD1048576") read into row and column numbers.
#include "platform/spreadsheet/cellref.h"

namespace {

// The column number of a letter (A or a is 1), or 0 when the byte is no letter.
std::uint32_t LetterValue(char c) {
    const unsigned upper = static_cast<unsigned char>(c) & ~0x20u;  // a..z onto A..Z
    return upper - 'A' < 26u ? upper - 'A' + 1 : 0;
}

// One pass over the name: this runs for every cell of a sheet and every number the import reads.
// `AtEnd(at)` says whether the name ends at `at`.
template <typename AtEnd>
std::optional<CellRef> ParseCellName(const char* at, AtEnd atEnd) {
    std::uint32_t column = 0;
    int letters = 0;
    for (; !atEnd(at); ++at, ++letters) {
        const std::uint32_t letter = LetterValue(*at);
        if (!letter) break;
        if (letters == 3) return std::nullopt;  // a fourth letter
        column = column * 26 + letter;
    }
    if (letters == 0 || column > kMaxSheetColumn || atEnd(at) || *at == '0') return std::nullopt;
    // Seven digits hold every row; a longer run is out of range whatever its value.
    std::uint32_t row = 0;
    for (int digits = 0; !atEnd(at); ++at, ++digits) {
        const unsigned digit = static_cast<unsigned char>(*at) - unsigned{'0'};
        if (digit > 9 || digits == 7) return std::nullopt;
        row = row * 10 + digit;
    }
    if (row > kMaxSheetRow) return std::nullopt;
    return CellRef{row, column};
}

}  // namespace

std::optional<CellRef> ParseCellRef(std::string_view name) {
    const char* const end = name.data() + name.size();
    return ParseCellName(name.data(), [end](const char* at) { return at == end; });
}

std::optional<CellRef> ParseCellRef(const char* name) {
    return ParseCellName(name, [](const char* at) { return *at == '\0'; });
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
