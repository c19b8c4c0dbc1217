// The shared variable layouts of model classes and the registry that keeps one of each.
#include "platform/framework/variablelayout.h"

#include <map>
#include <memory>
#include <mutex>

#include "platform/framework/builders.h"
#include "platform/framework/ctvalue.h"

namespace {
using Key = std::pair<const VariableLayout*, std::vector<VariableLayout::Slot>>;

std::map<Key, std::unique_ptr<VariableLayout>>& Registry() {
    // Never destroyed: items released while the process exits may still refer to their layouts.
    static auto* registry = new std::map<Key, std::unique_ptr<VariableLayout>>;
    return *registry;
}
}  // namespace

const VariableLayout* VariableLayout::Extend(const VariableLayout* base, const std::vector<Slot>& added) {
    if (added.empty()) return base;
    // Builders (builders.h) may construct items of a new class at once.
    static std::mutex lock;
    std::unique_lock<std::mutex> hold(lock, std::defer_lock);
    if (g_buildersRunning.load(std::memory_order_relaxed) > 0) hold.lock();
    Key key{base, added};
    auto& registry = Registry();
    auto found = registry.find(key);
    if (found == registry.end())
        found =
            registry.emplace(std::move(key), std::unique_ptr<VariableLayout>(new VariableLayout(base, added)))
                .first;
    return found->second.get();
}

VariableLayout::VariableLayout(const VariableLayout* base, const std::vector<Slot>& added) : m_base(base) {
    // The base's slots come first, so a slot number taken from the base holds here too: with three
    // base slots, two added ones become 3 and 4.
    if (base) m_slots = base->m_slots;
    m_slots.insert(m_slots.end(), added.begin(), added.end());
    m_index.reserve(m_slots.size());
    m_defaults.reserve(m_slots.size());
    for (size_t i = 0; i < m_slots.size(); ++i) {
        m_index.emplace(*m_slots[i].first, static_cast<std::uint32_t>(i));
        CTValue* shared = new CTValue(CTValue::SharedDefault{}, m_slots[i].second);
        // This reference belongs to the layout and is given back by the destructor.
        shared->AddRef();
        m_defaults.push_back(shared);
    }
}

VariableLayout::~VariableLayout() {
    for (CTValue* v : m_defaults) v->Release();
}

long VariableLayout::Find(std::string_view name) const {
    auto found = m_index.find(name);
    return found == m_index.end() ? -1 : static_cast<long>(found->second);
}

// Walks from this layout down its chain of bases, comparing addresses; a null `other`, the empty
// layout, lies under every chain and so answers true.
bool VariableLayout::Extends(const VariableLayout* other) const {
    for (const VariableLayout* l = this; l; l = l->m_base)
        if (l == other) return true;
    return other == nullptr;
}

CTValue* VariableLayout::NewValue(size_t slot) const {
    CTValue* value = new CTValue;
    value->m_meta = m_defaults[slot]->m_meta;  // the default has no sub-values: its label alone
    return value;
}
