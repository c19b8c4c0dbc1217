// The fast pull reader: strict JSON scanned byte by byte, texts without escapes answered in place.
#include "platform/json/jsoncursor.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/json/jsonbytes.h"
#include "platform/json/jsontext.h"
#include "platform/win32/utf8.h"

namespace {

// The bytes a text may hold as they are: printable ASCII but the quote and the backslash.
constexpr auto kPlain = [] {
    struct Table {
        bool plain[256] = {};
    } t;
    // 0x7f counts as plain here just as in JsonPlain8, and the two must keep agreeing, because
    // ReadKeyOrString lets either one pass a byte. The table is indexed with unsigned char, since
    // a negative char would fall outside it.
    for (int c = 0x20; c < 0x80; ++c) t.plain[c] = c != '"' && c != '\\';
    return t;
}();

// The length of the well-formed UTF-8 sequence at `at` (RFC 3629), or 0.
size_t Utf8Length(std::string_view s, size_t at) {
    const unsigned char c = static_cast<unsigned char>(s[at]);
    // The first byte gives the length: 0xe2 starts three bytes, while 0x80 to 0xc1 and everything
    // above 0xf4 can start none and give 0. ASCII gives 0 as well, so callers come here only with
    // a byte from 0x80 up.
    const size_t n = c >= 0xc2 && c < 0xe0 ? 2 : c >= 0xe0 && c < 0xf0 ? 3 : c >= 0xf0 && c <= 0xf4 ? 4 : 0;
    if (n == 0 || at + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[at + k]) & 0xc0) != 0x80) return 0;
    const unsigned char c1 = static_cast<unsigned char>(s[at + 1]);
    if ((c == 0xe0 && c1 < 0xa0) || (c == 0xed && c1 >= 0xa0) || (c == 0xf0 && c1 < 0x90) ||
        (c == 0xf4 && c1 >= 0x90))
        return 0;  // overlong forms, surrogates, beyond U+10FFFF
    return n;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads four hex digits without moving the cursor; `out` may hold a partial value after a failure,
