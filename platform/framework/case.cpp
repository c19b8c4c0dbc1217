#include "platform/framework/case.h"

#include <algorithm>

#include "platform/framework/ctitem.h"

Case::Case(Model* model, const char* name) : m_model(model), m_name(name ? name : "") {}

Case::~Case() { Clear(true); }

void Case::Clear(bool) {
    std::vector<CTItem*> items;
    items.swap(m_items);
    m_byName.clear();
    for (CTItem* item : items) item->Release();
}

short Case::Add(CTItem* item, int) {
    if (!item) return 0;
    item->AddRef();
    m_items.push_back(item);
    m_byName[item->_get_szName()].push_back(item);
    if (m_addObserver) m_addObserver(*item);
    return 1;
}

CTItem* Case::FindByName(const char* name) const {
    if (!name) return nullptr;
    auto it = m_byName.find(name);
    return it == m_byName.end() || it->second.empty() ? nullptr : it->second.front();
}

CTItem* Case::GetItemByIndex(long index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_items.size()) return nullptr;
    return m_items[static_cast<size_t>(index)];
}

short Case::DeleteItem(const char* name) {
    if (!name) return 0;
    auto it = m_byName.find(name);
    if (it == m_byName.end() || it->second.empty()) return 0;
    CTItem* item = it->second.front();
    it->second.erase(it->second.begin());
    if (it->second.empty()) m_byName.erase(it);
    EraseItem(item);
    item->Release();
    return 1;
}

// An import deletes the item it has just added, so the search runs from the back: deleting the
// newest items costs nothing however large the case is.
bool Case::EraseItem(CTItem* item) {
    auto at = std::find(m_items.rbegin(), m_items.rend(), item);
    if (at == m_items.rend()) return false;
    m_items.erase(std::next(at).base());
    return true;
}

short Case::Remove(CTItem* item) {
    if (!item || !EraseItem(item)) return 0;
    auto it = m_byName.find(item->_get_szName());
    if (it != m_byName.end()) {
        std::erase(it->second, item);
        if (it->second.empty()) m_byName.erase(it);
    }
    item->Release();
    return 1;
}
