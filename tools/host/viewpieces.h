// The pieces of the case view that repeat: a value's JSON, and the texts of a class's variables
// prepared once for all of its items.
//
// A value is {"name"?, "value"?, "units"?, "subvalues"?} with keys only where present (see
// casejson.h). Its keys, separators and closing brackets are constants in the compact layout and
// runs prepared once for each depth in the indented one; the units of values are interned texts
// (platform/framework/interned.h), so their quoted forms are kept by address. An item's
// variables that its class laid out (variablelayout.h) and that nobody asked for (the layout's
// shared empty value) are written from text prepared for the layout, key and value at once; the
// reader of the view compares the text it reads with the same prepared text. Both belong to the
// thread of the JsonOut they write into.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/framework/ctvalue.h"
#include "platform/framework/variablelayout.h"
#include "tools/host/jsonout.h"

// Writes values into one JsonOut.
class ValueWriter {
  public:
    explicit ValueWriter(JsonOut& out) : m_out(out) {}
    ~ValueWriter();
    // Writes `v` as the value of a member whose key stands at `depth` (JsonOut::Depth when its
    // key was written).
    void Write(const CTValue& v, size_t depth) {
        char* w = m_out.Room(0);
        m_out.Wrote(m_out.Compact() ? Put<true>(w, v, depth) : Put<false>(w, v, depth));
    }
    // The same for a raw writer that keeps its place `w` in the JsonOut's buffer in a local and
    // knows the layout (kCompact is JsonOut::Compact()), after the run `before` (PutRun; empty
    // for none: the key of the value, say): answers the end of the value, which may be in a
    // buffer made anew (the text before it gone out or moved).
    template <bool kCompact>
    [[gnu::always_inline]] char* Put(char* w, const CTValue& v, size_t depth, std::string_view before = {}) {
        // Most values hold no sub-values: they are written here, without a call.
        if (v.GetSubvalueCount() != 0) return PutTree<kCompact>(w, v, depth, before);
        const Level* level = LevelOf<kCompact>(depth);
        size_t after;
        w = PutScalars<kCompact>(w, level, v, before, after);
        return PutEnd<kCompact>(w, level, after);
    }
    // Room for `n` bytes at `w`, the place of a raw writer: `w` itself, or where the buffer
    // continues once the text before `w` has gone out (or the buffer has grown).
    [[gnu::always_inline]] char* Room(char* w, size_t n) {
        if (static_cast<size_t>(m_out.End() - w) >= n) return w;
        m_out.Wrote(w);
        return m_out.Room(n);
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
    // The keys of a compact value with their colons, each in a padded block.
    static constexpr char kCompactKeys[4][16] = {"\"name\":", "\"value\":", "\"units\":", "\"subvalues\":["};
    static constexpr size_t kCompactKeySizes[4] = {7, 8, 8, 13};
    // The start of a compact value that holds sub-values alone (a list of inlets, a table).
    static constexpr char kCompactList[16] = "{\"subvalues\":[";
    static constexpr size_t kCompactListSize = 14;

    // A member's key at `w` (after a comma when `after` is 1): the compact layout writes it from
    // the constants, the indented one from the runs of the value's depth.
    template <bool kCompact, Level::Member kMember>
    [[gnu::always_inline]] static char* PutKey(char* w, const Level* level, size_t after) {
        if constexpr (kCompact) {
            *w = ',';
            w += after;
            std::memcpy(w, kCompactKeys[kMember], 16);
            return w + kCompactKeySizes[kMember];
        } else {
            return PutRun(w, level->keys[2 * kMember + after]);
        }
    }
    // The run `before`, the opening bracket and the name, scalar and units of `v` at `w` (made
    // room for), with room after them for the rest of the level's runs; `after` becomes 1 when a
    // member was written. Answers the end.
    template <bool kCompact>
    [[gnu::always_inline]] char* PutScalars(char* w, const Level* level, const CTValue& v,
                                            std::string_view before, size_t& after) {
        const bool named = v.HasName();
        const std::string& name = v.GetNameText();
        const CTValue::Kind kind = v.GetKind();
        const std::string_view text = v.GetText();  // empty but for a text
        const std::string& units = v.GetUnitsText();
        size_t room = RoomOf<kCompact>(level) + before.size() + kRunPad + JsonStringRoom(text.size());
        if (named) room += JsonStringRoom(name.size());
        if (!units.empty()) room += JsonStringRoom(units.size()) + kRunPad;
        w = Room(w, room);
        if (!before.empty()) w = PutRun(w, before);
        *w++ = '{';
        after = 0;
        if (named) {
            w = PutKey<kCompact, Level::kName>(w, level, 0);
            w = WriteJsonString(w, name);
            after = 1;
        }
        if (kind == CTValue::Kind::Number) {
            w = PutKey<kCompact, Level::kValue>(w, level, after);
            w = m_out.PutNumber(w, v.GetAsDouble());
            after = 1;
        } else if (kind == CTValue::Kind::Text) {
            w = PutKey<kCompact, Level::kValue>(w, level, after);
            w = WriteJsonString(w, text);
            after = 1;
        } else if (kind == CTValue::Kind::Integer) {
            w = PutKey<kCompact, Level::kValue>(w, level, after);
            w = JsonOut::PutInteger(w, v.GetAsLong());
            after = 1;
        }
        if (!units.empty()) {
            w = PutKey<kCompact, Level::kUnits>(w, level, after);
            w = PutRun(w, Quoted(units));
            after = 1;
        }
        return w;
    }
    // The closing bracket of a value at `w`; answers the end.
    template <bool kCompact>
    [[gnu::always_inline]] static char* PutEnd(char* w, const Level* level, size_t after) {
        if (kCompact || !after) {
            *w = '}';
            return w + 1;
        }
        return PutRun(w, level->closeValue);
    }
    // A value with sub-values, after `before`.
    template <bool kCompact>
    char* PutTree(char* w, const CTValue& v, size_t depth, std::string_view before);

    // The runs of a value at `depth`; the compact layout needs none (its keys are constants, its
    // separators single characters).
    template <bool kCompact>
    [[gnu::always_inline]] const Level* LevelOf(size_t depth) {
        if constexpr (kCompact) return nullptr;
        if (depth < m_levels.size() && m_levels[depth]) return m_levels[depth].get();
        return MakeLevel(depth);
    }
    const Level* MakeLevel(size_t depth);
    // The room a value's runs and number take (its texts apart).
    static constexpr size_t kCompactRoom = 1 + 4 * (1 + sizeof kCompactKeys[0]) + JsonOut::kNumberRoom + 2;
    template <bool kCompact>
    [[gnu::always_inline]] static size_t RoomOf(const Level* level) {
        if constexpr (kCompact) return kCompactRoom;
        return level->room;
    }
    // The quoted form of an interned text (the units of values), kept by its address, padded.
    [[gnu::always_inline]] std::string_view Quoted(const std::string& interned) {
        // Interned texts live as long as the process, so an address once seen stays that text's.
        const Kept& kept = m_kept[(reinterpret_cast<std::uintptr_t>(&interned) >> 4) % m_kept.size()];
        if (kept.text == &interned) return std::string_view(kept.quoted.data(), kept.size);
        return Keep(interned);
    }
    std::string_view Keep(const std::string& interned);

    JsonOut& m_out;
    std::vector<std::unique_ptr<Level>> m_levels;  // by depth, for the indented layout
    struct Kept {
        const std::string* text = nullptr;
        std::string quoted;  // then kRunPad bytes of padding
        size_t size = 0;
    };
    std::array<Kept, 64> m_kept;
};

extern template char* ValueWriter::PutTree<true>(char* w, const CTValue& v, size_t depth,
                                                 std::string_view before);
extern template char* ValueWriter::PutTree<false>(char* w, const CTValue& v, size_t depth,
                                                  std::string_view before);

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
    // The slot's units as a JSON text ("\"kW\"").
    std::string_view Units(size_t slot) const {
        return std::string_view(m_units).substr(m_unitsAt[slot], m_unitsAt[slot + 1] - m_unitsAt[slot]);
    }

