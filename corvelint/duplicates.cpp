// Duplicate stream items kept in step with their source items during a refresh.
#include "corvelint/duplicates.h"

#include <array>
#include <cstring>
#include <string_view>
#include <unordered_set>

#include "corvelint/corvelbuild.h"
#include "platform/framework/case.h"
#include "platform/framework/ctitem.h"
#include "platform/framework/variablelayout.h"

namespace {
constexpr const char* kDuplicateClass = "ppMaterialStream";
// "BriscaName" is not in this list, so copying values never changes which source a duplicate
// follows, and the tracker's index stays valid through an update.
constexpr const char* kCopiedVariables[] = {"Temperature",  "MassFlow", "HeatFlow",        "MolarEnthalpy",
                                            "MassEnthalpy", "Pressure", "MolecularWeight", "VapourFraction"};

constexpr size_t kCopiedCount = sizeof kCopiedVariables / sizeof kCopiedVariables[0];

// The slot of each copied variable in a class layout (-1: not in it), found once per layout: the
// streams of a case share a few layouts, and a refresh copies the variables thousands of times.
// Layouts live as long as the process, so their addresses may be kept.
const std::array<long, kCopiedCount>& CopiedSlots(const VariableLayout* layout) {
    static std::unordered_map<const VariableLayout*, std::array<long, kCopiedCount>> known;
    auto [it, isNew] = known.try_emplace(layout);
    if (isNew)
        for (size_t i = 0; i < kCopiedCount; ++i) it->second[i] = layout->Find(kCopiedVariables[i]);
    return it->second;
}

// The item's variable `i` of kCopiedVariables, as GetVariable finds it by name (a layout's slot
// comes before a variable of the item's own).
CTValue* CopiedVariable(CTItem* item, const std::array<long, kCopiedCount>* slots, size_t i) {
    const long slot = slots ? (*slots)[i] : -1;
    return slot >= 0 ? item->GetVariableByIndex(slot) : item->GetVariable(kCopiedVariables[i]);
}

// Gives an empty string when the item has no "BriscaName"; callers that must tell a missing
// variable from an empty one test GetVariable first.
std::string BriscaNameOf(CTItem* item) {
    CTValue* v = item->GetVariable("BriscaName");
    if (!v) return {};
    char buffer[2048];
    v->GetAsString(buffer, 6, sizeof buffer);
    return buffer;
}
}  // namespace

bool IsDuplicateStreamItem(CTItem* item) {
    if (!item) return false;
    const char* className = item->_get_szClassName();
    const char* name = item->_get_szName();
    return std::strcmp(className ? className : "", kDuplicateClass) == 0 &&
           std::string_view(name ? name : "").find("Duplicate") != std::string_view::npos;
}

extern "C" void UpdateDuplicateStrmItem(CTItem* copy, CTItem* source) {
    if (!copy || !source) return;
    const VariableLayout* sourceLayout = source->GetLayout();
    const VariableLayout* copyLayout = copy->GetLayout();
    const auto* sourceSlots = sourceLayout ? &CopiedSlots(sourceLayout) : nullptr;
    const auto* copySlots = copyLayout ? &CopiedSlots(copyLayout) : nullptr;
    for (size_t i = 0; i < kCopiedCount; ++i) {
        CTValue* from = CopiedVariable(source, sourceSlots, i);
        if (!from || !from->HasValue()) continue;
        if (CTValue* to = CopiedVariable(copy, copySlots, i)) to->SetValue(from->GetAsDouble());
    }
}

extern "C" void UpdateAllDuplicateItems(Case* target) {
    // Only a case being refreshed keeps its duplicates in step.
    if (!target || !target->GetCaseRefresh()) return;
    for (long i = 0; i < target->GetItemCount(); ++i) {
        CTItem* item = target->GetItemByIndex(i);
        if (!IsDuplicateStreamItem(item) || !item->GetVariable("BriscaName")) continue;
        std::string sourceName = BriscaNameOf(item);
        if (CTItem* source = target->GetItemByName(sourceName.c_str(), 0))
            UpdateDuplicateStrmItem(item, source);
    }
}

DuplicateTracker::DuplicateTracker(Case* target) : m_case(target) {}

std::string DuplicateTracker::SourceNameOf(CTItem* duplicate) const {
    return BriscaNameOf(duplicate);
}

