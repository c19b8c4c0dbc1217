// CTItem: a case item's name, class and variables, reference-counted.
#include "platform/framework/ctitem.h"

#include <cstring>

namespace {
long g_liveItems = 0;
}

Navigable::~Navigable() {
    for (CTValue* v : m_values)
        if (v) v->Release();
}

long Navigable::Find(std::string_view name) const {
    if (m_layout) {
        long slot = m_layout->Find(name);
        if (slot >= 0) return slot;
    }
    size_t first = m_layout ? m_layout->Size() : 0;
    if (m_ownNames.size() >= kIndexFrom) {
        auto it = m_ownIndex->find(name);
        return it == m_ownIndex->end() ? -1 : static_cast<long>(first + it->second);
    }
    for (size_t i = 0; i < m_ownNames.size(); ++i)
        if (*m_ownNames[i] == name) return static_cast<long>(first + i);
    return -1;
}

// A slot of the layout gets its own value when it is first asked for.
CTValue* Navigable::ValueAt(size_t index) const {
    CTValue*& value = m_values[index];
    if (!value) {
        value = m_layout->NewValue(index);
        value->AddRef();
    }
    return value;
}

CTValue* Navigable::GetVariable(const char* name) const {
    if (!name) return nullptr;
    long at = Find(name);
    return at < 0 ? nullptr : ValueAt(static_cast<size_t>(at));
}

CTValue* Navigable::FollowPath(const char* path, int, int) const {
    if (!path || !*path) return nullptr;
    if (CTValue* whole = GetVariable(path)) return whole;
    const char* dot = std::strchr(path, '.');
    if (!dot) return nullptr;
    CTValue* v = GetVariable(std::string(path, dot).c_str());
    while (v && dot) {
        const char* start = dot + 1;
        dot = std::strchr(start, '.');
        std::string part = dot ? std::string(start, dot) : std::string(start);
        v = v->GetSubvalueByName(part.c_str());
    }
    return v;
}

bool Navigable::AddVariable(const char* name, CTValue* value) {
    if (!name || !value || Find(name) >= 0) return false;
    const std::string* interned = InternText(name);
    // Each step may run out of memory; the variable is then taken back out, so that the item
    // stays as it was and takes no reference.
    m_values.push_back(value);
    try {
        m_ownNames.push_back(interned);
        if (m_ownNames.size() == kIndexFrom) {
            auto index = std::make_unique<std::unordered_map<std::string_view, std::uint32_t>>();
            for (size_t i = 0; i < m_ownNames.size(); ++i)
                index->emplace(*m_ownNames[i], static_cast<std::uint32_t>(i));
            m_ownIndex = std::move(index);
        } else if (m_ownNames.size() > kIndexFrom) {
            m_ownIndex->emplace(*interned, static_cast<std::uint32_t>(m_ownNames.size() - 1));
        }
    } catch (...) {
        if (m_ownNames.size() == m_values.size() - (m_layout ? m_layout->Size() : 0)) m_ownNames.pop_back();
        m_values.pop_back();
        throw;
    }
    value->AddRef();
    return true;
}

bool Navigable::AdoptLayout(const VariableLayout* layout) {
    if (!layout || !m_ownNames.empty() || !layout->Extends(m_layout)) return false;
    m_layout = layout;
    m_values.resize(layout->Size(), nullptr);
    return true;
}

bool Navigable::TakeVariables(const VariableLayout* layout, const std::vector<CTValue*>& values) {
    if (!layout || m_layout || !m_values.empty() || values.size() != layout->Size()) return false;
    std::vector<CTValue*> taken(values);  // may throw: nothing has changed yet
    for (CTValue* v : taken)
        if (v) v->AddRef();
    m_layout = layout;
    m_values.swap(taken);
    return true;
}

CTValue* Navigable::GetVariableByIndex(long index) {
    if (index < 0 || static_cast<size_t>(index) >= m_values.size()) return nullptr;
    return ValueAt(static_cast<size_t>(index));
}

const CTValue* Navigable::GetVariableByIndex(long index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_values.size()) return nullptr;
    const CTValue* value = m_values[static_cast<size_t>(index)];
    return value ? value : &m_layout->Default(static_cast<size_t>(index));
}

const char* Navigable::GetVariableName(long index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_values.size()) return nullptr;
    size_t at = static_cast<size_t>(index);
    size_t first = m_layout ? m_layout->Size() : 0;
    return at < first ? m_layout->Name(at).c_str() : m_ownNames[at - first]->c_str();
}

CTItem::CTItem(const char* name, const char* className) {
    ++g_liveItems;
    _set_szName(name);
    _set_szClassName(className);
}
CTItem::~CTItem() {
    --g_liveItems;
}
long CTItem::LiveCount() {
    return g_liveItems;
}
