// VariableLayout: the names and units of the variables that a model class gives its items, kept
// once and shared by every item of the class.
//
// An item refers to its layout and holds one value pointer per variable; a variable that nobody
// has asked for yet holds no value of its own but reads as the layout's shared empty default
// (no scalar, the class's units). A layout is built from another one by appending the variables
// that it lacks, so an item whose class changes keeps its first variables in place. Layouts are
// made by the model's "Constructor", are never changed once made (but for a hint of how many values
// their items hold) and live as long as the process
// (one per distinct class and starting layout). They belong to the caller's thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class CTValue;

class VariableLayout {
  public:
    // A slot's interned name and units.
    using Slot = std::pair<const std::string*, const std::string*>;

    // The layout of `base`'s slots followed by `added` (whose names `base` must not have), or
    // `base` when `added` is empty; null `base` stands for the empty layout. Equal requests answer
    // the same layout.
    static const VariableLayout* Extend(const VariableLayout* base, const std::vector<Slot>& added);

    size_t Size() const { return m_slots.size(); }
    const std::string& Name(size_t slot) const { return *m_slots[slot].first; }
    const std::string& Units(size_t slot) const { return *m_slots[slot].second; }
    // The slot of `name`, or -1.
    long Find(std::string_view name) const;
    // True when this layout is `other` or was built from it.
    bool Extends(const VariableLayout* other) const;

    // The shared empty value of a slot (never to be written).
    const CTValue& Default(size_t slot) const { return *m_defaults[slot]; }
    // A new value of a slot for one item: empty, with the slot's units.
    CTValue* NewValue(size_t slot) const;

    // How many values an item of the layout came to hold, at most, as far as seen: the room an
    // item makes for its values at first, so that the items of a class seldom grow theirs.
    // Builder threads (builders.h) may note it at once: it is a hint, any recent count will do.
    std::uint32_t HeldHint() const { return m_heldHint.load(std::memory_order_relaxed); }
    void NoteHeld(std::uint32_t count) const {
        if (count > HeldHint()) m_heldHint.store(count, std::memory_order_relaxed);
    }

    VariableLayout(const VariableLayout&) = delete;
    VariableLayout& operator=(const VariableLayout&) = delete;
    ~VariableLayout();

  private:
    VariableLayout(const VariableLayout* base, const std::vector<Slot>& added);

    const VariableLayout* m_base;
    std::vector<Slot> m_slots;
    std::unordered_map<std::string_view, std::uint32_t> m_index;
    std::vector<CTValue*> m_defaults;
    mutable std::atomic<std::uint32_t> m_heldHint{0};
};