std::vector<CTItem*>* DuplicateTracker::DependentsOf(std::string_view source) {
    const long at = m_dependentIndex.Find(
        source, [this](std::uint32_t i) { return std::string_view(m_dependents[i].source); });
    return at < 0 ? nullptr : &m_dependents[static_cast<size_t>(at)].duplicates;
}

std::vector<CTItem*>& DuplicateTracker::DependentsFor(const std::string& source) {
    // The entry comes first, so that the index never holds a position without one.
    if (std::vector<CTItem*>* known = DependentsOf(source)) return *known;
    m_dependents.push_back({source, {}});
    try {
        m_dependentIndex.Insert(source, static_cast<std::uint32_t>(m_dependents.size() - 1),
                                [this](std::uint32_t i) { return std::string_view(m_dependents[i].source); });
    } catch (...) {
        m_dependents.pop_back();
        throw;
    }
    return m_dependents.back().duplicates;
}

void DuplicateTracker::IndexAndUpdate() {
    m_dependents.clear();
    m_dependentIndex.Clear();
    m_sourceOf.clear();
    m_duplicateNames.clear();
    m_duplicateNameIndex.Clear();
    auto nameAt = [this](std::uint32_t i) { return std::string_view(m_duplicateNames[i]); };
    for (long i = 0; i < m_case->GetItemCount(); ++i) {
        CTItem* item = m_case->GetItemByIndex(i);
        if (!IsDuplicateStreamItem(item) || !item->GetVariable("BriscaName")) continue;
        std::string source = SourceNameOf(item);
        // In step with its source, in the order of the case, as UpdateAllDuplicateItems brings
        // them (one walk over the case instead of two).
        if (CTItem* found = m_case->GetItemByName(source.c_str(), 0)) UpdateDuplicateStrmItem(item, found);
        DependentsFor(source).push_back(item);
        m_sourceOf[item] = std::move(source);
        m_duplicateNames.emplace_back(item->_get_szName());
        if (!m_duplicateNameIndex.Insert(m_duplicateNames.back(),
                                         static_cast<std::uint32_t>(m_duplicateNames.size() - 1), nameAt))
            m_duplicateNames.pop_back();  // a name two duplicates share is known once
    }
}

void DuplicateTracker::UpdateDependents(CTItem* source) {
    // Most items have no duplicates: they cost one lookup.
    if (!DependentsOf(source->_get_szName())) return;
    // A chain of duplicates is followed once; a cycle stops where it closes.
    std::vector<CTItem*> work{source};
    std::unordered_set<CTItem*> seen{source};
    while (!work.empty()) {
        CTItem* from = work.back();
        work.pop_back();
        const std::vector<CTItem*>* duplicates = DependentsOf(from->_get_szName());
        if (!duplicates) continue;
        for (CTItem* dup : *duplicates) {
            // Only a duplicate whose source is found by name as the full update finds it.
            if (m_case->GetItemByName(from->_get_szName(), 0) != from) continue;
            UpdateDuplicateStrmItem(dup, from);
            if (seen.insert(dup).second) work.push_back(dup);
        }
    }
}

void DuplicateTracker::AfterObject(const char* refreshed) {
    if (!m_case || !m_case->GetCaseRefresh()) return;
    if (m_first) {
        m_first = false;
        IndexAndUpdate();
        return;
    }
    if (!refreshed) return;
    const std::string_view name = refreshed;
    const bool duplicate = m_duplicateNameIndex.Find(name, [this](std::uint32_t i) {
        return std::string_view(m_duplicateNames[i]);
    }) >= 0;
    if (!duplicate && !DependentsOf(name)) return;
    CTItem* item = m_case->FindByName(refreshed);
    if (!item) return;
    if (auto it = m_sourceOf.find(item); it != m_sourceOf.end()) {
        // The refresh may have rewritten the duplicate's own "BriscaName".
        std::string now = SourceNameOf(item);
        if (now != it->second) {
            std::erase(DependentsFor(it->second), item);
            DependentsFor(now).push_back(item);
            it->second = now;
        }
        if (CTItem* source = m_case->GetItemByName(now.c_str(), 0)) UpdateDuplicateStrmItem(item, source);
    }
    UpdateDependents(item);
}
