// JsonOut: the buffered writer of the host's JSON texts (the case view), compact or indented.
//
// The text grows in one buffer that is sized ahead of each piece, so a piece is copied in
// without a check per byte; with a sink the buffer goes out in blocks of about a megabyte, so a
// view of millions of values is never held whole. The caller gives the structure: Open, then
// Key (objects) or Item (lists) before each member, then Close. With an indent of N, each member
// goes on a line of its own, N spaces a level, and a key is followed by ": "; with kCompactJson
// there is no whitespace at all. An empty object or list is "{}" or "[]" in both layouts.
//
// A writer that repeats the same members (the variables of a class) can prepare their text once
// with a JsonOut of the same indent nested to the same depth (Nest), and write it with Member.
// Texts are written as valid UTF-8: a byte that does not belong to a well-formed sequence
// becomes U+FFFD. A JsonOut belongs to one thread.
#pragma once

#include <cstddef>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kCompactJson = -1;
inline constexpr int kPrettyJsonIndent = 2;

// Writes `text` as a JSON string, quotes included, at `w`, which has room for 6 bytes a byte of
// the text and the two quotes; answers the end.
char* WriteJsonString(char* w, std::string_view text);

class JsonOut {
  public:
    explicit JsonOut(int indent, std::ostream* sink = nullptr);

    bool Compact() const { return m_indent < 0; }
    int Indent() const { return m_indent; }

    // The number of bytes written and not yet flushed.
    size_t Size() const { return m_size; }
    // The text written so far (without a sink: the whole text).
    std::string& Text() {
        m_out.resize(m_size);
        return m_out;
    }
    // With a sink: the text so far goes out once it is large.
    void FlushIfLarge() {
        if (m_sink && m_size >= kFlushAt) Flush();
    }
    void Flush();

    void Open(char bracket) {
        Put(bracket);
        m_first.push_back(1);
    }
    void Close(char bracket) {
        const bool empty = m_first.back();
        m_first.pop_back();
        if (!empty) NewLine();
        Put(bracket);
    }
    // Before each element of a list.
    void Item() {
        if (!m_first.back()) Put(',');
        m_first.back() = 0;
        NewLine();
    }
    // Before each member of an object: the key, then its value.
    void Key(std::string_view key) {
        Item();
        String(key);
        Colon();
    }
    // The same for a key that needs no escape, given with its quotes ("\"units\"").
    void QuotedKey(std::string_view quoted) {
        Item();
        Put(quoted);
        Colon();
    }
    // A member (key and value) or an element prepared at this depth by a JsonOut of the same indent.
    void Member(std::string_view prepared) {
        Item();
        Put(prepared);
    }
    // The separator of a key from its value alone, for preparing members.
    void Colon() {
        if (Compact())
            Put(':');
        else
            Put(": ");
    }

    void String(std::string_view text) {
        char* const start = Reserve(6 * text.size() + 2);
        m_size += static_cast<size_t>(WriteJsonString(start, text) - start);
    }
    // A finite number in its shortest form, with ".0" when that has no point or exponent (so that
    // it reads back as a number, not an integer); a number that is not finite as the text "inf",
    // "-inf" or "nan".
    void Number(double number);
    void Integer(long number);

    void Put(char c) {
        *Reserve(1) = c;
        ++m_size;
    }
    void Put(std::string_view text) {
        std::memcpy(Reserve(text.size()), text.data(), text.size());
        m_size += text.size();
    }

    // Makes the writer stand `depth` levels deep with a member already written at each, so that
    // what it writes next is what it would write at that depth of a larger text.
    void Nest(size_t depth) { m_first.assign(depth, 0); }

  private:
    static constexpr size_t kFlushAt = size_t{1} << 20;

    // Room for `n` more bytes; answers where they go.
    char* Reserve(size_t n) {
        if (m_size + n > m_out.size()) Grow(n);
        return m_out.data() + m_size;
    }
    void Grow(size_t n);
    void NewLine() {
        if (Compact()) return;
        const size_t n = m_first.size() * static_cast<size_t>(m_indent);
        char* w = Reserve(n + 1);
        *w = '\n';
        std::memset(w + 1, ' ', n);
        m_size += n + 1;
    }

    int m_indent;
    std::ostream* m_sink;
    std::string m_out;  // the buffer; its first m_size bytes are written
    size_t m_size = 0;
    std::vector<char> m_first;  // per open bracket: no member written yet
};
