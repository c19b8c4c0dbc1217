// MapSetFiller: fills case items from the model's map sets, one attribute of the wrapper per
// mapping, for the translation loops (corvelbuild.cpp).
//
// A mapping names its variable and units by text. Items of one class share their variable layout
// (variablelayout.h), so the filler resolves each mapping of a map set once per layout: the slot
// of its variable and its interned units. An item is then filled by slot, not by comparing names;
// a variable the layout does not hold (a sub-value path, one added by hand) is still found by its
// path. The map sets and layouts must outlive the filler (the model's do: they live as long as
// the model and the process). One filler serves one translation on one thread.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class CorvelWrapper;
class CTItem;
class CTValue;
class MapSet;
class VariableLayout;
struct VariableMapping;

class MapSetFiller {
  public:
    // `scratch` receives each answer before it is copied into the item.
    MapSetFiller(CorvelWrapper* wrapper, CTValue* scratch) : m_wrapper(wrapper), m_scratch(scratch) {}

    // Fills `item` (the object `objectName` of `category`) from `set`, in the set's order. Every
    // mapping starts from a value holding only "<empty>"; an attribute the wrapper does not answer
    // (status 0) or a variable the item lacks leaves the item as it was. `*current` names the
    // mapping being read while it is read, so that a failure (the wrapper throws) can be traced to
    // it, and is null after the last.
    void Fill(CTItem* item, const char* objectName, short category, MapSet* set,
              const VariableMapping** current);

  private:
    // One mapping as resolved for one layout.
    struct Step {
        const char* attribute;     // the external name, or the variable path when it has none
        const char* path;          // the variable path
        long slot;                 // the layout's slot of the variable, or -1: found by path
        const std::string* units;  // interned units, or null: the variable keeps its own
    };
    struct KeyHash {
        size_t operator()(const std::pair<MapSet*, const VariableLayout*>& k) const {
            return std::hash<const void*>{}(k.first) * 31 + std::hash<const void*>{}(k.second);
        }
    };
    const std::vector<Step>& Plan(MapSet* set, const VariableLayout* layout);

    CorvelWrapper* m_wrapper;
    CTValue* m_scratch;
    std::unordered_map<std::pair<MapSet*, const VariableLayout*>, std::vector<Step>, KeyHash> m_plans;
};
