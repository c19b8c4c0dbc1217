// Numbers as text: the one reader and writer of decimal numbers.
#include "platform/framework/numbertext.h"

#include <cctype>
#include <charconv>
#include <cstring>

bool ParseWholeNumber(const char* text, double* number) {
    if (!text) return false;
    const char* begin = text;
    const char* end = text + std::strlen(text);
    while (begin < end && std::isspace(static_cast<unsigned char>(*begin))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(end[-1]))) --end;
    if (begin == end) return false;
    if (*begin == '+') {  // from_chars refuses a leading plus
        ++begin;
        if (begin < end && (*begin == '-' || *begin == '+')) return false;
    }
    const char* digits = (begin < end && *begin == '-') ? begin + 1 : begin;
    if (digits == end || !(std::isdigit(static_cast<unsigned char>(*digits)) || *digits == '.'))
        return false;  // no sign twice, no "inf" or "nan"
    double value = 0.0;
    auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
    if (ec != std::errc() || ptr != end) return false;
    if (number) *number = value;
    return true;
}

std::string ShortestNumberText(double number) {
    char buffer[64];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, number);
    if (ec != std::errc()) return "0";
    return std::string(buffer, ptr);
}

char* WriteShortestNumber(char* first, double number) {
    // A whole number below 2^53 is exact, so its shortest digits are its own digits without
    // the trailing zeros. to_chars writes them in fixed form unless the scientific form
    // ("d.ddde+XX") is shorter; then (and for every other number) to_chars itself is asked.
    constexpr double kExact = 9007199254740992.0;  // 2^53
    if (number != 0 && number > -kExact && number < kExact &&
        number == static_cast<double>(static_cast<long long>(number))) {
        const long long whole = static_cast<long long>(number);
        unsigned long long magnitude = whole < 0 ? 0ULL - static_cast<unsigned long long>(whole)
                                                 : static_cast<unsigned long long>(whole);
        int digits = 0, trailingZeros = 0;
        bool inTrailing = true;
        for (unsigned long long m = magnitude; m; m /= 10, ++digits) {
            if (inTrailing && m % 10 == 0)
                ++trailingZeros;
            else
                inTrailing = false;
        }
        const int significant = digits - trailingZeros;
        const int scientific = significant + (significant > 1 ? 1 : 0) + 2 + 2;  // exponent below 100
        if (scientific >= digits) return std::to_chars(first, first + 32, whole).ptr;
    }
    return std::to_chars(first, first + 32, number).ptr;
}
