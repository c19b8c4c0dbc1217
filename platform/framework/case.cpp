// Case: the host's ordered set of items, with hashed lookups by name.
#include "platform/framework/case.h"

#include <algorithm>

#include "platform/framework/ctitem.h"

Case::Case(Model* model, const char* name) : m_model(model), m_name(name ? name : "") {}

Case::~Case() {
    Clear(true);
}

void Case::Clear(bool) {
    std::vector<CTItem*> items;
    items.swap(m_items);
    m_names.clear();
    m_nameIndex.Clear();
    m_nameTexts.Clear();
    m_indexed = 0;
    for (CTItem* item : items) item->Release();
}

short Case::Add(CTItem* item, int) {
    if (!item) return 0;
    // The room in the list comes before anything changes, so that a failed Add leaves the case as
    // it was and takes no reference.
    if (m_items.size() == m_items.capacity()) m_items.reserve(2 * m_items.size() + 16);
    m_items.push_back(item);  // never grows: there is room
    item->AddRef();
    if (m_addObserver) m_addObserver(*item);
    return 1;
}

void Case::AddHandedOver(std::vector<CTItem*>& items) {
    // Room as Add makes it, so that items handed over a few at a time cost no copy each time.
    if (m_items.capacity() - m_items.size() < items.size())
        m_items.reserve(std::max(2 * m_items.capacity() + 16, m_items.size() + items.size()));
    const size_t first = m_items.size();
    for (CTItem* item : items)
        if (item) m_items.push_back(item);
    items.clear();
    if (m_addObserver)
        for (size_t i = first; i < m_items.size(); ++i) m_addObserver(*m_items[i]);
}

void Case::CatchUp() const {
    // A batch at a time: the items' names and their home slots are read for the whole batch
    // before any is indexed, so that the misses of a large case overlap.
    constexpr size_t kBatch = 32;
    std::string_view names[kBatch];
    std::uint64_t hashes[kBatch];
    while (m_indexed < m_items.size()) {
        const size_t count = std::min(kBatch, m_items.size() - m_indexed);
        for (size_t i = 0; i < count; ++i) {
            names[i] = m_items[m_indexed + i]->_get_szName();
            hashes[i] = FlatIndex::Hash(names[i]);
        }
        m_nameIndex.Reserve(count);
        std::uint32_t seen = 0;
        for (size_t i = 0; i < count; ++i) seen |= m_nameIndex.ReadHome(hashes[i]);
        m_touched = seen;  // kept, so that the reads are made
        for (size_t i = 0; i < count; ++i, ++m_indexed) Index(m_items[m_indexed], names[i], hashes[i]);
    }
}

void Case::Index(CTItem* item, std::string_view name, std::uint64_t hash) const {
    // What may run out of memory comes first (the room for the name's entry), so that an item
    // whose indexing fails is left out of the index whole, and the next lookup tries again.
    if (m_names.size() == m_names.capacity()) m_names.reserve(2 * m_names.size() + 16);
    // One probe finds the name's entry or, for a new name, adds it (its copy kept first).
    const long at = m_nameIndex.FindOrInsert(
        name, hash, [this](std::uint32_t i) { return std::string_view(m_names[i].name); },
        [&] {
            m_names.push_back(
                NameEntry{{m_nameTexts.Keep(name), name.size()}, item, nullptr});  // there is room
            return static_cast<std::uint32_t>(m_names.size() - 1);
        });
    if (at >= 0) {
        NameEntry& entry = m_names[static_cast<size_t>(at)];
        if (!entry.first) {
            entry.first = item;
        } else {
            if (!entry.later) entry.later = std::make_unique<std::vector<CTItem*>>();
            entry.later->push_back(item);
        }
    }
}

long Case::EntryIndex(const char* name) const {
    CatchUp();
    return m_nameIndex.Find(name, [this](std::uint32_t i) { return std::string_view(m_names[i].name); });
}

Case::NameEntry* Case::EntryOf(const char* name) {
    long at = EntryIndex(name);
    return at < 0 ? nullptr : &m_names[static_cast<size_t>(at)];
}

void Case::Unlist(NameEntry& entry, CTItem* item) {
    if (entry.first == item) {
        if (entry.later && !entry.later->empty()) {
            entry.first = entry.later->front();
            entry.later->erase(entry.later->begin());
        } else {
            entry.first = nullptr;
        }
    } else if (entry.later) {
        std::erase(*entry.later, item);
    }
}

CTItem* Case::FindByName(const char* name) const {
    if (!name) return nullptr;
    long at = EntryIndex(name);
    return at < 0 ? nullptr : m_names[static_cast<size_t>(at)].first;
}

CTItem* Case::GetItemByIndex(long index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_items.size()) return nullptr;
    return m_items[static_cast<size_t>(index)];
}

short Case::DeleteItem(const char* name) {
    if (!name) return 0;
    NameEntry* entry = EntryOf(name);
    if (!entry || !entry->first) return 0;
    CTItem* item = entry->first;
    Unlist(*entry, item);
    EraseItem(item);
    item->Release();
    return 1;
}

// An import deletes the item it has just added, so the search runs from the back: deleting the
// newest items costs nothing however large the case is.
// Every item is indexed first (the index then stays whole: the item leaves both).
bool Case::EraseItem(CTItem* item) {
    CatchUp();
    auto at = std::find(m_items.rbegin(), m_items.rend(), item);
    if (at == m_items.rend()) return false;
    m_items.erase(std::next(at).base());
    m_indexed = m_items.size();
    return true;
}

short Case::Remove(CTItem* item) {
    if (!item || !EraseItem(item)) return 0;
    if (NameEntry* entry = EntryOf(item->_get_szName())) Unlist(*entry, item);
    item->Release();
    return 1;
}
