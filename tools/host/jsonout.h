// JsonOut: the buffered writer of the host's JSON texts (the case view), compact or indented.
//
// The text grows in one buffer; with a sink the buffer goes out in blocks of about a megabyte
// whenever it runs short of room, so a view of millions of values is never held whole. The caller
// gives the structure: Open, then Key (objects) or Item (lists) before each member, then Close.
// With an indent of N, each member goes on a line of its own, N spaces a level, and a key is
// followed by ": "; with kCompactJson there is no whitespace at all. An empty object or list is
// "{}" or "[]" in both layouts.
//
// A writer that repeats the same pieces (the keys of a value, the variables of a class) prepares
// their text once and copies it in raw: Room(n) answers where n bytes may go, Wrote(end) says how
// far they went. A raw writer keeps the structure it writes consistent with the depth it stands
// at (Break gives the line break before a member at a depth). Texts are written as valid UTF-8:
// a byte that does not belong to a well-formed sequence becomes U+FFFD. A JsonOut belongs to one
// thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kCompactJson = -1;
inline constexpr int kPrettyJsonIndent = 2;

// Writes `text` as a JSON string, quotes included, at `w`, which has room for 6 bytes a byte of
// the text and the two quotes; answers the end.
char* WriteJsonString(char* w, std::string_view text);

// The room WriteJsonString may need for `size` bytes of text.
inline constexpr size_t JsonStringRoom(size_t size) {
    return 6 * size + 2;
}

// Prepared runs are copied in one or two fixed-size moves (no call, no loop) when they are short:
// their storage must have kRunPad readable bytes from their start (a prepared text ends in
// kRunPad bytes of padding), and the room at `w` must take kRunPad bytes even when the run is
// shorter. Answers the end of the run at `w`.
inline constexpr size_t kRunPad = 64;
inline char* PutRun(char* w, std::string_view run) {
    if (run.size() <= kRunPad / 2)
        std::memcpy(w, run.data(), kRunPad / 2);
    else if (run.size() <= kRunPad)
        std::memcpy(w, run.data(), kRunPad);
    else
        std::memcpy(w, run.data(), run.size());
    return w + run.size();
}

class JsonOut {
  public:
    explicit JsonOut(int indent, std::ostream* sink = nullptr);
    ~JsonOut();
    JsonOut(const JsonOut&) = delete;
    JsonOut& operator=(const JsonOut&) = delete;

    bool Compact() const { return m_indent < 0; }
    int Indent() const { return m_indent; }

    // The number of bytes written and not yet flushed.
    size_t Size() const { return static_cast<size_t>(m_w - m_out.data()); }
    // The text written so far (without a sink: the whole text). Writing ends with it.
    std::string& Text() {
        m_out.resize(Size());
        m_w = m_end = m_out.data() + m_out.size();
        return m_out;
    }
    // With a sink: the text not yet flushed goes out.
    void Flush();
    // Without a sink: the text written so far, which stays until Restart; Restart writes anew
    // from the start of the buffer (the buffer and the kept numbers stay).
    std::string_view Written() const { return std::string_view(m_out.data(), Size()); }
    void Restart() { m_w = m_out.data(); }
    // A text made elsewhere, put in whole: with a sink it goes out at once after the text
    // buffered before it, without a copy into the buffer.
    void PutBlock(std::string_view text);

    // Raw writing: room for `n` bytes, and the end of what went into it.
    char* Room(size_t n) {
        if (static_cast<size_t>(m_end - m_w) < n) MakeRoom(n);
        return m_w;
    }
    void Wrote(char* end) { m_w = end; }
    // The end of the room: a raw writer that keeps its place in a local checks its room with it.
    char* End() const { return m_end; }

    // What goes before a member at `depth` (the number of brackets open around it) after its
    // comma: a new line and the indent, or nothing in the compact layout.
    std::string Break(size_t depth) const;
    // The number of brackets open.
    size_t Depth() const { return m_first.size(); }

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
    // The separator of a key from its value alone, for preparing members.
    void Colon() {
        if (Compact())
            Put(':');
        else
            Put(": ");
    }

    void String(std::string_view text) { Wrote(WriteJsonString(Room(JsonStringRoom(text.size())), text)); }
    // A finite number in its shortest form, with ".0" when that has no point or exponent (so that
    // it reads back as a number, not an integer); a number that is not finite as the text "inf",
    // "-inf" or "nan".
    void Number(double number) { Wrote(PutNumber(Room(kNumberRoom), number)); }

    // Number's text written at `w`, which has room for kNumberRoom bytes; answers its end. The
    // texts of the numbers met last are kept (a view repeats the same few numbers many times).
    static constexpr size_t kNumberRoom = 32;
    char* PutNumber(char* w, double number) {
        std::uint64_t bits;
        std::memcpy(&bits, &number, sizeof bits);
        if (!m_numbers) MakeNumberTexts();
        const KeptNumber& kept = m_numbers[(bits * 0x9E3779B97F4A7C15ULL) >> (64 - kNumberBits)];
        if (kept.bits != bits) return PutNewNumber(w, number, bits);
        std::memcpy(w, kept.text, kNumberRoom);
        return w + kept.size;
    }
    // An integer's text at `w` (room for kNumberRoom bytes); answers its end.
    static char* PutInteger(char* w, long number);

    void Put(char c) {
        *Room(1) = c;
        ++m_w;
    }
    void Put(std::string_view text) {
        std::memcpy(Room(text.size()), text.data(), text.size());
        m_w += text.size();
    }

    // Makes the writer stand `depth` levels deep with a member already written at each, so that
    // what it writes next is what it would write at that depth of a larger text.
    void Nest(size_t depth) { m_first.assign(depth, 0); }

  private:
    static constexpr size_t kFlushAt = size_t{1} << 20;
    static constexpr int kNumberBits = 10;

    struct KeptNumber {
        char text[kNumberRoom];  // the JSON text, then anything
        std::uint64_t bits;
        std::uint32_t size;
    };

    void MakeRoom(size_t n);
    void NewLine() {
        if (Compact()) return;
        const size_t n = Depth() * static_cast<size_t>(m_indent);
        char* w = Room(n + 1);
        *w = '\n';
        std::memset(w + 1, ' ', n);
        m_w = w + n + 1;
    }
    void MakeNumberTexts();
    char* PutNewNumber(char* w, double number, std::uint64_t bits);

    int m_indent;
    std::ostream* m_sink;
    std::string m_out;                        // the buffer
    char* m_w = nullptr;                      // where the next byte goes
    char* m_end = nullptr;                    // the end of the buffer
    std::vector<char> m_first;                // per open bracket: no member written yet
    std::unique_ptr<KeptNumber[]> m_numbers;  // by a hash of the number's bits
};
