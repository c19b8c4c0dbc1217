// Numbers as text: the one reader and writer of decimal numbers.
#include "platform/framework/numbertext.h"

#include <cctype>
#include <charconv>
#include <cstring>

#include "platform/win32/plaintext.h"

bool ParseWholeNumber(const char* text, double* number) {
    std::optional<double> parsed = ParseDecimalNumber(text ? text : "");
    if (parsed && number) *number = *parsed;
    return parsed.has_value();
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
