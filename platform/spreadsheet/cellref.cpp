// Cell references ("B3", "XFD1048576") read into row and column numbers.
#include "platform/spreadsheet/cellref.h"

namespace {

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
int LetterValue(char c) {
    return (c >= 'a' ? c - 'a' : c - 'A') + 1;
}

}  // namespace

std::optional<std::uint32_t> ParseColumnLetters(std::string_view letters) {
    if (letters.empty() || letters.size() > 3) return std::nullopt;
    std::uint32_t column = 0;
    for (char c : letters) {
        if (!IsLetter(c)) return std::nullopt;
        column = column * 26 + LetterValue(c);
    }
    if (column > kMaxSheetColumn) return std::nullopt;
    return column;
}

std::optional<CellRef> ParseCellRef(std::string_view name) {
    std::size_t split = 0;
    while (split < name.size() && IsLetter(name[split])) ++split;
    std::optional<std::uint32_t> column = ParseColumnLetters(name.substr(0, split));
    std::string_view digits = name.substr(split);
    // Seven digits hold every row; a longer run is out of range whatever its value.
    if (!column || digits.empty() || digits.size() > 7 || digits[0] == '0') return std::nullopt;
    std::uint32_t row = 0;
    for (char c : digits) {
        if (!IsDigit(c)) return std::nullopt;
        row = row * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (row > kMaxSheetRow) return std::nullopt;
    return CellRef{row, *column};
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
