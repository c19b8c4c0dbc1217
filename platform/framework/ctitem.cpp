#include "platform/framework/ctitem.h"

#include <cstring>

namespace {
long g_liveItems = 0;
}

Navigable::~Navigable() {
    for (auto& v : m_variables) v.second->Release();
}

long Navigable::Find(const char* name) const {
    if (m_variables.size() >= kIndexFrom) {
        auto it = m_index.find(name);
        return it == m_index.end() ? -1 : static_cast<long>(it->second);
    }
    for (size_t i = 0; i < m_variables.size(); ++i)
        if (m_variables[i].first == name) return static_cast<long>(i);
    return -1;
}

CTValue* Navigable::GetVariable(const char* name) const {
    if (!name) return nullptr;
    long at = Find(name);
    return at < 0 ? nullptr : m_variables[static_cast<size_t>(at)].second;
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
    value->AddRef();
    m_variables.emplace_back(name, value);
    if (m_variables.size() == kIndexFrom) {
        for (size_t i = 0; i < m_variables.size(); ++i) m_index.emplace(m_variables[i].first, i);
    } else if (m_variables.size() > kIndexFrom) {
        m_index.emplace(name, m_variables.size() - 1);
    }
    return true;
}

CTValue* Navigable::GetVariableByIndex(long index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_variables.size()) return nullptr;
    return m_variables[static_cast<size_t>(index)].second;
}

const char* Navigable::GetVariableName(long index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_variables.size()) return nullptr;
    return m_variables[static_cast<size_t>(index)].first.c_str();
}

CTItem::CTItem(const char* name, const char* className) {
    ++g_liveItems;
    _set_szName(name);
    _set_szClassName(className);
}
CTItem::~CTItem() { --g_liveItems; }
long CTItem::LiveCount() { return g_liveItems; }
