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
