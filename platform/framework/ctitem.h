// CTItem: one item of a case (a stream, an exchanger, a mixer...): a name, a class name and
// named variables (CTValue), in the order they were added (those its class gave it first, laid out
// by the class: see variablelayout.h). Items are reference-counted; the
// case keeps its own reference. `Navigable::FollowPath` finds a variable by name (or a sub-value
// below it with "Variable.Sub"), or answers null when the item has no such variable.
//
// A case holds an item per stream and unit, most of whose class variables stay empty: an item
// keeps values only for the slots of its layout that were asked for (one bit a slot says which),
// in one block with the variables added one by one.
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

// The item's name, in a block of the pools of the thread that named it (pooledtext.h): a case holds
// hundreds of thousands of names, most of them a few bytes.
class NamedObject {
  public:
    const char* _get_szName() const { return m_name ? m_name->bytes : ""; }
    void _set_szName(const char* name) {
        // The new name is taken before the old one goes: `name` may be the old one.
        PooledText* made = name && *name ? PooledText::Make(name) : nullptr;
        PooledText::Free(m_name);
        m_name = made;
    }

  protected:
    NamedObject() = default;
    ~NamedObject() { PooledText::Free(m_name); }
    NamedObject(const NamedObject&) = delete;
    NamedObject& operator=(const NamedObject&) = delete;

  private:
    PooledText* m_name = nullptr;
};

class Navigable {
  public:
    // The variable named by `path`, or the sub-value reached through "Variable.Sub.Sub".
    CTValue* FollowPath(const char* path, int create, int options) const;
    CTValue* GetVariable(const char* name) const;

    // Adds a variable (one reference taken on `value`); a second variable of the same name is
    // refused and answers false.
    bool AddVariable(const char* name, CTValue* value);
    long GetVariableCount() const {
        return static_cast<long>((m_layout ? m_layout->Size() : 0) + (m_own ? m_own->names.size() : 0));
    }
    CTValue* GetVariableByIndex(long index) {
        // A variable of the class that the item holds already (what an import mostly asks for)
        // is found here, inline; the rest, a value made on first use included, in ValueAt.
        if (m_held && m_layout && static_cast<unsigned long>(index) < m_layout->Size() &&
            Holds(static_cast<size_t>(index)))
            return m_held->Values()[Rank(static_cast<size_t>(index))];
        return VariableByIndex(index);
    }
    // Reading only: a variable of the class that nobody has asked for yet answers the class's
    // shared empty value instead of getting one of its own.
    const CTValue* GetVariableByIndex(long index) const {
        if (m_layout && static_cast<unsigned long>(index) < m_layout->Size()) {
            const size_t at = static_cast<size_t>(index);
            return m_held && Holds(at) ? m_held->Values()[Rank(at)] : &m_layout->Default(at);
        }
        return VariableByIndex(index);
    }
    const char* GetVariableName(long index) const;
    // Reading only, for a writer that walks every variable in order: the variables into `out`
    // (cleared first), each as GetVariableByIndex const answers it (a slot that holds nothing as
    // the class's shared empty value), without a search per variable.
    void GetVariables(std::vector<const CTValue*>& out) const;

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
    struct Own {
        std::vector<const std::string*> names;
        std::unique_ptr<std::unordered_map<std::string_view, std::uint32_t>> index;  // from kIndexFrom
    };
    // The block of held values: a header, `words` words of slot bits, then room for `capacity`
    // value pointers: the values of the slots whose bit is set, in slot order, then the
    // variables added one by one.
    struct Held {
        std::uint32_t count;
        std::uint32_t capacity;
        std::uint32_t words;
        std::uint32_t unused;
        std::uint64_t* Bits() { return reinterpret_cast<std::uint64_t*>(this + 1); }
        CTValue** Values() { return reinterpret_cast<CTValue**>(Bits() + words); }
    };
    static_assert(sizeof(Held) % alignof(std::uint64_t) == 0);
    static Held* NewHeld(std::uint32_t words, std::uint32_t capacity);
    static void FreeHeld(Held* held);
    static std::uint32_t WordsFor(const VariableLayout* layout) {
        return layout ? static_cast<std::uint32_t>((layout->Size() + 63) / 64) : 0;
    }
    // Makes the block hold `words` words of slot bits and room for `count` values (a new block
    // when it has not, the old one's bits and values moved into it).
    void Ensure(std::uint32_t words, std::uint32_t count) const;
    // The position among the held values of a slot's value, or of where it goes.
    size_t Rank(size_t slot) const {
        const std::uint64_t* bits = m_held->Bits();
        size_t rank = 0;
        for (size_t w = 0; w < slot / 64; ++w) rank += CountBits(bits[w]);
        return rank + CountBits(bits[slot / 64] & ((std::uint64_t{1} << (slot % 64)) - 1));
    }
    // The set bits of a word, without a call into the compiler's runtime where the target has
    // no instruction for it.
    static size_t CountBits(std::uint64_t w) {
#ifdef __POPCNT__
        return static_cast<size_t>(__builtin_popcountll(w));
#else
        w -= (w >> 1) & 0x5555555555555555ULL;
        w = (w & 0x3333333333333333ULL) + ((w >> 2) & 0x3333333333333333ULL);
        w = (w + (w >> 4)) & 0x0f0f0f0f0f0f0f0fULL;
        return static_cast<size_t>((w * 0x0101010101010101ULL) >> 56);
#endif
    }
    CTValue* VariableByIndex(long index) const;
    bool Holds(size_t slot) const {
        return (m_held->Bits()[slot / 64] >> (slot % 64)) & 1;
    }
    long Find(std::string_view name) const;
    CTValue* ValueAt(size_t index) const;

    const VariableLayout* m_layout = nullptr;
    mutable Held* m_held = nullptr;
    std::unique_ptr<Own> m_own;
};

class CTItem : public Createable, public NamedObject, public Navigable {
  public:
    CTItem(const char* name = nullptr, const char* className = nullptr);
    ~CTItem() override;

    const char* _get_szClassName() const { return m_className->c_str(); }
    void _set_szClassName(const char* className) {
        m_className = className && *className ? InternText(className) : EmptyInternedText();
    }

    // Items come from a block pool (blockpool.h): a case holds one per stream and unit.
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size);

    static long LiveCount();

  private:
    const std::string* m_className = EmptyInternedText();
};
