// The bytes of a JSON text that need no care, tested eight at a time: the readers and writers of
// large views copy or skip the plain runs of a text a word at a time.
#pragma once

#include <cstdint>
#include <cstring>

// True when none of the 8 bytes of `word` needs care in a JSON text: no control character,
// quote, backslash or byte of a UTF-8 sequence. (Each test is exact for "no such byte at all".)
inline bool JsonPlain8(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;
    const std::uint64_t quote = word ^ (kOnes * '"'), backslash = word ^ (kOnes * '\\');
    const std::uint64_t control = (word - kOnes * 0x20) & ~word;
    const std::uint64_t hasQuote = (quote - kOnes) & ~quote;
    const std::uint64_t hasBackslash = (backslash - kOnes) & ~backslash;
    return ((word | control | hasQuote | hasBackslash) & kHigh) == 0;
}

// The 8 bytes at `p` as one word.
inline std::uint64_t JsonWordAt(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
}
