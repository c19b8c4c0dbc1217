// Numbers as text: the one reader and writer of decimal numbers.
#include "platform/framework/numbertext.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/win32/plaintext.h"

bool ParseWholeNumber(const char* text, double* number) {
    std::optional<double> parsed = ParseDecimalNumber(text ? text : "");
    if (parsed && number) *number = *parsed;
    return parsed.has_value();
}

namespace {
constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

int DigitCount(unsigned long long n) {
    int digits = 1;
    while (n >= 10) n /= 10, ++digits;
    return digits;
}

// The digits `m` (`n` of them, no trailing zero) times ten to the `exponent` of their first digit,
// written as to_chars writes it: fixed, or scientific ("1.5e-07") when that is shorter.
char* WriteDecimal(char* w, bool negative, unsigned long long m, int n, int exponent) {
    char digits[20];
    std::to_chars(digits, digits + sizeof digits, m);
    const int fixed = exponent >= 0 ? (n > exponent + 1 ? n + 1 : exponent + 1) : n + 1 - exponent;
    const int scientific = n + (n > 1 ? 1 : 0) + 2 + (exponent <= -100 || exponent >= 100 ? 3 : 2);
    if (negative) *w++ = '-';
    if (fixed <= scientific) {
        if (exponent < 0) {
            *w++ = '0';
            *w++ = '.';
            for (int z = -1; z > exponent; --z) *w++ = '0';
            std::memcpy(w, digits, static_cast<size_t>(n));
            return w + n;
        }
        const int whole = exponent + 1;
        if (n <= whole) {
            std::memcpy(w, digits, static_cast<size_t>(n));
            w += n;
            for (int z = n; z < whole; ++z) *w++ = '0';
            return w;
        }
        std::memcpy(w, digits, static_cast<size_t>(whole));
        w += whole;
        *w++ = '.';
        std::memcpy(w, digits + whole, static_cast<size_t>(n - whole));
        return w + (n - whole);
    }
    *w++ = digits[0];
    if (n > 1) {
        *w++ = '.';
        std::memcpy(w, digits + 1, static_cast<size_t>(n - 1));
        w += n - 1;
    }
    *w++ = 'e';
    *w++ = exponent < 0 ? '-' : '+';
    const int e = exponent < 0 ? -exponent : exponent;
    if (e >= 100) *w++ = static_cast<char>('0' + e / 100);
    *w++ = static_cast<char>('0' + e / 10 % 10);
    *w++ = static_cast<char>('0' + e % 10);
    return w;
}
}  // namespace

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
    // A number of at most 15 significant digits (most measured values: 101.325, 0.25): scaled to
    // 15 digits by an exact power of ten, rounded to a whole number m, it reads back from m and
    // that power as itself; no other decimal of 15 digits or fewer does (a double tells 15
    // digits apart), so m without its trailing zeros is the shortest form. A number that does not
    // read back so has 16 or 17 digits and is left to to_chars.
    const double magnitude = number < 0 ? -number : number;
    if (magnitude >= 1e-7 && magnitude < 1e15) {
        int scale = 14;  // magnitude * 10^scale in [1e14, 1e15)
        for (double m = magnitude; m >= 10 && scale > 0; m /= 10) --scale;
        for (double m = magnitude; m < 1 && scale < 22; m *= 10) ++scale;
        double scaled = magnitude * kPowers[scale];
        if (scaled >= 1e15 && scale > 0) scaled = magnitude * kPowers[--scale];
        if (scaled < 1e14 && scale < 22) scaled = magnitude * kPowers[++scale];
        const double rounded = std::nearbyint(scaled);
        if (rounded < 1e16 && rounded / kPowers[scale] == magnitude) {
            unsigned long long m = static_cast<unsigned long long>(rounded);
            int power = -scale;  // of m's last digit
            while (m % 10 == 0) m /= 10, ++power;
            const int n = DigitCount(m);
            return WriteDecimal(first, number < 0, m, n, power + n - 1);
        }
    }
    return std::to_chars(first, first + 32, number).ptr;
}