// so it counts only when the answer is true.
bool Hex4(std::string_view s, size_t at, char32_t& out) {
    if (at + 4 > s.size()) return false;
    out = 0;
    for (size_t k = 0; k < 4; ++k) {
        const int d = HexDigit(s[at + k]);
        if (d < 0) return false;
        out = out * 16 + static_cast<char32_t>(d);
    }
    return true;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

// Judges by the first byte alone: `tru` answers Boolean and is refused only by ReadBoolean.
JsonCursor::Kind JsonCursor::Peek() {
    SkipSpace();
    if (m_at >= m_text.size()) return Kind::Invalid;
    switch (m_text[m_at]) {
        case '{':
            return Kind::Object;
        case '[':
            return Kind::Array;
        case '"':
            return Kind::String;
        case 't':
        case 'f':
            return Kind::Boolean;
        case 'n':
            return Kind::Null;
        default:
            return m_text[m_at] == '-' || IsDigit(m_text[m_at]) ? Kind::Number : Kind::Invalid;
    }
}

bool JsonCursor::Open(char bracket) {
    SkipSpace();
    if (m_at >= m_text.size() || m_text[m_at] != bracket) return false;
    // m_first has one entry per open bracket, so its size is the depth; the limit also bounds the
    // recursion of SkipValue.
    if (m_first.size() >= static_cast<size_t>(kMaxJsonNesting)) return false;
    ++m_at;
    m_first.push_back(1);
    return true;
}

bool JsonCursor::EnterObject() {
    return Open('{');
}
bool JsonCursor::EnterArray() {
    return Open('[');
}

// Shared by objects and arrays. On Member the cursor stands on the first byte of the member with
// whitespace passed, which lets NextKey look at that byte without a bounds check. The caller must
// have read the previous value whole, or the comma will not be found here.
JsonCursor::Step JsonCursor::Next(char close) {
    if (m_first.empty()) return Step::Error;
    SkipSpace();
    if (m_at >= m_text.size()) return Step::Error;
    if (m_text[m_at] == close) {
        ++m_at;
        m_first.pop_back();
        return Step::End;
    }
    // A first member needs no comma before it. In `[,1]` the comma itself is answered as a member,
    // and the reader of its value then refuses it.
    if (m_first.back()) {
        m_first.back() = 0;
        return Step::Member;
    }
    if (m_text[m_at] != ',') return Step::Error;
    ++m_at;
    SkipSpace();
    // A comma must be followed by a member, not by the closing bracket.
    if (m_at >= m_text.size() || m_text[m_at] == close) return Step::Error;
    return Step::Member;
}

JsonCursor::Step JsonCursor::NextKey(std::string_view& key) {
    Step step = Next('}');
    if (step != Step::Member) return step;
    // A key goes to its own buffer, so it stays readable while its value, if a text with escapes,
    // fills the other one. An escaped key of a nested object does overwrite it.
    if (m_text[m_at] != '"' || !ReadKeyOrString(key, m_keyScratch)) return Step::Error;
    SkipSpace();
    if (m_at >= m_text.size() || m_text[m_at] != ':') return Step::Error;
    ++m_at;
    return Step::Member;
}

JsonCursor::Step JsonCursor::NextElement() {
    return Next(']');
}

bool JsonCursor::ReadString(std::string_view& text) {
    SkipSpace();
    if (m_at >= m_text.size() || m_text[m_at] != '"') return false;
    return ReadKeyOrString(text, m_scratch);
}

// At the opening quote.
bool JsonCursor::ReadKeyOrString(std::string_view& text, std::string& scratch) {
    // On failure the cursor stays where it stopped, unlike in NextKeyIs and TakeValue, so the text
    // cannot be read on from there.
    const size_t start = ++m_at;
    const char* data = m_text.data();
    const size_t size = m_text.size();
    // Eight plain bytes at a time; where a word holds a byte that needs care (the closing quote
    // of every text), its bytes one by one, without testing the words that overlap it again.
    size_t bytewise = 0;
    while (m_at < size) {
        if (m_at >= bytewise) {
            if (m_at + 8 <= size && JsonPlain8(JsonWordAt(data + m_at))) {
                m_at += 8;
                continue;
            }
            // For `name"` the first word holds the quote, so the next eight offsets go byte by
            // byte: four plain bytes, then the quote ends the text. Near the end of the document,
            // where fewer than eight bytes remain, no word is loaded at all.
            bytewise = m_at + 8;
        }
        const unsigned char c = static_cast<unsigned char>(data[m_at]);
        if (kPlain.plain[c]) {
            ++m_at;
        } else if (c == '"') {
            text = m_text.substr(start, m_at - start);
            ++m_at;
            return true;
        } else if (c == '\\') {
            return Unescape(start, text, scratch);
        } else if (c >= 0x80) {
            const size_t n = Utf8Length(m_text, m_at);
            if (n == 0) return false;
            m_at += n;
        } else {
            return false;  // a control character
        }
    }
    return false;
}

// The text from `from` (just after its opening quote) has escapes: it is copied into `scratch`
// with them resolved.
bool JsonCursor::Unescape(size_t from, std::string_view& text, std::string& scratch) {
    // Everything before the first escape has been checked by ReadKeyOrString and is copied
    // unchanged.
    scratch.assign(m_text.data() + from, m_at - from);
    const size_t size = m_text.size();
    while (m_at < size) {
        const unsigned char c = static_cast<unsigned char>(m_text[m_at]);
        if (kPlain.plain[c]) {
            size_t run = m_at + 1;
            while (run < size && kPlain.plain[static_cast<unsigned char>(m_text[run])]) ++run;
            scratch.append(m_text.data() + m_at, run - m_at);
            m_at = run;
        } else if (c == '"') {
            ++m_at;
            text = scratch;
            return true;
        } else if (c >= 0x80) {
            const size_t n = Utf8Length(m_text, m_at);
            if (n == 0) return false;
            scratch.append(m_text.data() + m_at, n);
            m_at += n;
        } else if (c == '\\') {
            if (m_at + 1 >= size) return false;
            const char e = m_text[m_at + 1];
            m_at += 2;
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    scratch += e;
                    break;
                case 'b':
                    scratch += '\b';
                    break;
                case 'f':
                    scratch += '\f';
                    break;
                case 'n':
                    scratch += '\n';
                    break;
                case 'r':
                    scratch += '\r';
                    break;
                case 't':
                    scratch += '\t';
                    break;
                case 'u': {
                    char32_t cp = 0;
                    if (!Hex4(m_text, m_at, cp)) return false;
                    m_at += 4;
                    if (cp >= 0xdc00 && cp <= 0xdfff) return false;  // a lone low surrogate
                    // A high surrogate counts only with a low one escaped right behind it; the two
                    // together make one character.
                    if (cp >= 0xd800 && cp <= 0xdbff) {
                        char32_t low = 0;
                        if (m_at + 2 > size || m_text[m_at] != '\\' || m_text[m_at + 1] != 'u' ||
                            !Hex4(m_text, m_at + 2, low) || low < 0xdc00 || low > 0xdfff)
                            return false;
                        m_at += 6;
                        // For the pair d83d de00 this is 0x10000 + (0x3d << 10) + 0x200 = 0x1f600.
                        cp = 0x10000 + ((cp - 0xd800) << 10) + (low - 0xdc00);
                    }
                    if (cp == 0) return false;  // no text may hold U+0000
                    AppendUtf8(scratch, cp);
                    break;
                }
                default:
                    return false;
            }
        } else {
            return false;
        }
    }
    return false;
}

