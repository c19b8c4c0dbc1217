// Filling an item from a map set, each mapping resolved once per map set and variable layout.
#include "corvelint/mapsetfill.h"

#include "corvelint/corvelwrapper.h"
#include "platform/framework/ctitem.h"
#include "platform/framework/ctvalue.h"
#include "platform/framework/datamap.h"
#include "platform/framework/interned.h"
#include "platform/framework/variablelayout.h"

// Splits filling into a cached plan and a cheap run over it. Plan turns each mapping into a step
// at the first use of a map set with a layout; Fill then asks the wrapper for every step's
// attribute and copies the answer into the item. Steps borrow the mappings' text.
const std::vector<MapSetFiller::Step>& MapSetFiller::Plan(MapSet* set, const VariableLayout* layout) {
    auto [at, made] = m_plans.try_emplace({set, layout});
    std::vector<Step>& steps = at->second;
    if (!made) return steps;
    for (VariableMapping* m = set->GetFirstMapping(); m; m = set->GetNextMapping()) {
        Step step{*m->szExternalName ? m->szExternalName : m->szVariablePath, m->szVariablePath, -1, nullptr};
        // Without a layout the slot stays -1, and Fill follows the path instead.
        if (layout && *m->szVariablePath) step.slot = layout->Find(m->szVariablePath);
        if (*m->szUnits) step.units = InternText(m->szUnits);
        steps.push_back(step);
    }
    return steps;
}

void MapSetFiller::Fill(CTItem* item, const char* objectName, short category, MapSet* set,
                        const VariableMapping** current) {
    // Must finish before the walk below, as both move the map set's one cursor.
    const std::vector<Step>& steps = Plan(set, item->GetLayout());
    VariableMapping* m = set->GetFirstMapping();
    for (const Step& step : steps) {
        *current = m;
        // Advanced before any `continue`, so mapping and step stay paired.
        m = set->GetNextMapping();
        // Nothing of the previous mapping's answer (a sub-value, a number) leaks into the next
        // variable.
        m_scratch->RemoveAllSubvalues();
        m_scratch->SetValue("<empty>");
        if (!*step.attribute) continue;
        if (m_wrapper->GetAttribute(objectName, step.attribute, category, m_scratch) == 0) continue;
        CTValue* variable =
            step.slot >= 0 ? item->GetVariableByIndex(step.slot) : item->FollowPath(step.path, 1, 0);
        if (!variable) continue;
        *variable = *m_scratch;
        if (step.units) variable->AssignInternedUnits(step.units);
    }
    *current = nullptr;
}
