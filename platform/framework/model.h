// Model: the host's class catalogue and data map.
//
// A class lists its variables in order, each with an optional units text. The model method
// "Constructor" gives an item every variable of the item's current class that it lacks (empty
// values carrying the class's units), so a later FollowPath finds them. The variables are laid out
// once per class and shared by its items (see variablelayout.h). The data map may be
// absent (null).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/framework/datamap.h"
#include "platform/framework/texthash.h"

class CTItem;
class VariableLayout;

struct ModelVariable {
    std::string name;
    std::string units;
};

struct ModelClass {
    std::string name;
    std::vector<ModelVariable> variables;
};

class Model {
  public:
    Model();
    ~Model();

    // Adds a class, or replaces the variables of one of that name.
    void AddClass(ModelClass cls);
    const ModelClass* FindClass(const char* name) const;
    const std::vector<std::string>& ClassNames() const { return m_classOrder; }

    // Runs a model method on an item. "Constructor" is the one method; it answers 1 when the
    // item's class is known, 0 otherwise (the item then has no variables added). Any other
    // method answers 0.
    short InvokeMethod(CTItem* item, const char* method, void* arguments, void* list);

    Tolvan2ExternalDataMap* _get_pdatamapThe() const { return m_dataMap.get(); }
    void SetDataMap(std::unique_ptr<Tolvan2ExternalDataMap> map) { m_dataMap = std::move(map); }

  private:
    // The layout an item of layout `base` gets from the class: made once per pair.
    const VariableLayout* LayoutFor(const VariableLayout* base, const ModelClass& cls);
    struct PairHash {
        size_t operator()(const std::pair<const VariableLayout*, const ModelClass*>& p) const {
            return std::hash<const void*>{}(p.first) * 31 + std::hash<const void*>{}(p.second);
        }
    };

    std::unordered_map<std::pair<const VariableLayout*, const ModelClass*>, const VariableLayout*, PairHash>
        m_layouts;
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return static_cast<size_t>(TextHash(s)); }
    };
    std::unordered_map<std::string, ModelClass, NameHash, std::equal_to<>> m_classes;
    // The last classes "Constructor" met are kept by each thread (builders.h) by the address of
    // the item's class name (class names are interned, so one text has one address) and the
    // item's layout: an import constructs items of a few classes by the thousand. The memo of a
    // model is told from another's, and from its own before a class changed, by the generation:
    // a number no other model, nor this one before AddClass, had.
    std::uint64_t m_generation;
    // Taken while builders run: their items may reach LayoutFor at once.
    std::mutex m_layoutLock;
    std::vector<std::string> m_classOrder;
    std::unique_ptr<Tolvan2ExternalDataMap> m_dataMap;
};
