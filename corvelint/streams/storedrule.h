// How a stored condition of a stream reaches the host: the divisor and offset that convert it,
// and whether it is range-tested (a flow or temperature at or below 0, or a missing mark, makes
// the stream unusable). The readers of process and generated streams keep one table each.
#pragma once

#include <cstddef>
#include <string_view>

namespace corvel_streams {

struct StoredRule {
    const char* attribute;
    double divisor;
    double offset;
    bool rangeTested;
};

template <size_t N>
const StoredRule* FindRule(const StoredRule (&rules)[N], std::string_view attribute) {
    for (const StoredRule& rule : rules)
        if (attribute == rule.attribute) return &rule;
    return nullptr;
}

}  // namespace corvel_streams
