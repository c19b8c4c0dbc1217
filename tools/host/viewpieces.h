// The pieces of the case view that repeat: a value's JSON, and the texts of a class's variables
// prepared once for all of its items.
//
// A value is {"name"?, "value"?, "units"?, "subvalues"?} with keys only where present (see
// casejson.h). Its keys, separators and closing brackets are prepared once for each depth it may
// stand at and copied in as runs; the units of values are interned texts
// (platform/framework/interned.h), so their quoted forms are kept by address. An item's
// variables that its class laid out (variablelayout.h) and that hold nothing but the class's
// units are written from text prepared for the layout, key and value at once; the reader of the
// view compares the text it reads with the same prepared text. Both belong to the thread of the
// JsonOut they write into.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/framework/variablelayout.h"
#include "tools/host/jsonout.h"

class CTValue;

// Writes values into one JsonOut.
class ValueWriter {
  public:
    explicit ValueWriter(JsonOut& out) : m_out(out) {}
    ~ValueWriter();
    // Writes `v` as the value of a member whose key stands at `depth` (JsonOut::Depth when its
    // key was written).
    void Write(const CTValue& v, size_t depth) {
        if (m_out.Compact())
            WriteAs<true>(v, depth);
        else
            WriteAs<false>(v, depth);
    }

  private:
    // The runs of a value at one depth: the key of each member, with what goes before it when it
    // comes first and when it follows another; what goes before its first and its other
    // sub-values; the ends of its sub-values' list and of the value.
    struct Level {
        enum Member { kName, kValue, kUnits, kSubvalues };
        std::string text;                          // the runs, then kRunPad bytes of padding
        std::array<std::string_view, 8> keys;      // [2 * member + (a member came before)]
        std::array<std::string_view, 2> elements;  // [a sub-value came before]
        std::string_view closeList, closeValue;    // of a value with members
        size_t room;                               // for every run but the texts and the number
    };
    // The compact layout writes its keys from constants, the indented one from the runs of the
    // value's depth.
    template <bool kCompact>
    void WriteAs(const CTValue& v, size_t depth);
    template <bool kCompact, Level::Member kMember>
    static char* PutKey(char* w, const Level& level, size_t after);

    const Level& LevelAt(size_t depth) {
        // Without line breaks every depth writes the same runs.
        const size_t at = m_out.Compact() ? 0 : depth;
        if (at < m_levels.size() && m_levels[at]) return *m_levels[at];
        return MakeLevel(at, depth);
    }
    const Level& MakeLevel(size_t at, size_t depth);
    // The quoted form of an interned text (the units of values), kept by its address, padded.
    std::string_view Quoted(const std::string& interned) {
        // Interned texts live as long as the process, so an address once seen stays that text's.
        const Kept& kept = m_kept[(reinterpret_cast<std::uintptr_t>(&interned) >> 4) % m_kept.size()];
        if (kept.text == &interned) return std::string_view(kept.quoted.data(), kept.size);
        return Keep(interned);
    }
    std::string_view Keep(const std::string& interned);

    JsonOut& m_out;
    std::vector<std::unique_ptr<Level>> m_levels;  // by depth (one for all in the compact layout)
    struct Kept {
        const std::string* text = nullptr;
        std::string quoted;  // then kRunPad bytes of padding
        size_t size = 0;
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
    std::string_view Key(size_t slot) const { return Span(m_key[slot], m_value[slot]); }
    // The key alone, as a JSON text ("\"Duty\"").
    std::string_view QuotedName(size_t slot) const {
        const std::string_view key = Key(slot);
        return key.substr(0, key.size() - m_colon);
    }
    // The key and the empty value of the slot ("\"Duty\":{\"units\":\"kW\"}").
    std::string_view Empty(size_t slot) const { return Span(m_key[slot], m_end[slot]); }
    // The empty value alone ("{\"units\":\"kW\"}").
    std::string_view EmptyValue(size_t slot) const { return Span(m_value[slot], m_end[slot]); }
    // The slot's units as a JSON text ("\"kW\"").
    std::string_view Units(size_t slot) const {
        return std::string_view(m_units).substr(m_unitsAt[slot], m_unitsAt[slot + 1] - m_unitsAt[slot]);
    }

    // For a writer, as runs (PutRun): what goes before the slot's variable in the "variables"
    // object (a comma but for slot 0, and the line break), then its key; the same followed by
    // the slot's empty value.
    std::string_view KeyRun(size_t slot) const { return Span(m_start[slot], m_value[slot]); }
    std::string_view EmptyRun(size_t slot) const { return Span(m_start[slot], m_end[slot]); }

    // The empty members of the slots from `slot` on, one after the other as a compact view holds
    // them, each but the first slot's after a comma; MemberEnd(k) is where slot k's ends in it
    // (counted from the text of `slot`'s).
    std::string_view EmptyMembersFrom(size_t slot) const { return Span(m_start[slot], m_textSize); }
    size_t MemberEnd(size_t slot, size_t from) const { return m_end[slot] - m_start[from]; }

    // True when `v` would be written as the slot's empty value: no scalar, no name, no
    // sub-values and the slot's units.
    static bool IsEmpty(const CTValue& v, const VariableLayout& layout, size_t slot) {
        return &v == &layout.Default(slot) || IsEmptyLike(v, layout, slot);
    }

  private:
    // The same for a value of an item's own.
    static bool IsEmptyLike(const CTValue& v, const VariableLayout& layout, size_t slot);

    std::string_view Span(size_t from, size_t to) const {
        return std::string_view(m_text).substr(from, to - from);
    }
    // Each slot's member one after the other: what goes before it from m_start[k], its key
    // from m_key[k], its empty value from m_value[k] to m_end[k]; then kRunPad bytes of padding.
    std::string m_text;
    size_t m_textSize;
    std::vector<size_t> m_start, m_key, m_value, m_end;
    size_t m_colon;  // the length of what follows a key: ":" or ": "
    // Each slot's units as a JSON text, from m_unitsAt[k] to m_unitsAt[k + 1].
    std::string m_units;
    std::vector<size_t> m_unitsAt;
};
