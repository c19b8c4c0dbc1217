// JsonOut: the buffered JSON text writer and its string escaper.
#include "tools/host/jsonout.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <ostream>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/framework/numbertext.h"
#include "platform/json/jsonbytes.h"
#include "platform/win32/utf8.h"

namespace {
// The bytes that go out as they are: printable ASCII but the quote and the backslash.
constexpr auto kPlain = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c) plain[c] = c != '"' && c != '\\';
    return plain;
}();

// Writes the escape of a control character at `w`; answers the end.
char* Control(char* w, unsigned char c) {
    static const char* hex = "0123456789abcdef";
    const char* named = c == '\n'   ? "\\n"
                        : c == '\t' ? "\\t"
                        : c == '\r' ? "\\r"
                        : c == '\b' ? "\\b"
                        : c == '\f' ? "\\f"
                                    : nullptr;
    if (named) {
        std::memcpy(w, named, 2);
        return w + 2;
    }
    const char escaped[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
    std::memcpy(w, escaped, 6);
    return w + 6;
}

// The general escape of `s` at `w` (no quotes): eight plain bytes at a time; where a word holds
// a byte that needs care, its bytes one by one, without testing the words that overlap it again.
char* Escape(char* w, std::string_view s) {
    const char* data = s.data();
    const size_t size = s.size();
    size_t bytewise = 0;
    for (size_t i = 0; i < size;) {
        if (i >= bytewise && i + 8 <= size) {
            const std::uint64_t word = JsonWordAt(data + i);
            if (JsonPlain8(word)) {
                std::memcpy(w, &word, 8);
                w += 8;
                i += 8;
                continue;
            }
            bytewise = i + 8;
        }
        const unsigned char c = static_cast<unsigned char>(data[i]);
        if (kPlain[c]) {
            *w++ = static_cast<char>(c);
            ++i;
        } else if (c == '"' || c == '\\') {
            *w++ = '\\';
            *w++ = static_cast<char>(c);
            ++i;
        } else if (c < 0x20) {
            w = Control(w, c);
            ++i;
        } else if (size_t n = Utf8SequenceLength(s, i); n == 0) {
            std::memcpy(w, "\xef\xbf\xbd", 3);  // U+FFFD for a byte that is not UTF-8
            w += 3;
            ++i;
        } else {
            std::memcpy(w, data + i, n);
            w += n;
            i += n;
        }
    }
    return w;
}

// True when none of the 16 bytes of `low` and `high` needs care in a JSON text. With SSE2 in one
// test: as signed bytes, the bytes of UTF-8 sequences are below 0x20 with the control characters.
bool Plain16(std::uint64_t low, std::uint64_t high) {
#if defined(__SSE2__)
    const __m128i x = _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
    const __m128i care = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('"')), _mm_cmpeq_epi8(x, _mm_set1_epi8('\\'))),
        _mm_cmplt_epi8(x, _mm_set1_epi8(0x20)));
    return _mm_movemask_epi8(care) == 0;
#else
    return JsonPlain8(low) && JsonPlain8(high);
#endif
}

// `s` quoted at `w` whatever it holds: plain words copied whole, the rest escaped.
[[gnu::noinline]] char* WriteQuoted(char* w, std::string_view s) {
    *w++ = '"';
    w = Escape(w, s);
    *w++ = '"';
    return w;
}
}  // namespace

