// CTItem: one item of a case (a stream, an exchanger, a mixer...): a name, a class name and
// named variables (CTValue), in the order they were added (those its class gave it first, laid out
// by the class: see variablelayout.h). Items are reference-counted; the
// case keeps its own reference. `Navigable::FollowPath` finds a variable by name (or a sub-value
// below it with "Variable.Sub"), or answers null when the item has no such variable.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/framework/createable.h"
#include "platform/framework/ctvalue.h"
#include "platform/framework/interned.h"
#include "platform/framework/variablelayout.h"

class NamedObject {
  public:
    const char* _get_szName() const { return m_name.c_str(); }
    void _set_szName(const char* name) { m_name = name ? name : ""; }

  protected:
    std::string m_name;
};

class Navigable {
  public:
    // The variable named by `path`, or the sub-value reached through "Variable.Sub.Sub".
    CTValue* FollowPath(const char* path, int create, int options) const;
    CTValue* GetVariable(const char* name) const;

    // Adds a variable (one reference taken on `value`); a second variable of the same name is
    // refused and answers false.
    bool AddVariable(const char* name, CTValue* value);
    long GetVariableCount() const { return static_cast<long>(m_values.size()); }
    CTValue* GetVariableByIndex(long index);
    // Reading only: a variable of the class that nobody has asked for yet answers the class's
    // shared empty value instead of getting one of its own.
    const CTValue* GetVariableByIndex(long index) const;
    const char* GetVariableName(long index) const;

    // The shared layout of the item's first variables (those its class gave it), or null.
    const VariableLayout* GetLayout() const { return m_layout; }
    // Takes `layout`, which must extend the current one, when the item has no variables of its
    // own beyond its layout; answers false and changes nothing otherwise.
    bool AdoptLayout(const VariableLayout* layout);
    // Gives an item without variables `layout` with `values` in its slots, in order (one
    // reference taken on each; a null slot reads as the layout's empty default): a reader that
    // builds many items of the same variables shares one layout among them instead of naming
    // each variable of each item. Answers false and changes nothing when the item has variables
    // or the counts differ.
    bool TakeVariables(const VariableLayout* layout, const std::vector<CTValue*>& values);

  protected:
    Navigable() = default;
    ~Navigable();
    Navigable(const Navigable&) = delete;
    Navigable& operator=(const Navigable&) = delete;

  private:
    // Variables added one by one are few (a case file's item, say): below kIndexFrom they are
    // found by a short walk over interned names; a larger set gets an index.
    static constexpr size_t kIndexFrom = 16;
    long Find(std::string_view name) const;
    CTValue* ValueAt(size_t index) const;

    const VariableLayout* m_layout = nullptr;
    // The layout's slots first (null until the variable is asked for), then the variables added
    // one by one, whose names are in m_ownNames.
    mutable std::vector<CTValue*> m_values;
    std::vector<const std::string*> m_ownNames;
    // From kIndexFrom own names on (most items have none, so it costs them one pointer).
    std::unique_ptr<std::unordered_map<std::string_view, std::uint32_t>> m_ownIndex;
};

class CTItem : public Createable, public NamedObject, public Navigable {
  public:
    CTItem(const char* name = nullptr, const char* className = nullptr);
    ~CTItem() override;

    const char* _get_szClassName() const { return m_className->c_str(); }
    void _set_szClassName(const char* className) {
        m_className = className && *className ? InternText(className) : EmptyInternedText();
    }

    static long LiveCount();

  private:
    const std::string* m_className = EmptyInternedText();
};
