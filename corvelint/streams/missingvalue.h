// The component's missing-value mark as the stream and unit readers use it: a number of
// magnitude 1e35 or more (or one that is not a number at all) is no value. A value derived from
// such a number is no value either, and is kept as the mark, so that a missing input never turns
// into a plausible-looking number.
#pragma once

#include <cmath>

#include "platform/extraction/contract.h"

namespace corvel_streams {

inline constexpr double kMissingMark = extraction::kMissingValue;

inline bool IsMissing(double value) {
    return !(std::fabs(value) < kMissingMark);
}

// A flow (or any quantity that must be positive) that can be used: above 0 and not missing.
inline bool IsUsablePositive(double value) {
    return value > 0 && !IsMissing(value);
}

// `a / 1000 * b`, the way the stream values are derived, or the mark when either input is missing.
inline double DerivedPerThousand(double a, double b) {
    return IsMissing(a) || IsMissing(b) ? kMissingMark : (a / 1000) * b;
}

}  // namespace corvel_streams
