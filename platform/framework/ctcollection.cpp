// CTList and CTDictionary, the framework's collections.
#include "platform/framework/ctcollection.h"

#include <algorithm>
#include <cstring>

namespace {
long g_liveLists = 0;
long g_liveDictionaries = 0;
}  // namespace

CTList::CTList() {
    ++g_liveLists;
}
CTList::~CTList() {
    --g_liveLists;
}
long CTList::LiveCount() {
    return g_liveLists;
}

void CTList::Add(void* element) {
    m_elements.push_back(element);
}

void* CTList::RetrieveIDX(long index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_elements.size()) return nullptr;
    return m_elements[static_cast<size_t>(index)];
}

void* CTList::Get() {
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
    elements.swap(m_elements);
    m_cursor = 0;
    if (release)
        for (void* e : elements) release(e, context);
}

bool CTList::Remove(void* element) {
    auto it = std::find(m_elements.begin(), m_elements.end(), element);
    if (it == m_elements.end()) return false;
    m_elements.erase(it);
    if (m_cursor > m_elements.size()) m_cursor = m_elements.size();
    return true;
}

CTDictionary::CTDictionary(int slots) {
    ++g_liveDictionaries;
    (void)slots;  // the index grows with its keys
}
CTDictionary::~CTDictionary() {
    --g_liveDictionaries;
}
long CTDictionary::LiveCount() {
    return g_liveDictionaries;
}

void CTDictionary::AddKeyString(const char* key, void* value, void*) {
    m_entries.emplace_back(key ? key : "", value);
    m_first.Insert(m_entries.back().first, static_cast<std::uint32_t>(m_entries.size() - 1), KeyAt());
}

long CTDictionary::Locate(const char* key) const {
    if (m_memoAt != kNoMemo && (m_memoAt >= 0 || m_memoCount == m_entries.size()) &&
        std::strcmp(m_memoKey.c_str(), key) == 0)
        return m_memoAt;
    m_memoAt = m_first.Find(key, KeyAt());
    m_memoKey.assign(key);
    m_memoCount = m_entries.size();
    return m_memoAt;
}

void* CTDictionary::FindKeyString(const char* key, void*) const {
    if (!key) return nullptr;
    long at = Locate(key);
    return at < 0 ? nullptr : m_entries[static_cast<size_t>(at)].second;
}

bool CTDictionary::ExistsKeyString(const char* key) const {
    return key && Locate(key) >= 0;
}

void* CTDictionary::Retrieve() const {
    return m_cursor < m_entries.size() ? m_entries[m_cursor].second : nullptr;
}

const char* CTDictionary::RetrieveKey() const {
    return m_cursor < m_entries.size() ? m_entries[m_cursor].first.c_str() : nullptr;
}

void CTDictionary::DestroyAll(CTReleaseCallback release, void* context) {
    std::vector<std::pair<std::string, void*>> entries;
    entries.swap(m_entries);
    m_first.Clear();
    m_cursor = 0;
    m_memoAt = kNoMemo;
    if (release)
        for (auto& e : entries) release(e.second, context);
}
