// The model's data map: which item class an external object type becomes, and the map sets
// ("<class>::TalkToCorvel", ...) that list, per class, which external attribute fills which
// variable, in which units, with which default text.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// One mapping of a map set. Each text holds at most 254 characters and is empty when absent.
struct VariableMapping {
    static constexpr size_t kTextSize = 255;
    char szExternalName[kTextSize] = {};
    char szVariablePath[kTextSize] = {};
    char szUnits[kTextSize] = {};
    char szDefaultValue[kTextSize] = {};

    // Builds a mapping; texts longer than 254 bytes are cut at a character boundary.
    static VariableMapping Make(const char* externalName, const char* variablePath, const char* units,
                                const char* defaultValue);
};

class MapSet {
  public:
    explicit MapSet(std::string name) : m_name(std::move(name)) {}
    const char* GetName() const { return m_name.c_str(); }

    void Add(const VariableMapping& mapping) { m_mappings.push_back(mapping); }

    // Walks the mappings in order: the first, then each next; null after the last.
    VariableMapping* GetFirstMapping();
    VariableMapping* GetNextMapping();

  private:
    std::string m_name;
    std::vector<VariableMapping> m_mappings;
    size_t m_cursor = 0;
};

class Tolvan2ExternalDataMap {
  public:
    void AddItemMapping(const char* objectType, const char* className);
    // The class text for an object type, or null.
    const char* RetrieveItemMapping(const char* objectType) const;

    // Adds (or finds) the map set of that name.
    MapSet* AddMapSet(const char* name);
    MapSet* RetrieveMapSet(const char* name) const;

  private:
    std::unordered_map<std::string, std::string> m_items;
    std::unordered_map<std::string, std::unique_ptr<MapSet>> m_sets;
};
