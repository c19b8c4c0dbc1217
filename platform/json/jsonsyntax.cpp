// The description of a JSON syntax error: a walk of the grammar up to the place where the parse
// stopped, and what the token there is or lacks.
#include "platform/json/jsonsyntax.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "platform/win32/utf8.h"

namespace {

constexpr size_t kNone = std::string_view::npos;
constexpr size_t kShownCharacters = 64;

// What the grammar takes next.
enum class Expect {
    Value,
    ValueOrCloseArray,
    KeyOrCloseObject,
    Key,
    Colon,
    CommaOrCloseObject,
    CommaOrCloseArray,
    End
};

// For each Expect, in its order: how a message names it, whether it takes a value, and the
// other characters that start a token it takes.
struct Expectation {
    const char* text;
    bool value;
    std::string_view others;
};
constexpr Expectation kExpectations[] = {
    {"a value", true, ""},       {"a value or ']'", true, "]"},      {"a key or '}'", false, "\"}"},
    {"a key", false, "\""},      {"':' after the key", false, ":"},  {"',' or '}'", false, ",}"},
    {"',' or ']'", false, ",]"}, {"the end of the file", false, ""},
};
static_assert(std::size(kExpectations) == static_cast<size_t>(Expect::End) + 1);

const Expectation& Of(Expect e) {
    return kExpectations[static_cast<size_t>(e)];
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool IsWordCharacter(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
unsigned HexValue(std::string_view four) {
    unsigned v = 0;
    for (char c : four) v = v * 16 + (IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
    return v;
}

// The end (one past) of the whole JSON number at `p`, or kNone when the number breaks off (a
// sign, point or exponent with no digit after it). Leading zeros end the number ("01" is the
// number 0 followed by 1).
size_t NumberEnd(std::string_view t, size_t p) {
    auto digits = [&](size_t i) {
        while (i < t.size() && IsDigit(t[i])) ++i;
        return i;
    };
    size_t i = p;
    if (t[i] == '-') ++i;
    if (i >= t.size() || !IsDigit(t[i])) return kNone;
    i = t[i] == '0' ? i + 1 : digits(i);
    if (i < t.size() && t[i] == '.') {
        if (i + 1 >= t.size() || !IsDigit(t[i + 1])) return kNone;
        i = digits(i + 1);
    }
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        if (i >= t.size() || !IsDigit(t[i])) return kNone;
        i = digits(i);
    }
    return i;
}

// The end (one past) of the closing quote of the text at `p`, skipping escapes, or kNone when the
// file ends first. Only delimits: what is inside is judged where the parse stopped.
size_t TextEnd(std::string_view t, size_t p) {
    for (size_t i = p + 1; i < t.size(); ++i) {
        if (t[i] == '\\')
            ++i;
        else if (t[i] == '"')
            return i + 1;
    }
    return kNone;
}

// The end (one past) of the whole token at `p`, or kNone when no JSON token is there.
size_t TokenEnd(std::string_view t, size_t p) {
    const char c = t[p];
    if (c == '{' || c == '}' || c == '[' || c == ']' || c == ':' || c == ',') return p + 1;
    if (c == '"') return TextEnd(t, p);
    if (c == '-' || IsDigit(c)) return NumberEnd(t, p);
    for (std::string_view word : {"true", "false", "null"})
        if (t.substr(p, word.size()) == word) return p + word.size();
    return kNone;
}

// Whether the grammar takes the token that starts with `c` next.
bool Takes(Expect e, char c) {
    const bool value =
        c == '{' || c == '[' || c == '"' || c == '-' || IsDigit(c) || c == 't' || c == 'f' || c == 'n';
    return (Of(e).value && value) || Of(e).others.find(c) != std::string_view::npos;
}

// The grammar after the token `c` (which it took) and the brackets open around it.
Expect After(char c, Expect e, std::vector<char>& open) {
    auto afterValue = [&] {
        return open.empty()         ? Expect::End
               : open.back() == '{' ? Expect::CommaOrCloseObject
                                    : Expect::CommaOrCloseArray;
    };
    switch (c) {
        case '{':
            open.push_back('{');
            return Expect::KeyOrCloseObject;
        case '[':
            open.push_back('[');
            return Expect::ValueOrCloseArray;
        case '}':
        case ']':
            open.pop_back();
            return afterValue();
        case ':':
            return Expect::Value;
        case ',':
            return open.back() == '{' ? Expect::Key : Expect::Value;
        case '"':
            if (e == Expect::KeyOrCloseObject || e == Expect::Key) return Expect::Colon;
            return afterValue();
        default:  // a number, true, false or null
            return afterValue();
    }
}

// The whole token at [p, end) as the word "found" names it.
std::string FoundToken(std::string_view t, size_t p, size_t end) {
    const std::string_view token = t.substr(p, end - p);
    switch (t[p]) {
        case '"':
            return "the text " + JsonShownPiece(token, false);
        case 't':
        case 'f':
        case 'n':
            return std::string(token);
        default:
            if (t[p] == '-' || IsDigit(t[p])) return "the number " + JsonShownPiece(token, false);
            return "'" + std::string(token) + "'";
    }
}

// What is wrong inside the text that opens at `p`, where the parse stopped at `stop`.
std::string TextProblem(std::string_view t, size_t p, size_t stop) {
    const std::string piece = JsonShownPiece(t.substr(p, std::min(stop, t.size() - 1) + 1 - p), true);
    if (stop >= t.size()) return "the file ends inside the text " + piece;
    // Walk the text to the place, noting where an escape starts and whether a first half of a
    // surrogate pair (\uD800 to \uDBFF) waits for its second half.
    size_t escape = kNone;   // the backslash of the escape the parse stopped in
    size_t waiting = kNone;  // just past a first half that waits for its second
    size_t i = p + 1;
    while (i < stop) {
        if (t[i] == '\\') {
            if (i + 1 >= stop || (t[i + 1] == 'u' && i + 5 >= stop)) {
                escape = i;
                break;
            }
            const bool unicode = t[i + 1] == 'u';
            const unsigned v = unicode ? HexValue(t.substr(i + 2, 4)) : 0;
            i += unicode ? 6 : 2;
            waiting = unicode && v >= 0xD800 && v <= 0xDBFF ? i : kNone;
            continue;
        }
        const size_t n = Utf8SequenceLength(t, i);
        if (n == 0 || i + n > stop) break;
        i += n;
        waiting = kNone;
    }
    const auto firstHalfAlone = [&] {
        return "the text " + piece + " holds the first half of a surrogate pair (" +
               std::string(t.substr(waiting - 6, 6)) + ") without its second half";
    };
    if (escape != kNone && stop == escape + 1) {
        if (escape == waiting) return firstHalfAlone();  // "\uD800\n": only \u may follow
        const size_t n = Utf8SequenceLength(t, stop);
        return "the text " + piece + " holds the escape \\" +
               JsonShownPiece(t.substr(stop, n ? n : 1), false) + ", which JSON does not know";
    }
    if (escape != kNone) {  // in the four digits of a \u escape
        if (!IsHexDigit(t[stop])) return "the text " + piece + " holds \\u without four hex digits after it";
        if (escape == waiting) return firstHalfAlone();
        return "the text " + piece + " holds the second half of a surrogate pair (" +
               std::string(t.substr(escape, 6)) + ") without its first half";
    }
    if (waiting != kNone && stop == waiting) return firstHalfAlone();
    if (static_cast<unsigned char>(t[stop]) < 0x20) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        const unsigned char c = static_cast<unsigned char>(t[stop]);
        const std::string code = std::string("00") + kHex[c >> 4] + kHex[c & 0xF];
        return "the text " + JsonShownPiece(t.substr(p, stop - p), true) + " holds the control character U+" +
               code + ", which a text must write as an escape (\\u" + code + ")";
    }
    return "the text " + piece + " holds bytes that are not well-formed UTF-8";
}

// What is wrong with the number that starts at `p` and breaks off at `stop`.
std::string NumberProblem(std::string_view t, size_t p, size_t stop) {
    const std::string number = "the number " + JsonShownPiece(t.substr(p, stop - p), true);
    const char last = t[stop - 1];
    if (last == '-' && stop - 1 == p) return number + " has no digit after its minus sign";
    if (last == '.') return number + " has no digit after its decimal point";
    return number + " has no digit in its exponent";
}

std::string Unexpected(Expect expect, const std::string& found) {
    return std::string("expected ") + Of(expect).text + ", found " + found;
}

// What a token that is no JSON at `p` is called: a word of letters and digits, or a character.
std::string FoundNonToken(std::string_view t, size_t p) {
    if (IsWordCharacter(t[p])) {
        size_t end = p;
        while (end < t.size() && IsWordCharacter(t[end])) ++end;
        return "the word " + JsonShownPiece(t.substr(p, end - p), false);
    }
    const size_t n = Utf8SequenceLength(t, p);
    return "the character " + JsonShownPiece(t.substr(p, n ? n : 1), false);
}

}  // namespace

std::string JsonSyntaxProblem(std::string_view t, size_t stop) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    size_t p = 0;
    if (t.substr(0, 3) == kByteOrderMark)
        p = 3;
    else if (!t.empty() && t[0] == kByteOrderMark[0])
        return "the file starts with a broken byte-order mark (it must be EF BB BF)";
    std::vector<char> open;
    Expect expect = Expect::Value;
    for (;;) {
        while (p < t.size() && IsSpace(t[p])) ++p;
        if (p >= t.size()) return Unexpected(expect, "the end of the file");
        if (p > stop) break;  // the parse stopped in a place the walk passed: no JSON error there
        const size_t end = TokenEnd(t, p);
        if (end != kNone && end <= stop) {  // a whole token before the place
            if (!Takes(expect, t[p])) return Unexpected(expect, FoundToken(t, p, end));
            expect = After(t[p], expect, open);
            p = end;
            continue;
        }
        if (end != kNone && end - 1 == stop) {
            if (!Takes(expect, t[p])) return Unexpected(expect, FoundToken(t, p, end));  // out of place
            if (t[p] != '"') break;
        }
        // A token that breaks off at the place (a text may break off at its closing quote: a
        // \u escape or a UTF-8 character cut short there).
        if (t[p] == '"') return TextProblem(t, p, stop);
        if ((t[p] == '-' || IsDigit(t[p])) && stop > p) return NumberProblem(t, p, stop);
        return Unexpected(expect, FoundNonToken(t, p));
    }
    return "the text is not JSON from here on";
}

