// JsonOut: the buffered JSON text writer and its string escaper.
#include "tools/host/jsonout.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <ostream>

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
}  // namespace

char* WriteJsonString(char* w, std::string_view s) {
    const char* data = s.data();
    const size_t size = s.size();
    *w++ = '"';
    // Eight plain bytes at a time; where a word holds a byte that needs care, its bytes one by
    // one, without testing the words that overlap it again.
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
    *w++ = '"';
    return w;
}

JsonOut::JsonOut(int indent, std::ostream* sink) : m_indent(indent), m_sink(sink) {
    m_out.resize(sink ? kFlushAt + 4096 : 4096);
    m_first.reserve(16);
}

void JsonOut::Flush() {
    if (!m_sink) return;
    m_sink->write(m_out.data(), static_cast<std::streamsize>(m_size));
    m_size = 0;
}

void JsonOut::Grow(size_t n) {
    m_out.resize(std::max(m_out.size() * 2, m_size + n));
}

void JsonOut::Number(double d) {
    if (!std::isfinite(d)) {
        String(std::isnan(d) ? "nan" : (d > 0 ? "inf" : "-inf"));
        return;
    }
    char* const start = Reserve(64);
    char* end = WriteShortestNumber(start, d);
    // A whole number still reads back as a number, not an integer.
    if (std::find_if(start, end, [](char c) { return c == '.' || c == 'e' || c == 'E'; }) == end) {
        *end++ = '.';
        *end++ = '0';
    }
    m_size += static_cast<size_t>(end - start);
}

void JsonOut::Integer(long n) {
    char* const start = Reserve(24);
    m_size += static_cast<size_t>(std::to_chars(start, start + 24, n).ptr - start);
}