    // For a writer, each slot's runs (PutRun): what goes before the slot's variable in the
    // "variables" object (a comma but for slot 0, and the line break), then its key, then its
    // empty value.
    struct SlotRuns {
        const CTValue* empty;     // the layout's shared empty value of the slot
        const char* run;          // in the padded text
        std::uint32_t keySize;    // of the run up to the value
        std::uint32_t emptySize;  // of the whole run
        std::string_view KeyRun() const { return std::string_view(run, keySize); }
        std::string_view EmptyRun() const { return std::string_view(run, emptySize); }
        // True when `v` is the layout's shared empty value. (A value of an item's own that holds
        // as little is written in full, to the same text.)
        bool IsEmpty(const CTValue& v) const { return &v == empty; }
    };
    const SlotRuns* Runs() const { return m_runs.data(); }

    // The empty members of the slots from `slot` on, one after the other as a compact view holds
    // them, each but the first slot's after a comma; MemberEnd(k) is where slot k's ends in it
    // (counted from the text of `slot`'s).
    std::string_view EmptyMembersFrom(size_t slot) const { return Span(m_start[slot], m_textSize); }
    size_t MemberEnd(size_t slot, size_t from) const { return m_end[slot] - m_start[from]; }

  private:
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
    std::vector<SlotRuns> m_runs;
};
