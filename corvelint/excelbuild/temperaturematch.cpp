// The workbook import's temperature match, decided on the numbers' decimal forms.
#include "corvelint/excelbuild/temperaturematch.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <utility>

namespace {

// A decimal number: its digits, most significant first, times ten to the power of `exponent`.
struct Decimal {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

// The shortest decimal that reads back as `x` (finite).
Decimal ToDecimal(double x) {
    char buffer[64];
    const char* end = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific).ptr;
    Decimal d;
    const char* p = buffer;
    if (*p == '-') d.negative = true, ++p;
    for (; p < end && *p != 'e'; ++p)
        if (*p != '.') d.digits += *p;
    int power = 0;
    if (p < end) std::from_chars(p + (p[1] == '+' ? 2 : 1), end, power);
    d.exponent = power - static_cast<int>(d.digits.size()) + 1;
    return d;
}

// Gives both numbers digit strings of one length whose last digits have the same power of ten.
void Align(Decimal& a, Decimal& b) {
    const int exponent = std::min(a.exponent, b.exponent);
    for (Decimal* d : {&a, &b}) {
        d->digits.append(static_cast<size_t>(d->exponent - exponent), '0');
        d->exponent = exponent;
    }
    const size_t length = std::max(a.digits.size(), b.digits.size());
    for (Decimal* d : {&a, &b}) d->digits.insert(0, length - d->digits.size(), '0');
}

// |a| + |b|, or |a| - |b| with |a| >= |b|, of two aligned digit strings; one digit longer.
std::string Combine(const std::string& a, const std::string& b, bool add) {
    std::string out(a.size() + 1, '0');
    int carry = 0;
    for (size_t i = a.size(); i-- > 0;) {
        int digit = add ? (a[i] - '0') + (b[i] - '0') + carry : (a[i] - '0') - (b[i] - '0') - carry;
        carry = add ? digit / 10 : digit < 0;
        digit = add ? digit % 10 : digit + (digit < 0 ? 10 : 0);
        out[i + 1] = static_cast<char>('0' + digit);
    }
    out[0] = static_cast<char>('0' + carry);
    return out;
}

// |a - b| < 0.001 on the decimal forms: every digit of the difference worth 0.001 or more is 0.
bool DecimalsCloser(double a, double b) {
    Decimal x = ToDecimal(a), y = ToDecimal(b);
    Align(x, y);
    const bool add = x.negative != y.negative;
    if (!add && x.digits < y.digits) std::swap(x, y);
    const std::string difference = Combine(x.digits, y.digits, add);
    const long last = static_cast<long>(difference.size()) - 1;
    for (long i = 0; i <= last; ++i)
        if (x.exponent + (last - i) >= -3 && difference[i] != '0') return false;
    return true;
}

}  // namespace

namespace excelbuild {

bool SameTemperature(double a, double b) {
    if (!std::isfinite(a) || !std::isfinite(b)) return false;
    // Below 1e9 a number and its decimal form differ by less than 1e-7, so a binary difference
    // well away from 0.001 says what the decimal one would.
    const double gap = std::fabs(a - b);
    if (std::max(std::fabs(a), std::fabs(b)) < 1e9) {
        if (gap < 0.0009) return true;
        if (gap > 0.0011) return false;
    }
    return DecimalsCloser(a, b);
}

}  // namespace excelbuild