char* WriteJsonString(char* w, std::string_view s) {
    // Most texts of a view (names, units, stream names) are plain ASCII: they are tested and
    // copied here sixteen bytes at a time (a shorter text as two words that overlap), without a
    // call; the others are escaped.
    const char* data = s.data();
    const size_t size = s.size();
    if (size >= 8) {
        size_t i = 0;
        for (; i + 16 < size; i += 16) {
            const std::uint64_t low = JsonWordAt(data + i), high = JsonWordAt(data + i + 8);
            if (!Plain16(low, high)) return WriteQuoted(w, s);
            std::memcpy(w + 1 + i, &low, 8);
            std::memcpy(w + 9 + i, &high, 8);
        }
        // The last sixteen bytes, or the two words of a text of 8 to 16.
        const size_t from = size >= 16 ? size - 16 : 0;
        const std::uint64_t low = JsonWordAt(data + from), high = JsonWordAt(data + size - 8);
        if (!Plain16(low, high)) return WriteQuoted(w, s);
        std::memcpy(w + 1 + from, &low, 8);
        std::memcpy(w + 1 + size - 8, &high, 8);
    } else if (size >= 4) {
        std::uint32_t first, last;
        std::memcpy(&first, data, 4);
        std::memcpy(&last, data + size - 4, 4);
        constexpr std::uint64_t kSpaces = 0x2020202020202020ULL;  // plain
        if (!Plain16(first | std::uint64_t{last} << 32, kSpaces)) return WriteQuoted(w, s);
        std::memcpy(w + 1, &first, 4);
        std::memcpy(w + 1 + size - 4, &last, 4);
    } else {
        bool plain = true;
        for (size_t i = 0; i < size; ++i) {
            const unsigned char c = static_cast<unsigned char>(data[i]);
            w[i + 1] = static_cast<char>(c);
            plain &= kPlain[c];
        }
        if (!plain) return WriteQuoted(w, s);
    }
    w[0] = '"';
    w[size + 1] = '"';
    return w + size + 2;
}

JsonOut::JsonOut(int indent, std::ostream* sink) : m_indent(indent), m_sink(sink) {
    m_out.resize(sink ? kFlushAt + 4096 : 4096);
    m_w = m_out.data();
    m_end = m_w + m_out.size();
    m_first.reserve(16);
}

JsonOut::~JsonOut() = default;

void JsonOut::Flush() {
    if (!m_sink) return;
    m_sink->write(m_out.data(), static_cast<std::streamsize>(Size()));
    m_w = m_out.data();
}

void JsonOut::PutBlock(std::string_view text) {
    if (!m_sink) return Put(text);
    Flush();
    m_sink->write(text.data(), static_cast<std::streamsize>(text.size()));
}

void JsonOut::MakeRoom(size_t n) {
    // With a sink the full buffer goes out (a block of about kFlushAt bytes); without one, or
    // for a piece larger than the buffer, it grows.
    if (m_sink) Flush();
    const size_t used = Size();
    if (m_out.size() - used < n) {
        m_out.resize(std::max(m_out.size() * 2, used + n));
        m_w = m_out.data() + used;
        m_end = m_out.data() + m_out.size();
    }
}

std::string JsonOut::Break(size_t depth) const {
    if (Compact()) return {};
    return "\n" + std::string(depth * static_cast<size_t>(m_indent), ' ');
}

void JsonOut::MakeNumberTexts() {
    m_numbers = std::make_unique<KeptNumber[]>(size_t{1} << kNumberBits);
    // Every entry starts as the text of +0.0, whose bits are all zero.
    for (size_t i = 0; i < (size_t{1} << kNumberBits); ++i) {
        std::memcpy(m_numbers[i].text, "0.0", 3);
        m_numbers[i].bits = 0;
        m_numbers[i].size = 3;
    }
}

char* JsonOut::PutNewNumber(char* w, double d, std::uint64_t bits) {
    KeptNumber& kept = m_numbers[(bits * 0x9E3779B97F4A7C15ULL) >> (64 - kNumberBits)];
    char* const start = kept.text;
    char* end;
    if (!std::isfinite(d)) {
        end = WriteJsonString(start, std::isnan(d) ? "nan" : (d > 0 ? "inf" : "-inf"));
    } else {
        end = WriteShortestNumber(start, d);
        // A whole number still reads back as a number, not an integer.
        if (std::find_if(start, end, [](char c) { return c == '.' || c == 'e' || c == 'E'; }) == end) {
            *end++ = '.';
            *end++ = '0';
        }
    }
    kept.bits = bits;
    kept.size = static_cast<std::uint32_t>(end - start);
    std::memcpy(w, kept.text, kNumberRoom);
    return w + kept.size;
}

char* JsonOut::PutInteger(char* w, long n) {
    return std::to_chars(w, w + kNumberRoom, n).ptr;
}
