// TextHash: the hash of the framework's name tables (interned texts, case names, dictionary keys).
//
// Names are short (a stream's name is 8 to 30 bytes) and an import hashes each of them several
// times, so the hash reads 8 bytes a step and mixes with multiplications, inline, where the
// standard library's general hash is a call that mixes byte runs. Every bit of the answer depends
// on every byte; equal texts hash equal in every run (no seed).
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

inline std::uint64_t TextHash(std::string_view text) {
    constexpr std::uint64_t k1 = 0x9e3779b97f4a7c15ull, k2 = 0xbf58476d1ce4e5b9ull,
                            k3 = 0x94d049bb133111ebull;
    const char* p = text.data();
    size_t n = text.size();
    std::uint64_t h = k1 ^ (static_cast<std::uint64_t>(n) * k3);
    auto mix = [&](std::uint64_t w) {
        h ^= w * k2;
        h = (h << 31 | h >> 33) * k1;
    };
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        mix(w);
    }
    if (n >= 4) {
        // Two overlapping 4-byte reads cover 4 to 7 bytes.
        std::uint32_t a, b;
        std::memcpy(&a, p, 4);
        std::memcpy(&b, p + n - 4, 4);
        mix(static_cast<std::uint64_t>(a) << 32 | b);
    } else if (n > 0) {
        const auto byte = [&](size_t i) {
            return static_cast<std::uint64_t>(static_cast<unsigned char>(p[i]));
        };
        mix(byte(0) << 16 | byte(n / 2) << 8 | byte(n - 1));
    }
    h ^= h >> 30;
    h *= k2;
    h ^= h >> 27;
    h *= k3;
    return h ^ (h >> 31);
}