std::string JsonShownPiece(std::string_view piece, bool keepEnd) {
    // A character takes at most 4 bytes, so the characters shown of the end lie in its last
    // 4 * kShownCharacters bytes, and reading from there finds them whole: what is cut at the
    // start of the window stands as stray bytes before them.
    const size_t from =
        keepEnd && piece.size() > 4 * kShownCharacters ? piece.size() - 4 * kShownCharacters : 0;
    std::vector<std::string_view> characters;  // a byte that is no character stands alone
    for (size_t at = from; at < piece.size() && (keepEnd || characters.size() <= kShownCharacters);) {
        const size_t n = Utf8SequenceLength(piece, at);
        characters.push_back(piece.substr(at, n ? n : 1));
        at += n ? n : 1;
    }
    const size_t count = std::min(characters.size(), kShownCharacters);
    const size_t first = keepEnd ? characters.size() - count : 0;
    std::string shown = keepEnd && (from > 0 || first > 0) ? "..." : "";
    static constexpr char kHex[] = "0123456789abcdef";
    for (size_t i = first; i < first + count; ++i) {
        const std::string_view c = characters[i];
        const unsigned char b = static_cast<unsigned char>(c[0]);
        if (c.size() == 1 && (b >= 0x80 || b < 0x20)) {
            shown += "\\x";
            shown += kHex[b >> 4];
            shown += kHex[b & 0xF];
        } else {
            shown += c;
        }
    }
    if (!keepEnd && count < characters.size()) shown += "...";
    return shown;
}
