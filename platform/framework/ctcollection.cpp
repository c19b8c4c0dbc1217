// CTList and CTDictionary, the framework's collections.
#include "platform/framework/ctcollection.h"

#include <algorithm>
#include <cstring>

#include "platform/framework/livecount.h"

// Keeps untyped pointers in an ordered list and a text-keyed table, along with the key index the
// table searches by. The collections take and drop no references: a holder whose elements need
// releasing must call DestroyAll with a callback before the collection goes. In the table a key's
// position in the index is also its value's position in the vector, so both grow and empty
// together. Each collection has one cursor, shared by whoever walks it.
CTList::CTList() {
    LiveObjects<CTList>::Made();
}
CTList::~CTList() {
    LiveObjects<CTList>::Gone();
}
long CTList::LiveCount() {
    return LiveObjects<CTList>::Now();
}

void CTList::Add(void* element) {
    m_elements.push_back(element);
}

void* CTList::RetrieveIDX(long index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_elements.size()) return nullptr;
    return m_elements[static_cast<size_t>(index)];
}

void* CTList::Get() {
    // A stored null looks like the end of the list here, though the cursor still moves past it.
    if (m_cursor >= m_elements.size()) return nullptr;
    return m_elements[m_cursor++];
}

void* CTList::Retrieve() const {
    return m_cursor < m_elements.size() ? m_elements[m_cursor] : nullptr;
}

void* CTList::FirstThat(CTMatchCallback match, void* key) const {
    if (!match) return nullptr;
    for (void* e : m_elements)
        if (match(e, key)) return e;
    return nullptr;
}

void CTList::Sort(CTCompareCallback compare) {
    if (!compare) return;
    std::stable_sort(m_elements.begin(), m_elements.end(),
                     [compare](void* const& a, void* const& b) { return compare(&a, &b) < 0; });
    m_cursor = 0;
}

void CTList::DestroyAll(CTReleaseCallback release, void* context) {
    std::vector<void*> elements;
    // The list is emptied before the first callback, so a callback that reads it meets no released
    // elements, and whatever one adds stays.
    elements.swap(m_elements);
    m_cursor = 0;
    if (release)
        for (void* e : elements) release(e, context);
}

CTDictionary::CTDictionary(int slots) {
    LiveObjects<CTDictionary>::Made();
    (void)slots;  // the index grows with its keys
}
CTDictionary::~CTDictionary() {
    LiveObjects<CTDictionary>::Gone();
}
long CTDictionary::LiveCount() {
    return LiveObjects<CTDictionary>::Now();
}

// A lookup that found nothing is often followed by the addition of its key (the library looks,
// then registers): the next lookup of it is then answered from the memo.
void CTKeyIndex::Remember(size_t at, std::string_view key) {
    // Only a remembered miss is replaced: a remembered position is already that of the first key.
    if (m_memoAt == -1 && m_memoKey == key) m_memoAt = static_cast<long>(at);
}

size_t CTKeyIndex::Add(std::string_view key) {
    const size_t at = m_entries.size();
    // The entry goes in with `first` false until Insert settles whether the text is new. With keys
    // A, B, A the third entry keeps false, and lookups of A go on answering 0.
    m_entries.push_back({m_keys.Keep(key), static_cast<std::uint32_t>(key.size()), false});
    m_entries.back().first = m_first.Insert(key, static_cast<std::uint32_t>(at), KeyAt());
    if (m_entries.back().first) Remember(at, key);
    return at;
}

bool CTKeyIndex::AddNew(std::string_view key) {
    const size_t at = m_entries.size();
    // The index compares `key` only with the keys already stored, so the entry may follow.
    if (!m_first.Insert(key, static_cast<std::uint32_t>(at), KeyAt())) return false;
    m_entries.push_back({m_keys.Keep(key), static_cast<std::uint32_t>(key.size()), true});
    Remember(at, key);
    return true;
}

long CTKeyIndex::Locate(std::string_view key) const {
    if (m_memoAt != kNoMemo && (m_memoAt >= 0 || m_memoCount == m_entries.size()) && m_memoKey == key)
        return m_memoAt;
    long at = -1;
    if (const size_t next = static_cast<size_t>(m_lastFound + 1); next < m_entries.size()) {
        const Entry& e = m_entries[next];
        // A repeat of an earlier text must not answer here, since the first one counts; Find then
        // gives its position. After position 4, entry 5 is tried.
        if (e.first && e.length == key.size() && std::memcmp(e.key, key.data(), key.size()) == 0)
            at = static_cast<long>(next);
    }
    if (at < 0) at = m_first.Find(key, KeyAt());
    if (at >= 0) m_lastFound = at;
    m_memoAt = at;
    m_memoKey.assign(key);
    m_memoCount = m_entries.size();
    return at;
}

void CTKeyIndex::Clear() {
    m_entries.clear();
    m_first.Clear();
    m_keys.Clear();
    m_memoAt = kNoMemo;
    m_lastFound = -1;
}

void CTDictionary::AddKeyString(const char* key, void* value, void*) {
    m_keys.Add(key ? key : "");
    m_values.push_back(value);
}

// A null answer can mean a missing key or a stored null value; ExistsKeyString tells them apart.
void* CTDictionary::FindKeyString(const char* key, void*) const {
    if (!key) return nullptr;
    const long at = m_keys.Locate(key);
    return at < 0 ? nullptr : m_values[static_cast<size_t>(at)];
}

bool CTDictionary::ExistsKeyString(const char* key) const {
    return key && m_keys.Locate(key) >= 0;
}

void* CTDictionary::Retrieve() const {
    return m_cursor < m_values.size() ? m_values[m_cursor] : nullptr;
}

const char* CTDictionary::RetrieveKey() const {
    return m_cursor < m_values.size() ? m_keys.Key(m_cursor) : nullptr;
}

void CTDictionary::DestroyAll(CTReleaseCallback release, void* context) {
    std::vector<void*> values;
    values.swap(m_values);
    // This also ends the key texts, so a pointer from RetrieveKey must not be used inside the
    // callback.
    m_keys.Clear();
    m_cursor = 0;
    if (release)
        for (void* v : values) release(v, context);
}