// Checks the JSON grammar and gathers the value in one pass, then picks the way to convert it. The
// cursor moves past the number only on success. What follows is not checked: `01` reads as 0, and
// the next step then finds a 1 where a comma or bracket should be.
bool JsonCursor::ReadNumber(Number& number) {
    SkipSpace();
    const size_t start = m_at;
    const size_t size = m_text.size();
    const char* text = m_text.data();
    size_t i = m_at;
    // The digits are gathered into one integer as they are checked, while they fit; a number of
    // at most 2^53 with a power of ten of at most 22 is then exact in one division or product
    // (both operands are exact doubles and the one rounding is the correct one), which is what
    // most texts of a view hold. Longer numbers go to from_chars.
    std::uint64_t digits = 0;
    bool fits = true;
    int scale = 0;  // the power of ten of the last digit gathered
    auto gather = [&](char c) {
        // The bound leaves room for any next digit: 1844674407370955160 * 10 + 9 still fits 64
        // bits. Once a digit is refused, `digits` no longer changes, so every later one is refused
        // too, and from_chars has to read the number from its text.
        if (digits <= (UINT64_MAX - 9) / 10)
            digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
        else
            fits = false;
    };
    const bool negative = i < size && text[i] == '-';
    if (negative) ++i;
    if (i >= size || !IsDigit(text[i])) return false;
    // A leading zero stands alone and adds nothing to `digits`, so 0.25 gathers 25 with a scale of
    // -2.
    if (text[i] == '0') {
        ++i;
    } else {
        while (i < size && IsDigit(text[i])) gather(text[i++]);
    }
    bool integer = true;
    if (i < size && text[i] == '.') {
        integer = false;
        ++i;
        if (i >= size || !IsDigit(text[i])) return false;
        while (i < size && IsDigit(text[i])) {
            gather(text[i++]);
            --scale;
        }
    }
    if (i < size && (text[i] == 'e' || text[i] == 'E')) {
        integer = false;
        ++i;
        const bool down = i < size && text[i] == '-';
        if (i < size && (text[i] == '+' || text[i] == '-')) ++i;
        if (i >= size || !IsDigit(text[i])) return false;
        int exponent = 0;
        while (i < size && IsDigit(text[i])) {
            if (exponent < 10000) exponent = exponent * 10 + (text[i] - '0');
            ++i;
        }
        scale += down ? -exponent : exponent;
    }
    const char* first = text + start;
    const char* last = text + i;
    if (integer && fits && digits <= (negative ? std::uint64_t{1} << 63 : UINT64_MAX)) {
        if (negative) {
            number.type = Number::Type::Integer;
            // The magnitude may reach 2^63, one more than a positive int64_t holds, so that value
            // is set directly instead of by negating.
            number.integer =
                digits == std::uint64_t{1} << 63 ? INT64_MIN : -static_cast<std::int64_t>(digits);
            number.number = static_cast<double>(number.integer);
        } else {
            number.type = Number::Type::Unsigned;
            number.unsigned_ = digits;
            number.number = static_cast<double>(digits);
        }
    } else if (integer && negative) {
        auto [end, ec] = std::from_chars(first, last, number.integer);
        if (ec != std::errc() || end != last) return false;  // beyond 64 bits: left to the full reader
        number.type = Number::Type::Integer;
        number.number = static_cast<double>(number.integer);
    } else if (integer) {
        // Values just under the limit come here too: 18446744073709551615 stops the gathering at
        // its last digit yet fits, and from_chars reads it.
        auto [end, ec] = std::from_chars(first, last, number.unsigned_);
        if (ec != std::errc() || end != last) return false;
        number.type = Number::Type::Unsigned;
        number.number = static_cast<double>(number.unsigned_);
    } else if (fits && digits <= (std::uint64_t{1} << 53) && scale >= -22 && scale <= 22) {
        static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        const double whole = static_cast<double>(digits);
        // 2.5e3 has digits 25 and scale -1 + 3 = 2, so it becomes 25 * 100 = 2500; 12.5 becomes
        // 125 / 10. Negative scales divide because 0.1 and its powers are not exact doubles.
        const double value = scale < 0 ? whole / kPowers[-scale] : whole * kPowers[scale];
        number.type = Number::Type::Float;
        number.number = negative ? -value : value;
    } else {
        auto [end, ec] = std::from_chars(first, last, number.number);
        // A number too large for a double, such as 1e400, is refused here.
        if (ec != std::errc() || end != last || !std::isfinite(number.number)) return false;
        number.type = Number::Type::Float;
    }
    m_at = i;
    return true;
}

