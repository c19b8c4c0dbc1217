// UTF-8 <-> UTF-16 conversion and bounded copies of 8-bit text.
//
// 8-bit text is UTF-8 throughout. Conversions never fail: each invalid sequence (a stray or
// missing continuation byte, an overlong form, a surrogate, a value above U+10FFFF, an unpaired
// UTF-16 surrogate) becomes U+FFFD. A text cut to a bound is cut at a character boundary, never
// inside a UTF-8 sequence; an invalid byte counts as a character of its own.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The length (1 to 4) of the well-formed UTF-8 character that starts at text[pos], or 0 when the
// bytes there are none: a continuation byte, a lead byte C0, C1 or F5 to FF, an overlong form, a
// surrogate, a value above U+10FFFF, or a sequence cut short. The one UTF-8 check of the tree.
size_t Utf8SequenceLength(std::string_view text, size_t pos);

// Appends the UTF-8 form of one code point (a valid scalar value: no surrogate, at most U+10FFFF).
void AppendUtf8(std::string& out, char32_t codePoint);

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// The length of the longest prefix of `text` of at most `maxBytes` bytes that ends on a
// character boundary.
size_t Utf8CutLength(std::string_view text, size_t maxBytes);

// Copies at most dstSize - 1 bytes of `src` into `dst`, cut at a character boundary, and always
// NUL-terminates. Writes nothing when dstSize is 0. Name buffers hold kNameBufferSize bytes.
void CopyBounded(char* dst, size_t dstSize, std::string_view src);

inline constexpr size_t kMaxNameBytes = 255;
inline constexpr size_t kNameBufferSize = 256;
