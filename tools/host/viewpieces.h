// The pieces of the case view that repeat: a value's JSON, and the texts of a class's variables
// prepared once for all of its items.
//
// A value is {"name"?, "value"?, "units"?, "subvalues"?} with keys only where present (see
// casejson.h). The names and units of values are interned texts (platform/framework/interned.h),
// so their quoted forms are kept by address. An item's variables that its class laid out
// (variablelayout.h) and that hold nothing but the class's units are written from text prepared
// for the layout, key and value at once; the reader of the view compares the text it reads with
// the same prepared text. Both belong to the thread of the JsonOut they write into.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tools/host/jsonout.h"

class CTValue;
class VariableLayout;

// Writes values into one JsonOut.
class ValueWriter {
  public:
    explicit ValueWriter(JsonOut& out) : m_out(out) {}
    void Write(const CTValue& v);

  private:
    // The quoted form of an interned text, kept by its address.
    std::string_view Quoted(const std::string& interned);

    JsonOut& m_out;
    struct Kept {
        const std::string* text = nullptr;
        std::string quoted;
    };
    std::array<Kept, 64> m_kept;
};

// The members of a layout's variables as an item's "variables" object holds them, written with
// `indent` (see JsonOut) at the depth of that object's members.
class LayoutTexts {
  public:
    // The depth of a variable's key in the view: the document, "items", the item, "variables".
    static constexpr size_t kVariableDepth = 4;

    LayoutTexts(const VariableLayout& layout, int indent);

    // The key of a slot's variable with the colon ("\"Duty\":").
    std::string_view Key(size_t slot) const { return Span(3 * slot, 3 * slot + 1); }
    // The key alone, as a JSON text ("\"Duty\"").
    std::string_view QuotedName(size_t slot) const {
        const std::string_view key = Key(slot);
        return key.substr(0, key.size() - m_colon);
    }
    // The key and the empty value of the slot ("\"Duty\":{\"units\":\"kW\"}").
    std::string_view Empty(size_t slot) const { return Span(3 * slot, 3 * slot + 2); }
    // The empty value alone ("{\"units\":\"kW\"}").
    std::string_view EmptyValue(size_t slot) const { return Span(3 * slot + 1, 3 * slot + 2); }
    // The slot's units as a JSON text ("\"kW\"").
    std::string_view Units(size_t slot) const { return Span(3 * slot + 2, 3 * slot + 3); }

    // The empty members of the slots from `slot` on, one after the other as a compact view holds
    // them, each but the first slot's after a comma; MemberEnd(k) is where slot k's ends in it
    // (counted from the text of `slot`'s).
    std::string_view EmptyMembersFrom(size_t slot) const {
        return std::string_view(m_members).substr(MemberStart(slot));
    }
    size_t MemberEnd(size_t slot, size_t from) const { return m_memberEnds[slot] - MemberStart(from); }

    // True when `v` would be written as the slot's empty value: no scalar, no name, no
    // sub-values and the slot's units.
    static bool IsEmpty(const CTValue& v, const VariableLayout& layout, size_t slot);

  private:
    std::string_view Span(size_t from, size_t to) const {
        return std::string_view(m_text).substr(m_bounds[from], m_bounds[to] - m_bounds[from]);
    }
    // Each slot's key, its empty value and its units, one after the other: m_bounds[3k] is where
    // slot k's key starts, m_bounds[3k+1] its value, m_bounds[3k+2] its units.
    std::string m_text;
    std::vector<size_t> m_bounds;
    size_t m_colon;  // the length of what follows a key: ":" or ": "
    size_t MemberStart(size_t slot) const { return slot == 0 ? 0 : m_memberEnds[slot - 1]; }
    std::string m_members;
    std::vector<size_t> m_memberEnds;
};