// True when the `n` bytes at `a` and at `b` are the same: the short texts of a view's keys and
// values are compared a word at a time, the last word overlapping the one before, without a call.
static bool SameBytes(const char* a, const char* b, size_t n) {
    auto load4 = [](const char* p) {
        std::uint32_t word;
        std::memcpy(&word, p, 4);
        return word;
    };
    if (n >= 8) {
        // The loop leaves the last one to eight bytes to the final comparison: 20 bytes are
        // compared at 0, 8 and 12. Below eight bytes the same is done with four: for n = 5 the
        // words start at 0 and 1.
        for (size_t i = 0; i + 8 < n; i += 8)
            if (JsonWordAt(a + i) != JsonWordAt(b + i)) return false;
        return JsonWordAt(a + n - 8) == JsonWordAt(b + n - 8);
    }
    if (n >= 4) return load4(a) == load4(b) && load4(a + n - 4) == load4(b + n - 4);
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// Takes the comma, the key and the colon together or nothing. On false m_first is untouched and
// m_at is back at the start, so NextKey can still be called to read another key or the closing
// brace.
bool JsonCursor::NextKeyIs(std::string_view quoted) {
    if (m_first.empty()) return false;
    const size_t start = m_at;
    SkipSpace();
    if (!m_first.back()) {
        if (m_at >= m_text.size() || m_text[m_at] != ',') {
            m_at = start;
            return false;
        }
        ++m_at;
        SkipSpace();
    }
    if (m_text.size() - m_at >= quoted.size() &&
        SameBytes(m_text.data() + m_at, quoted.data(), quoted.size())) {
        m_at += quoted.size();
        SkipSpace();
        if (m_at < m_text.size() && m_text[m_at] == ':') {
            ++m_at;
            // Only now is the member begun, so the next one needs a comma.
            m_first.back() = 0;
            return true;
        }
    }
    m_at = start;
    return false;
}

// Does not look at what follows: an expected `1` matches the start of `12`, and the 2 left over
// makes the next step fail.
bool JsonCursor::TakeValue(std::string_view text) {
    const size_t start = m_at;
    SkipSpace();
    if (m_text.size() - m_at >= text.size() && SameBytes(m_text.data() + m_at, text.data(), text.size())) {
        m_at += text.size();
        return true;
    }
    m_at = start;
    return false;
}

size_t JsonCursor::Agreeing(std::string_view text) const {
    const char* at = m_text.data() + m_at;
    const size_t n = std::min(text.size(), m_text.size() - m_at);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const std::uint64_t differ = JsonWordAt(at + i) ^ JsonWordAt(text.data() + i);
        // The lowest differing bit lies in the first differing byte: bit 26 gives 26 / 8 = 3, so
        // three more bytes agree.
        if (differ) return i + static_cast<size_t>(std::countr_zero(differ)) / 8;  // little-endian
    }
    while (i < n && at[i] == text[i]) ++i;
    return i;
}

void JsonCursor::SkipMembers(size_t bytes) {
    // With no bytes skipped the mark of a first member must stay, or the next member would be
    // asked for a comma.
    if (bytes == 0 || m_first.empty()) return;
    m_at += bytes;
    m_first.back() = 0;
}

bool JsonCursor::Literal(std::string_view word) {
    SkipSpace();
    // This also matches the start of a longer word such as `trueish`; the rest is then refused by
    // the step that follows.
    if (m_text.compare(m_at, word.size(), word) != 0) return false;
    m_at += word.size();
    return true;
}

bool JsonCursor::ReadBoolean(bool& value) {
    if (Literal("true")) {
        value = true;
        return true;
    }
    if (Literal("false")) {
        value = false;
        return true;
    }
    return false;
}

bool JsonCursor::ReadNull() {
    return Literal("null");
}

// Recurses through nested containers, never deeper than Open allows. Texts with escapes pass
// through the cursor's buffers, so a key or text answered earlier from a buffer may be overwritten
// by this call.
bool JsonCursor::SkipValue() {
    std::string_view text;
    Number number;
    bool flag = false;
    switch (Peek()) {
        case Kind::Object:
            if (!EnterObject()) return false;
            for (;;) {
                const Step step = NextKey(text);
                if (step == Step::End) return true;
                if (step == Step::Error || !SkipValue()) return false;
            }
        case Kind::Array:
            if (!EnterArray()) return false;
            for (;;) {
                const Step step = NextElement();
                if (step == Step::End) return true;
                if (step == Step::Error || !SkipValue()) return false;
            }
        case Kind::String:
            return ReadString(text);
        case Kind::Number:
            return ReadNumber(number);
        case Kind::Boolean:
            return ReadBoolean(flag);
        case Kind::Null:
            return ReadNull();
        case Kind::Invalid:
            break;
    }
    return false;
}

bool JsonCursor::AtEnd() {
    SkipSpace();
    // A closed root leaves m_first empty; running out of text with a bracket still open does not
    // count as the end.
    return m_at == m_text.size() && m_first.empty();
}
