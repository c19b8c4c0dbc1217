// CTItem: one item of a case (a stream, an exchanger, a mixer...): a name, a class name and
// named variables (CTValue), in the order they were added. Items are reference-counted; the
// case keeps its own reference. `Navigable::FollowPath` finds a variable by name (or a sub-value
// below it with "Variable.Sub"), or answers null when the item has no such variable.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/framework/createable.h"
#include "platform/framework/ctvalue.h"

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
    long GetVariableCount() const { return static_cast<long>(m_variables.size()); }
    CTValue* GetVariableByIndex(long index) const;
    const char* GetVariableName(long index) const;

protected:
    Navigable() = default;
    ~Navigable();
    Navigable(const Navigable&) = delete;
    Navigable& operator=(const Navigable&) = delete;

private:
    // An item has as many variables as its class gives it (tens): below kIndexFrom they are found
    // by a short walk, which costs less than a hash table per item; a larger item gets an index.
    static constexpr size_t kIndexFrom = 48;
    long Find(const char* name) const;

    std::vector<std::pair<std::string, CTValue*>> m_variables;
    std::unordered_map<std::string, size_t> m_index;  // only from kIndexFrom variables on
};

class CTItem : public Createable, public NamedObject, public Navigable {
public:
    CTItem(const char* name = nullptr, const char* className = nullptr);
    ~CTItem() override;

    const char* _get_szClassName() const { return m_className.c_str(); }
    void _set_szClassName(const char* className) { m_className = className ? className : ""; }

    static long LiveCount();

private:
    std::string m_className;
};
