// UTF-8 and UTF-16 conversion and bounded copies of 8-bit text.
#include "platform/win32/utf8.h"

#include <cstdint>
#include <cstring>

namespace {

// Converts between UTF-8 and UTF-16 and cuts UTF-8 text without splitting a character. DecodeOne
// does the checking for everything that reads UTF-8; its callers step by the length it reports,
// which is at least 1, so loops advance over broken input too. The conversions do not fail: what
// is invalid becomes U+FFFD.
constexpr char32_t kReplacement = 0xFFFD;

// Decodes the character at text[pos]; returns its code point (U+FFFD for an invalid sequence)
// and the bytes it spans. An invalid sequence spans the bytes up to the first that cannot
// continue it, so that a valid character after it is never swallowed.
char32_t DecodeOne(std::string_view text, size_t pos, size_t* length, bool* valid = nullptr) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(pos);
    *length = 1;
    // `valid` tells a U+FFFD really present in the text from one that stands for a broken
    // sequence.
    if (valid) *valid = lead < 0x80;
    if (lead < 0x80) return lead;
    size_t need;
    char32_t cp;
    char32_t min;
    // C0 and C1 could only begin overlong forms, and leads above F4 only values past U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1, cp = lead & 0x1F, min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2, cp = lead & 0x0F, min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3, cp = lead & 0x07, min = 0x10000;
    } else {
        return kReplacement;
    }
    // The offending byte is left out of the length: for E2 82 41 it is 2, and 41 is decoded next
    // as 'A'.
    for (size_t k = 1; k <= need; ++k) {
        if (pos + k >= text.size() || (byte(pos + k) & 0xC0) != 0x80) {
            *length = k;
            return kReplacement;
        }
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (byte(pos + k) & 0x3F);
    }
    *length = need + 1;
    // Refuses well-shaped sequences with a forbidden value, such as the overlong E0 80 80 or the
    // surrogate ED A0 80; their full length is skipped.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
    if (valid) *valid = true;
    return cp;
}

}  // namespace

size_t Utf8SequenceLength(std::string_view text, size_t pos) {
    if (pos >= text.size()) return 0;
    size_t length = 0;
    bool valid = false;
    DecodeOne(text, pos, &length, &valid);
    return valid ? length : 0;
}

// Does not check `cp`: surrogates and values above U+10FFFF must be kept out by the caller.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // Enough for any input, since no sequence gives more UTF-16 units than it has bytes.
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        size_t length;
        char32_t cp = DecodeOne(text, pos, &length);
        pos += length;
        if (cp < 0x10000) {
            out += static_cast<char16_t>(cp);
        } else {
            // U+1F600 leaves 0xF600, whose upper bits 0x3D and lower ten bits 0x200 give D83D
            // DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 | (cp >> 10));
            out += static_cast<char16_t>(0xDC00 | (cp & 0x3FF));
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            // The low surrogate has been used with its partner and must not be read again as an
            // unpaired one.
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            AppendUtf8(out, kReplacement);  // an unpaired surrogate
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

size_t Utf8CutLength(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text.size();
    size_t pos = 0;
    while (pos < maxBytes) {
        size_t length;
        DecodeOne(text, pos, &length);
        // A character that would cross the limit is left out whole: 'a' and a three-byte character
        // cut at 3 bytes give 1.
        if (pos + length > maxBytes) break;
        pos += length;
    }
    return pos;
}

void CopyBounded(char* dst, size_t dstSize, std::string_view src) {
    if (!dst || dstSize == 0) return;
    // One byte is kept for the NUL, so a dstSize of 1 gives an empty text.
    size_t n = Utf8CutLength(src, dstSize - 1);
    if (n > 0) std::memcpy(dst, src.data(), n);  // an empty view may have no data at all
    dst[n] = '\0';
}
