// The compact document: built by the pull reader, members of a container in one block each.
#include "platform/json/jsondoc.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/json/jsoncursor.h"

static_assert(sizeof(JsonValue) <= 32, "a document value is kept to 32 bytes");

namespace {
// One shared value answers every failed lookup by reference, so a caller may keep the reference
// and need not test first.
const JsonValue& Null() {
    static const JsonValue null;
    return null;
}
}  // namespace

const JsonValue& JsonValue::operator[](size_t index) const {
    return m_type == Type::Array && index < m_count ? m_children[index] : Null();
}

// A binary search, which works because JsonDocBuilder::Object stores members sorted by key; a
// value that is not an object answers end().
JsonValue::const_iterator JsonValue::find(std::string_view key) const {
    if (m_type != Type::Object) return end();
    const JsonValue* first = m_children;
    const JsonValue* last = m_children + m_count;
    const JsonValue* at = std::lower_bound(
        first, last, key, [](const JsonValue& v, std::string_view k) { return v.m_key < k; });
    return const_iterator(at != last && at->m_key == key ? at : last);
}

const JsonValue& JsonValue::operator[](std::string_view key) const {
    const_iterator at = find(key);
    return at == end() ? Null() : *at;
}

template <>
double JsonValue::get<double>() const {
    switch (m_type) {
        case Type::Integer:
            // Above 2^53 a double cannot hold every integer: 9007199254740993 answers as
            // 9007199254740992.
            return static_cast<double>(m_integer);
        case Type::Unsigned:
            return static_cast<double>(m_unsigned);
        case Type::Float:
            return m_float;
        default:
            return 0.0;
    }
}
template <>
bool JsonValue::get<bool>() const {
    // The type is tested first, so a number answers false even when it is 1.
    return m_type == Type::Boolean && m_boolean;
}
template <>
std::string_view JsonValue::get<std::string_view>() const {
    // The view is not null-terminated and points into the text that was read or the document's
    // copies, so it lasts no longer than they do.
    return m_type == Type::String ? std::string_view(m_text, m_count) : std::string_view();
}
template <>
std::string JsonValue::get<std::string>() const {
    return std::string(get<std::string_view>());
}

std::string JsonValue::dump() const {
    std::string out;
    DumpTo(out);
    return out;
}

void JsonValue::DumpTo(std::string& out) const {
    char buffer[64];
    switch (m_type) {
        case Type::Null:
            out += "null";
            return;
        case Type::Boolean:
            out += m_boolean ? "true" : "false";
            return;
        case Type::Integer:
            out += std::to_string(m_integer);
            return;
        case Type::Unsigned:
            out += std::to_string(m_unsigned);
            return;
        case Type::Float: {
            // to_chars writes the shortest text that reads back to the same double, at most 24
            // characters; 2.0 comes out as `2` and gets `.0` below, so that it is read again as a
            // Float and not as an integer.
            auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, m_float);
            std::string_view text(buffer, static_cast<size_t>(end - buffer));
            out += text;
            if (text.find_first_of(".eE") == std::string_view::npos) out += ".0";
            return;
        }
        case Type::String:
            // Quotes and escapes are left to nlohmann, which throws on malformed UTF-8; texts read
            // by JsonCursor have passed that check.
            out += nlohmann::json(get<std::string>()).dump();
            return;
        case Type::Array:
        case Type::Object: {
            const bool object = m_type == Type::Object;
            out += object ? '{' : '[';
            // Members of an object come out in key order, which need not be the order they were
            // read in.
            for (size_t i = 0; i < m_count; ++i) {
                if (i) out += ',';
                if (object) out += nlohmann::json(std::string(m_children[i].m_key)).dump() + ":";
                m_children[i].DumpTo(out);
            }
            out += object ? '}' : ']';
            return;
        }
    }
}

// Reads values depth first; the members of each container wait on one stack until the container
// closes, then move to a block of their own.
class JsonDocBuilder {
  public:
    JsonDocBuilder(std::string_view text, JsonDoc& doc) : m_in(text), m_doc(doc) {}
    // The top-level member `key` goes to `read` instead of into the document.
    JsonDocBuilder(std::string_view text, JsonDoc& doc, std::string_view key,
                   const std::function<bool(JsonCursor&)>& read)
        : m_in(text), m_doc(doc), m_handedKey(key), m_read(&read) {}

