// The framework's collections: CTList (an ordered list of untyped elements with a cursor) and
// CTDictionary (text keys to untyped values).
//
// Elements are not owned: `DestroyAll` hands each element to a release callback and empties the
// collection. CTList::Sort is stable (elements with equal keys keep their order).
// CTDictionary keeps every AddKeyString, FindKeyString answers the FIRST entry stored under a key,
// keys compare exactly and case-sensitively, and iteration visits entries in insertion order.
// Its keys are a CTKeyIndex (hashed lookups that remember the last answer; see there), which the
// library's own name tables share through CTKeyedTable.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/framework/createable.h"
#include "platform/framework/flatindex.h"
#include "platform/framework/textblocks.h"

using CTReleaseCallback = void (*)(void* element, void* context);
using CTMatchCallback = int (*)(void* element, void* key);
using CTCompareCallback = int (*)(const void* a, const void* b);  // a, b point at elements

class CTCollection : public Createable {
  public:
    virtual long Length() const = 0;
};

class CTList : public CTCollection {
  public:
    CTList();
    ~CTList() override;

    void Add(void* element);
    long Length() const override { return static_cast<long>(m_elements.size()); }
    // Element at a 0-based index, or null.
    void* RetrieveIDX(long index) const;

    void GotoTop() { m_cursor = 0; }
    void GotoBottom() { m_cursor = m_elements.empty() ? 0 : m_elements.size() - 1; }
    // The element at the cursor, then advances; null after the last.
    void* Get();
    // The element at the cursor without moving; null when past the end.
    void* Retrieve() const;

    // The first element for which `match(element, key)` is nonzero, or null.
    void* FirstThat(CTMatchCallback match, void* key) const;
    // Stable sort; `compare` gets pointers to two elements and answers <0, 0 or >0.
    void Sort(CTCompareCallback compare);
    // Hands every element to `release` (when given) and empties the list.
    void DestroyAll(CTReleaseCallback release, void* context = nullptr);

    static long LiveCount();

  private:
    std::vector<void*> m_elements;
    size_t m_cursor = 0;
};

// CTKeyIndex: the keys of a keyed table in the order they were added, found by text. Every key
// added keeps its position; Locate answers the position of the FIRST one of a text. Keys are
// kept in blocks of their own (no allocation per key; keys added together lie together), each
// NUL-terminated at an address that stays valid until Clear. Lookups are hashed, and the index
// remembers its last answer: the library asks for one object's facts many times in a row, and a
// repeated key is then answered by one comparison, without hashing or touching the table. It
// also tries the key after the last one found before the hash: the library walks its objects in
// the order it registered them, and that key lies beside the last in memory, where a hashed slot
// of a large table is a cache miss. So even a const lookup writes that memory: an index belongs
// to one thread, like the rest of an import.
class CTKeyIndex {
  public:
    // Adds `key` at the next position and answers that position.
    size_t Add(std::string_view key);
    // Adds `key` only when no key equal to it is there (one probe of the hash for both); true
    // when added.
    bool AddNew(std::string_view key);
    // The position of the first key equal to `key`, or -1.
    long Locate(std::string_view key) const;
    const char* Key(size_t at) const { return m_entries[at].key; }
    void Clear();

  private:
    struct Entry {
        const char* key;
        std::uint32_t length;
        bool first;  // the first key of its text, the one lookups answer
    };
    auto KeyAt() const {
        return [this](std::uint32_t at) { return std::string_view(m_entries[at].key, m_entries[at].length); };
    }
    // The entry just added at `at` answers the last text looked up, when that is its key.
    void Remember(size_t at, std::string_view key);

    std::vector<Entry> m_entries;
    FlatIndex m_first;  // text -> position of its first key
    TextBlocks m_keys;
    // The last text looked up and its answer. A key found stays found at the same position (keys
    // are only appended, and the first one counts); a text not found holds only while no key is
    // added, so the count at that time is kept with it.
    static constexpr long kNoMemo = -2;
    mutable std::string m_memoKey;
    mutable long m_memoAt = kNoMemo;
    mutable size_t m_memoCount = 0;
    mutable long m_lastFound = -1;  // the position of the last key found
};

// CTKeyedTable: text keys to values of one type, on a CTKeyIndex: for the library's own tables
// of names (a set of names, a name's number), with the lookups of CTDictionary.
template <class V>
class CTKeyedTable {
  public:
    // Keeps every entry; the first of a key is the one found.
    void Add(std::string_view key, V value) {
        m_keys.Add(key);
        m_values.push_back(std::move(value));
    }
    // The value under `key`, added as `value` when there is none (valid until the next Add or
    // Clear).
    V& FindOrAdd(std::string_view key, V value) {
        if (m_keys.AddNew(key)) m_values.push_back(std::move(value));
        return *Find(key);
    }
    // The value first stored under `key`, or null (valid until the next Add or Clear).
    V* Find(std::string_view key) {
        const long at = m_keys.Locate(key);
        return at < 0 ? nullptr : &m_values[static_cast<size_t>(at)];
    }
    const V* Find(std::string_view key) const {
        const long at = m_keys.Locate(key);
        return at < 0 ? nullptr : &m_values[static_cast<size_t>(at)];
    }
    size_t Size() const { return m_values.size(); }
    void Clear() {
        m_keys.Clear();
        m_values.clear();
    }

  private:
    CTKeyIndex m_keys;
    std::vector<V> m_values;
};

class CTDictionary : public CTCollection {
  public:
    explicit CTDictionary(int slots = 256);
    ~CTDictionary() override;

    void AddKeyString(const char* key, void* value, void* reserved = nullptr);
    // The value first stored under `key`, or null.
    void* FindKeyString(const char* key, void* reserved = nullptr) const;
    bool ExistsKeyString(const char* key) const;
    long Length() const override { return static_cast<long>(m_values.size()); }

    void GotoTop() { m_cursor = 0; }
    void Next() {
        if (m_cursor < m_values.size()) ++m_cursor;
    }
    // The value at the cursor, or null past the end.
    void* Retrieve() const;
    // The key at the cursor, or null past the end; it stays valid until DestroyAll.
    const char* RetrieveKey() const;

    // Hands every value to `release` (when given) and empties the dictionary.
    void DestroyAll(CTReleaseCallback release, void* context = nullptr);

    static long LiveCount();

  private:
    CTKeyIndex m_keys;
    std::vector<void*> m_values;  // by the keys' positions
    size_t m_cursor = 0;
};
