// JsonCursor: a fast pull reader of JSON text, for loaders that build their own data straight
// from a large file instead of going through a document.
//
// The caller walks the text in order: EnterObject/NextKey, EnterArray/NextElement, then reads
// each value with the reader of its kind (Peek tells which). The cursor takes only what
// ParseJsonText (jsontext.h) takes and no more: strict JSON, well-formed UTF-8, at most
// kMaxJsonNesting levels, no U+0000 in a text, numbers that fit a double; the one thing it leaves
// to its caller is a key written twice in one object, which the full reader refuses (a caller
// that keeps members declines a repeated key). It gives no reasons: a
// false answer means "not read here", and the caller reads the same text again with
// ParseJsonText, which finds the place and says what is wrong (or, for the few texts the cursor
// leaves alone although they are valid, such as a byte-order mark or an integer beyond 64 bits,
// reads them). So the fast path never needs to build error places.
//
// Texts are answered as views: into the document where the text has no escapes, else into a
// buffer of the cursor: a key's until the next key is read, a text value's until the next text
// value is read. The document must outlive the cursor.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class JsonCursor {
  public:
    enum class Kind { Object, Array, String, Number, Boolean, Null, Invalid };
    enum class Step { Member, End, Error };  // what NextKey and NextElement found

    struct Number {
        enum class Type { Integer, Unsigned, Float } type = Type::Float;
        int64_t integer = 0;     // Type::Integer: a negative integer
        uint64_t unsigned_ = 0;  // Type::Unsigned: an integer from 0
        double number = 0.0;     // every type: the value as a double
    };

    explicit JsonCursor(std::string_view text) : m_text(text) {}

    // The kind of the next value (after whitespace), without reading it.
    Kind Peek();

    // '{' then each member: NextKey answers Member with its key (the value is read next), End
    // after the closing '}', or Error.
    bool EnterObject();
    Step NextKey(std::string_view& key);
    // '[' then each element: NextElement answers Member when an element follows (read it next),
    // End after the closing ']', or Error.
    bool EnterArray();
    Step NextElement();

    bool ReadString(std::string_view& text);
    bool ReadNumber(Number& number);
    bool ReadBoolean(bool& value);
    bool ReadNull();
    // Reads over one value of any kind, checking it as the readers above would.
    bool SkipValue();

    // Reading what the caller expects, for a text written by a known writer: the text is
    // compared with what is expected, byte for byte, instead of being scanned. Each answers true
    // and reads past the expected text when it is there, else false, having read nothing.
    // The next member's key is exactly `quoted` (its JSON text, quotes included), followed by
    // its colon; the member's value is read next.
    bool NextKeyIs(std::string_view quoted);
    // The next value's text is exactly `text`, one whole value that ParseJsonText takes where it
    // stands (the caller wrote it from texts this cursor read).
    bool TakeValue(std::string_view text);
    // How many bytes of `text` the text at the cursor begins with (nothing is read).
    size_t Agreeing(std::string_view text) const;
    // Reads over the next `bytes` bytes, which the caller knows to be whole members of the open
    // object with their separating commas (members it wrote from texts this cursor read, seen
    // with Agreeing), as NextKey and the readers of their values would.
    void SkipMembers(size_t bytes);

    // True when only whitespace is left.
    bool AtEnd();

    // The whole text read, and how far the cursor has read it.
    std::string_view Text() const { return m_text; }
    size_t Offset() const { return m_at; }

  private:
    void SkipSpace() {
        while (m_at < m_text.size()) {
            const char c = m_text[m_at];
            if (c != ' ' && c != '\n' && c != '\r' && c != '\t') return;
            ++m_at;
        }
    }
    bool Open(char bracket);
    Step Next(char close);
    bool ReadKeyOrString(std::string_view& text, std::string& scratch);
    bool Unescape(size_t from, std::string_view& text, std::string& scratch);
    bool Literal(std::string_view word);

    std::string_view m_text;
    size_t m_at = 0;
    std::vector<char> m_first;  // per open bracket: no member read yet
    std::string m_keyScratch;   // the last key that had escapes
    std::string m_scratch;      // the last text value that had escapes
};