    bool RootIsObject() { return m_in.Peek() == JsonCursor::Kind::Object; }

    // The root is handed over only after the whole text has been read, so a failed build leaves
    // m_root as it was.
    bool Build() {
        JsonValue root;
        if (!Value(root) || !m_in.AtEnd()) return false;
        m_doc.m_root = root;
        return true;
    }

  private:
    // Recursion follows the nesting of the text, and the cursor's limit on open brackets bounds
    // it. On false `v` may be half set, and the whole build is given up.
    bool Value(JsonValue& v) {
        switch (m_in.Peek()) {
            case JsonCursor::Kind::Object:
                return Object(v);
            case JsonCursor::Kind::Array:
                return Array(v);
            case JsonCursor::Kind::String: {
                std::string_view text;
                if (!m_in.ReadString(text)) return false;
                v.m_type = JsonValue::Type::String;
                Text(text, v.m_text, v.m_count);
                return true;
            }
            case JsonCursor::Kind::Number: {
                JsonCursor::Number n;
                if (!m_in.ReadNumber(n)) return false;
                switch (n.type) {
                    case JsonCursor::Number::Type::Integer:
                        v.m_type = JsonValue::Type::Integer;
                        v.m_integer = n.integer;
                        break;
                    case JsonCursor::Number::Type::Unsigned:
                        v.m_type = JsonValue::Type::Unsigned;
                        v.m_unsigned = n.unsigned_;
                        break;
                    case JsonCursor::Number::Type::Float:
                        v.m_type = JsonValue::Type::Float;
                        v.m_float = n.number;
                        break;
                }
                return true;
            }
            case JsonCursor::Kind::Boolean:
                v.m_type = JsonValue::Type::Boolean;
                return m_in.ReadBoolean(v.m_boolean);
            case JsonCursor::Kind::Null:
                v.m_type = JsonValue::Type::Null;
                return m_in.ReadNull();
            case JsonCursor::Kind::Invalid:
                break;
        }
        return false;
    }

    bool Array(JsonValue& v) {
        if (!m_in.EnterArray()) return false;
        // An index, not a pointer, since the stack may move as it grows. For `[1,[2,3]]` the stack
        // holds 1 when the inner array opens with first = 1; 2 and 3 go on top, Close takes them
        // off, and the inner array is pushed as one value after the 1.
        const size_t first = m_stack.size();
        for (;;) {
            const JsonCursor::Step step = m_in.NextElement();
            if (step == JsonCursor::Step::End) break;
            if (step == JsonCursor::Step::Error) return false;
            // Built outside the stack, because nested values push and pop there while this one is
            // read.
            JsonValue element;
            if (!Value(element)) return false;
            m_stack.push_back(element);
        }
        v.m_type = JsonValue::Type::Array;
        Close(v, first);
        return true;
    }

    bool Object(JsonValue& v) {
        if (!m_in.EnterObject()) return false;
        // The count goes up for every object, whether or not a reader was given, so the handed key
        // is matched only in the first object opened; the same key deeper down is stored like any
        // other.
        const bool top = m_objectDepth++ == 0 && m_read;
        const size_t first = m_stack.size();
        for (;;) {
            std::string_view key;
            const JsonCursor::Step step = m_in.NextKey(key);
            if (step == JsonCursor::Step::End) break;
            if (step == JsonCursor::Step::Error) return false;
            if (top && key == m_handedKey) {
                // The reader must take exactly one value, since the next NextKey expects a comma
                // or the closing brace.
                if (!(*m_read)(m_in)) return false;
                continue;
            }
            const char* keyText = nullptr;
            std::uint32_t keyLength = 0;
            Text(key, keyText, keyLength);  // before the value, which may read another key
            JsonValue member;
            if (!Value(member)) return false;
            member.m_key = std::string_view(keyText, keyLength);
            m_stack.push_back(member);
        }
        // Members in the order of their keys; a key written twice is left to the full reader,
        // which refuses it with its place.
        auto begin = m_stack.begin() + static_cast<std::ptrdiff_t>(first);
        std::stable_sort(begin, m_stack.end(),
                         [](const JsonValue& a, const JsonValue& b) { return a.m_key < b.m_key; });
        if (std::adjacent_find(begin, m_stack.end(), [](const JsonValue& a, const JsonValue& b) {
                return a.m_key == b.m_key;
            }) != m_stack.end())
            return false;
        v.m_type = JsonValue::Type::Object;
        Close(v, first);
        --m_objectDepth;
        return true;
    }

