// Trimming blanks, reading decimal numbers from text and writing them as text.
#include "platform/win32/plaintext.h"

#include <charconv>
#include <cmath>

std::string_view TrimBlanks(std::string_view text) {
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::optional<double> ParseDecimalNumber(std::string_view text) {
    text = TrimBlanks(text);
    // A leading "+" is a number as a user writes it; from_chars does not take it.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '+' || text.front() == '-')) return std::nullopt;
    }
    // from_chars also reads "inf", "nan" and their spellings; only plain decimal notation counts.
    if (text.empty() || text.find_first_not_of("0123456789.eE+-") != std::string_view::npos)
        return std::nullopt;
    double number = 0;
    auto [end, ec] =
        std::from_chars(text.data(), text.data() + text.size(), number, std::chars_format::general);
    if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(number)) return std::nullopt;
    return number;
}

std::string ShortestNumberText(double number) {
    // 32 bytes hold the longest shortest form of a double ("-2.2250738585072014e-308"), so
    // to_chars cannot run out of room.
    char buffer[32];
    char* end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
    return std::string(buffer, end);
}
