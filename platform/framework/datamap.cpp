// The model's data map: item mappings by object type and the map sets of each class.
#include "platform/framework/datamap.h"

#include "platform/win32/utf8.h"

// A null text gives the same empty field as "". The mapping holds its own copies, so the arguments
// need not outlive the call.
VariableMapping VariableMapping::Make(const char* externalName, const char* variablePath, const char* units,
                                      const char* defaultValue) {
    VariableMapping m;
    CopyBounded(m.szExternalName, kTextSize, externalName ? externalName : "");
    CopyBounded(m.szVariablePath, kTextSize, variablePath ? variablePath : "");
    CopyBounded(m.szUnits, kTextSize, units ? units : "");
    CopyBounded(m.szDefaultValue, kTextSize, defaultValue ? defaultValue : "");
    return m;
}

// The position is kept in the set itself, so only one walk can run at a time: a second one started
// inside it moves the first.
VariableMapping* MapSet::GetFirstMapping() {
    m_cursor = 0;
    return GetNextMapping();
}

VariableMapping* MapSet::GetNextMapping() {
    if (m_cursor >= m_mappings.size()) return nullptr;
    // Points into the vector, so an Add may leave it dangling.
    return &m_mappings[m_cursor++];
}

void Tolvan2ExternalDataMap::AddItemMapping(const char* objectType, const char* className) {
    if (!objectType || !className) return;
    // A second class for the same object type replaces the first.
    m_items.insert_or_assign(objectType, className);
}

const char* Tolvan2ExternalDataMap::RetrieveItemMapping(const char* objectType) const {
    if (!objectType) return nullptr;
    auto it = m_items.find(objectType);
    return it == m_items.end() ? nullptr : it->second.c_str();
}

MapSet* Tolvan2ExternalDataMap::AddMapSet(const char* name) {
    std::string key = name ? name : "";
    // A missing name gets an empty slot here, filled on the next line; a known one keeps its set
    // and mappings.
    auto& slot = m_sets[key];
    if (!slot) slot = std::make_unique<MapSet>(key);
    return slot.get();
}

MapSet* Tolvan2ExternalDataMap::RetrieveMapSet(const char* name) const {
    // Null finds nothing, although AddMapSet files a null name under "".
    if (!name) return nullptr;
    auto it = m_sets.find(name);
    return it == m_sets.end() ? nullptr : it->second.get();
}