    // Moves the members from `first` on off the stack into a block.
    void Close(JsonValue& v, size_t first) {
        const size_t count = m_stack.size() - first;
        v.m_count = static_cast<std::uint32_t>(count);
        v.m_children = nullptr;
        // An empty container keeps a null pointer and takes no room.
        if (count == 0) return;
        JsonValue* block = Allocate(count);
        std::copy(m_stack.begin() + static_cast<std::ptrdiff_t>(first), m_stack.end(), block);
        m_stack.resize(first);
        v.m_children = block;
    }

    // More than 1024 values get a block of their own, and smaller groups share blocks of 4096.
    // When the current block has too few left, its rest, at most 1023 values, stays unused. Blocks
    // are never resized, so pointers to values remain valid as the document grows.
    JsonValue* Allocate(size_t count) {
        if (count > kBlockValues / 4) {
            m_doc.m_blocks.push_back(std::make_unique<JsonValue[]>(count));
            return m_doc.m_blocks.back().get();
        }
        if (m_left < count) {
            m_doc.m_blocks.push_back(std::make_unique<JsonValue[]>(kBlockValues));
            m_next = m_doc.m_blocks.back().get();
            m_left = kBlockValues;
        }
        JsonValue* at = m_next;
        m_next += count;
        m_left -= count;
        return at;
    }

    // A text read: in place when it lies in the document's text, else copied to the document.
    void Text(std::string_view text, const char*& out, std::uint32_t& length) {
        length = static_cast<std::uint32_t>(text.size());
        if (InDocument(text)) {
            out = text.data();
        } else {
            // Texts with escapes land here, as the cursor's buffer is overwritten by later ones.
            // The pointer taken from the copy requires each stored string to keep its address
            // while others are added.
            m_doc.m_texts.emplace_back(text);
            out = m_doc.m_texts.back().data();
        }
    }
    bool InDocument(std::string_view text) const {
        const std::string_view all = m_in.Text();
        return text.data() >= all.data() && text.data() + text.size() <= all.data() + all.size();
    }

    static constexpr size_t kBlockValues = 4096;
    JsonCursor m_in;
    JsonDoc& m_doc;
    std::vector<JsonValue> m_stack;
    JsonValue* m_next = nullptr;
    size_t m_left = 0;
    std::string_view m_handedKey;
    const std::function<bool(JsonCursor&)>* m_read = nullptr;
    int m_objectDepth = 0;  // objects open; the root is the first
};

bool ParseJsonDoc(std::string_view text, JsonDoc& doc, JsonTextProblem& problem) {
    // Lengths and counts are kept in 32 bits, so a text of 2^32 bytes or more skips this fast
    // build. After its success, texts without escapes point into `text`, which must then outlive
    // the document.
    if (text.size() < (size_t{1} << 32) && JsonDocBuilder(text, doc).Build()) return true;
    // Refused, or one of the few valid texts the fast reader leaves alone: the full reader says
    // what is wrong, or reads it, and the document is built from its plain rewriting.
    doc.m_blocks.clear();
    doc.m_texts.clear();
    nlohmann::json full;
    if (!ParseJsonText(text, full, problem)) return false;
    // The rewriting is kept in the document because the values of the second build point into it.
    doc.m_ownText = full.dump();
    if (JsonDocBuilder(doc.m_ownText, doc).Build()) return true;
    problem = {"line 1, column 1", "the document cannot be read"};
    return false;
}

bool ParseJsonDocWith(std::string_view text, JsonDoc& doc, std::string_view key,
                      const std::function<bool(JsonCursor&)>& read) {
    if (text.size() >= (size_t{1} << 32)) return false;
    JsonDocBuilder builder(text, doc, key, read);
    // The root must be an object: in an array of objects the first inner one would be the first
    // opened and would be taken for the top level.
    if (builder.RootIsObject() && builder.Build()) return true;
    doc.m_blocks.clear();
    doc.m_texts.clear();
    // No problem is reported, and `read` may already have run, so what it collected does not stand
    // for a whole document.
    return false;
}
