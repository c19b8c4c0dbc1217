// JsonDoc: a compact, read-only document of a JSON text, for loaders that walk a file's tree.
//
// It reads like the JSON library's document (is_object(), find(), key(), get<double>() ...), so
// a loader written against that library moves over by its type name, but it is built in one
// pass by the pull reader (jsoncursor.h) into a few large blocks: a value takes 40 bytes, a text
// without escapes stays in the document's text, and there is one allocation per thousands of
// values instead of one per value. Objects behave as the library's: their members are visited in
// the order of their keys (byte order). A key written twice in one object is refused.
//
// ParseJsonDoc takes exactly what ParseJsonText takes and reports the same place and message
// for what it refuses. The text must outlive the document (the document refers into it).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/jsontext.h"

class JsonCursor;

class JsonValue {
  public:
    enum class Type : std::uint8_t { Null, Boolean, Integer, Unsigned, Float, String, Array, Object };

    JsonValue() : m_unsigned(0) {}  // null

    Type type() const { return m_type; }
    bool is_null() const { return m_type == Type::Null; }
    bool is_boolean() const { return m_type == Type::Boolean; }
    bool is_number() const {
        return m_type == Type::Integer || m_type == Type::Unsigned || m_type == Type::Float;
    }
    bool is_string() const { return m_type == Type::String; }
    bool is_array() const { return m_type == Type::Array; }
    bool is_object() const { return m_type == Type::Object; }

    // Members of an array or object; 0 for null, 1 for any other value (as the library counts).
    size_t size() const { return IsContainer() ? m_count : m_type == Type::Null ? 0 : 1; }
    bool empty() const { return size() == 0; }

    class const_iterator {
      public:
        const JsonValue& operator*() const { return *m_at; }
        const_iterator& operator++() {
            ++m_at;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return m_at == other.m_at; }
        bool operator!=(const const_iterator& other) const { return m_at != other.m_at; }
        // The member's key (objects only).
        std::string_view key() const { return m_at->m_key; }

      private:
        friend class JsonValue;
        explicit const_iterator(const JsonValue* at) : m_at(at) {}
        const JsonValue* m_at;
    };
    // Members of an array or object in order; nothing for any other value.
    const_iterator begin() const { return const_iterator(IsContainer() ? m_children : nullptr); }
    const_iterator end() const { return const_iterator(IsContainer() ? m_children + m_count : nullptr); }

    // The element at `index` of an array (null past its end or for any other value).
    const JsonValue& operator[](size_t index) const;
    // The member of an object under `key` (null when it has none).
    const JsonValue& operator[](std::string_view key) const;
    const_iterator find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != end(); }

    // The value as T: double (any number), bool, std::string or std::string_view. Asking a value
    // of another kind answers T's zero.
    template <class T>
    T get() const;

    // The compact JSON text of the value, for messages.
    std::string dump() const;

  private:
    friend class JsonDocBuilder;
    bool IsContainer() const { return m_type == Type::Array || m_type == Type::Object; }
    void DumpTo(std::string& out) const;

    Type m_type = Type::Null;
    std::uint32_t m_count = 0;  // members of an array or object; length of a text
    std::string_view m_key;     // the key, for a member of an object
    union {
        bool m_boolean;
        std::int64_t m_integer;
        std::uint64_t m_unsigned;
        double m_float;
        const char* m_text;
        const JsonValue* m_children;
    };
};

class JsonDoc {
  public:
    JsonDoc() = default;
    JsonDoc(const JsonDoc&) = delete;
    JsonDoc& operator=(const JsonDoc&) = delete;

    const JsonValue& Root() const { return m_root; }

  private:
    friend class JsonDocBuilder;
    friend bool ParseJsonDoc(std::string_view, JsonDoc&, JsonTextProblem&);
    friend bool ParseJsonDocWith(std::string_view, JsonDoc&, std::string_view,
                                 const std::function<bool(JsonCursor&)>&);
    JsonValue m_root;
    std::vector<std::unique_ptr<JsonValue[]>> m_blocks;
    std::deque<std::string> m_texts;  // texts that had escapes
    std::string m_ownText;            // the text rewritten, for the few that the fast reader leaves
};

// The document of `text` in `doc`; false with the problem (as ParseJsonText gives it).
bool ParseJsonDoc(std::string_view text, JsonDoc& doc, JsonTextProblem& problem);

// The fast path of a loader that reads its largest member straight into its own data: builds the
// document of `text` as ParseJsonDoc does, except that the value of the top-level member `key` is
// handed to `read`, which gets the cursor at that value and must read exactly that value; the
// member is then left out of the document. `read` is called once per appearance of the key. False,
// with no reason, when the text is not an object, when the pull reader declines it or when `read`
// answers false: the caller then reads the text the full way (ParseJsonDoc), which finds and
// places any problem.
bool ParseJsonDocWith(std::string_view text, JsonDoc& doc, std::string_view key,
                      const std::function<bool(JsonCursor&)>& read);
