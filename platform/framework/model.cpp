// Model: the host's class catalogue and its data map.
#include "platform/framework/model.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>
#include <unordered_set>

#include "platform/framework/builders.h"
#include "platform/framework/ctitem.h"

namespace {
std::atomic<std::uint64_t> g_generations{0};

std::uint64_t NewGeneration() {
    return g_generations.fetch_add(1, std::memory_order_relaxed) + 1;
}

struct Constructed {
    std::uint64_t generation = 0;
    const char* className = nullptr;
    const VariableLayout* base = nullptr;
    const VariableLayout* layout = nullptr;
};
}  // namespace

Model::Model() : m_generation(NewGeneration()) {}
Model::~Model() = default;

void Model::AddClass(ModelClass cls) {
    m_layouts.clear();
    m_generation = NewGeneration();
    std::string name = cls.name;
    auto [it, added] = m_classes.insert_or_assign(name, std::move(cls));
    if (added) m_classOrder.push_back(name);
}

const ModelClass* Model::FindClass(const char* name) const {
    if (!name) return nullptr;
    auto it = m_classes.find(std::string_view(name));
    return it == m_classes.end() ? nullptr : &it->second;
}

short Model::InvokeMethod(CTItem* item, const char* method, void*, void*) {
    if (!item || !method || std::strcmp(method, "Constructor") != 0) return 0;
    const char* className = item->_get_szClassName();
    // A few entries, all looked at: an import meets some classes in turns, and a miss takes the
    // model's lock while builders run.
    static constinit CORVEL_THREAD_LOCAL Constructed recent[8];
    static constinit CORVEL_THREAD_LOCAL unsigned replaced = 0;
    const VariableLayout* const current = item->GetLayout();
    for (const Constructed& seen : recent)
        if (seen.generation == m_generation && seen.className == className && seen.base == current &&
            item->AdoptLayout(seen.layout))
            return 1;
    const ModelClass* cls = FindClass(className);
    if (!cls) return 0;
    const VariableLayout* base = item->GetLayout();
    const VariableLayout* layout = LayoutFor(base, *cls);
    if (item->AdoptLayout(layout)) {
        recent[replaced++ % std::size(recent)] = Constructed{m_generation, className, base, layout};
        return 1;
    }
    // An item with variables of its own beyond its layout gets the class's variables one by one.
    for (const ModelVariable& var : cls->variables) {
        if (item->GetVariable(var.name.c_str())) continue;
        CTValue* value = new CTValue;
        value->AssignUnits(var.units.c_str(), 0, 0);
        item->AddVariable(var.name.c_str(), value);
    }
    return 1;
}

const VariableLayout* Model::LayoutFor(const VariableLayout* base, const ModelClass& cls) {
    std::unique_lock<std::mutex> hold(m_layoutLock, std::defer_lock);
    if (g_buildersRunning.load(std::memory_order_relaxed) > 0) hold.lock();
    auto key = std::make_pair(base, &cls);
    auto found = m_layouts.find(key);
    if (found != m_layouts.end()) return found->second;
    std::vector<VariableLayout::Slot> added;
    std::unordered_set<std::string_view> names;
    for (const ModelVariable& var : cls.variables) {
        if ((base && base->Find(var.name) >= 0) || !names.insert(var.name).second) continue;
        added.emplace_back(InternText(var.name),
                           var.units.empty() ? EmptyInternedText() : InternText(var.units));
    }
    const VariableLayout* layout = VariableLayout::Extend(base, added);
    m_layouts.emplace(key, layout);
    return layout;
}
