// CTItem: a case item's name, class and variables, reference-counted.
#include "platform/framework/ctitem.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/framework/blockpool.h"
#include "platform/framework/livecount.h"

// Holds an item's variables in one block: bits that say which layout slots have a value, those
// values in slot order, then the values of variables added one by one. Find turns a name into a
// variable number and ValueAt the number into a pointer, making a slot's value on first use, so
// some const calls replace the block. The item owns one reference for each pointer in the block,
// dropped here, while the layout is only pointed to. CTItem joins this with a name, a class name
// and pooled storage.
Navigable::~Navigable() {
    if (!m_held) return;
    CTValue** values = m_held->Values();
    for (std::uint32_t i = 0; i < m_held->count; ++i) values[i]->Release();
    FreeHeld(m_held);
}

namespace {
// The blocks of held values come from pools of 32 to 256 bytes, one for each power of two (an
// item of a case holds a handful of values), larger ones from the heap.
constexpr size_t kLargestPooledHeld = 256;
constinit CORVEL_THREAD_LOCAL BlockPool g_heldPools[] = {BlockPool(32), BlockPool(64), BlockPool(128),
                                                         BlockPool(kLargestPooledHeld)};
BlockPool* HeldPool(size_t bytes) {
    if (bytes > kLargestPooledHeld) return nullptr;
    // Up to 32 bytes give index 0, 33 to 64 index 1. For 100 bytes, 99 needs 7 bits, and 7 - 5
    // picks the third pool, of 128 bytes.
    return &g_heldPools[std::bit_width(std::max<size_t>(bytes, 32) - 1) - 5];
}
size_t PooledBytes(size_t bytes) {
    return bytes > kLargestPooledHeld ? bytes : std::bit_ceil(std::max<size_t>(bytes, 32));
}
}  // namespace

Navigable::Held* Navigable::NewHeld(std::uint32_t words, std::uint32_t capacity) {
    const size_t header = sizeof(Held) + words * sizeof(std::uint64_t);
    // A pooled block's room is used whole: its capacity is what fits.
    const size_t bytes = PooledBytes(header + capacity * sizeof(CTValue*));
    BlockPool* pool = HeldPool(bytes);
    Held* held = static_cast<Held*>(pool ? pool->Allocate() : ::operator new(bytes));
    held->count = 0;
    // One word of bits and 4 values need 16 + 8 + 32 = 56 bytes with 8-byte pointers, so the block
    // takes 64 and its capacity becomes 5. FreeHeld rebuilds the size from words and capacity, so
    // changing either would send the block to the wrong pool.
    held->capacity = static_cast<std::uint32_t>((bytes - header) / sizeof(CTValue*));
    held->words = words;
    held->unused = 0;
    std::fill_n(held->Bits(), words, std::uint64_t{0});
    return held;
}

void Navigable::FreeHeld(Held* held) {
    const size_t bytes =
        sizeof(Held) + held->words * sizeof(std::uint64_t) + held->capacity * sizeof(CTValue*);
    if (BlockPool* pool = HeldPool(bytes))
        pool->Free(held);
    else
        ::operator delete(held);
}

void Navigable::Ensure(std::uint32_t words, std::uint32_t count) const {
    if (m_held && m_held->words >= words && m_held->capacity >= count) return;
    const std::uint32_t had = m_held ? m_held->capacity : 0;
    // Doubling keeps repeated additions cheap: a full block of 5 that needs a sixth place asks for
    // 10, and pooling may round that up. The layout's hint counts only for the first block.
    std::uint32_t room = std::max({count, 2 * had, 4u});
    if (m_layout) {
        if (had == 0) room = std::max(room, m_layout->HeldHint());
        m_layout->NoteHeld(count);
    }
    Held* grown = NewHeld(std::max(words, m_held ? m_held->words : 0), room);
    if (m_held) {
        std::copy_n(m_held->Bits(), m_held->words, grown->Bits());
        // The pointers move with their references, so no counts change. More words of bits push
        // the values further along.
        std::copy_n(m_held->Values(), m_held->count, grown->Values());
        grown->count = m_held->count;
        FreeHeld(m_held);
    }
    m_held = grown;
}

long Navigable::Find(std::string_view name) const {
    if (m_layout) {
        long slot = m_layout->Find(name);
        if (slot >= 0) return slot;
    }
    if (!m_own) return -1;
    const size_t first = m_layout ? m_layout->Size() : 0;
    if (m_own->index) {
        auto it = m_own->index->find(name);
        return it == m_own->index->end() ? -1 : static_cast<long>(first + it->second);
    }
    for (size_t i = 0; i < m_own->names.size(); ++i)
        if (*m_own->names[i] == name) return static_cast<long>(first + i);
    return -1;
}

// A slot of the layout gets its own value when it is first asked for.
CTValue* Navigable::ValueAt(size_t index) const {
    const size_t slots = m_layout ? m_layout->Size() : 0;
    if (index >= slots) {
        const std::uint32_t own = static_cast<std::uint32_t>(m_own->names.size());
        // The added variables lie at the end of the block, however many slots are filled: with 10
        // slots, 3 of them held, and 2 added variables, index 11 reads place 5 - 2 + 1 = 4.
        return m_held->Values()[m_held->count - own + (index - slots)];
    }
    if (m_held && Holds(index)) return m_held->Values()[Rank(index)];
    CTValue* value = m_layout->NewValue(index);
    value->AddRef();
    try {
        Ensure(WordsFor(m_layout), (m_held ? m_held->count : 0) + 1);
    } catch (...) {
        value->Release();
        throw;
    }
    CTValue** values = m_held->Values();
    // With slots 2 and 7 held, a new value for slot 5 gets rank 1; slot 7's value and the added
    // variables move up one place.
    const size_t at = Rank(index);
    // Slots are mostly asked for in order: then nothing moves.
    if (at != m_held->count)
        std::copy_backward(values + at, values + m_held->count, values + m_held->count + 1);
    values[at] = value;
    ++m_held->count;
    m_held->Bits()[index / 64] |= std::uint64_t{1} << (index % 64);
    return values[at];
}

CTValue* Navigable::GetVariable(const char* name) const {
    if (!name) return nullptr;
    long at = Find(name);
    return at < 0 ? nullptr : ValueAt(static_cast<size_t>(at));
}

CTValue* Navigable::FollowPath(const char* path, int, int) const {
    if (!path || !*path) return nullptr;
    // The whole path is tried first, so a variable whose own name contains a dot wins over a
    // sub-value. Otherwise "A.B.C" looks up A, then B below it, then C, and stops at the first
    // null answer.
    if (CTValue* whole = GetVariable(path)) return whole;
    const char* dot = std::strchr(path, '.');
    if (!dot) return nullptr;
    CTValue* v = GetVariable(std::string(path, dot).c_str());
    while (v && dot) {
        const char* start = dot + 1;
        dot = std::strchr(start, '.');
        std::string part = dot ? std::string(start, dot) : std::string(start);
        v = v->GetSubvalueByName(part.c_str());
    }
    return v;
}

bool Navigable::AddVariable(const char* name, CTValue* value) {
    if (!name || !value || Find(name) >= 0) return false;
    const std::string* interned = InternText(name);
    // What may run out of memory comes first (room for the value, the name, the index), so
    // that a failed Add leaves the item as it was and takes no reference.
    Ensure(WordsFor(m_layout), (m_held ? m_held->count : 0) + 1);
    if (!m_own) m_own = std::make_unique<Own>();
    m_own->names.push_back(interned);
    try {
        const size_t n = m_own->names.size();
        // The sixteenth name builds the index for all names so far; later ones add only
        // themselves.
        if (n == kIndexFrom) {
            auto index = std::make_unique<std::unordered_map<std::string_view, std::uint32_t>>();
            for (size_t i = 0; i < n; ++i) index->emplace(*m_own->names[i], static_cast<std::uint32_t>(i));
            m_own->index = std::move(index);
        } else if (n > kIndexFrom) {
            m_own->index->emplace(*interned, static_cast<std::uint32_t>(n - 1));
        }
    } catch (...) {
        m_own->names.pop_back();
        throw;
    }
    m_held->Values()[m_held->count++] = value;
    value->AddRef();
    return true;
}

bool Navigable::AdoptLayout(const VariableLayout* layout) {
    // Added variables are numbered after the slots, so a larger layout would shift their numbers;
    // hence only an item without any may change.
    if (!layout || (m_own && !m_own->names.empty()) || !layout->Extends(m_layout)) return false;
    // The slots of the layout it extends keep their places; only the bits may need more words.
    if (m_held) Ensure(WordsFor(layout), m_held->count);
    // Set only once the block has enough words, as Holds and Rank read the bits of any slot below
    // the layout's size.
    m_layout = layout;
    return true;
}

bool Navigable::TakeVariables(const VariableLayout* layout, const std::vector<CTValue*>& values) {
    // An item with added variables always has a block, so the test of m_held covers them too.
    if (!layout || m_layout || m_held || values.size() != layout->Size()) return false;
    std::uint32_t count = 0;
    for (CTValue* v : values) count += v ? 1 : 0;
    Held* held = NewHeld(WordsFor(layout), count);  // may throw: nothing has changed yet
    for (size_t slot = 0; slot < values.size(); ++slot) {
        if (!values[slot]) continue;
        values[slot]->AddRef();
        held->Values()[held->count++] = values[slot];
        held->Bits()[slot / 64] |= std::uint64_t{1} << (slot % 64);
    }
    m_layout = layout;
    m_held = held;
    return true;
}

CTValue* Navigable::VariableByIndex(long index) const {
    if (index < 0 || index >= GetVariableCount()) return nullptr;
    return ValueAt(static_cast<size_t>(index));
}

// No reference is taken, so the pointers last only as long as the item keeps its values and the
// layout its defaults.
void Navigable::GetVariables(std::vector<const CTValue*>& out) const {
    out.resize(static_cast<size_t>(GetVariableCount()));
    const CTValue** o = out.data();
    const size_t slots = m_layout ? m_layout->Size() : 0;
    const CTValue* const* held = m_held ? m_held->Values() : nullptr;
    size_t next = 0;  // the held values are the slots' in slot order, then the own variables
    // A word of slot bits at a time.
    for (size_t w = 0; w * 64 < slots; ++w) {
        std::uint64_t bits = m_held ? m_held->Bits()[w] : 0;
        const size_t end = std::min(slots, (w + 1) * 64);
        for (size_t slot = w * 64; slot < end; ++slot, bits >>= 1)
            *o++ = bits & 1 ? held[next++] : &m_layout->Default(slot);
    }
    const size_t own = m_own ? m_own->names.size() : 0;
    for (size_t i = 0; i < own; ++i) *o++ = held[next++];
}

const char* Navigable::GetVariableName(long index) const {
    if (index < 0 || index >= GetVariableCount()) return nullptr;
    size_t at = static_cast<size_t>(index);
    size_t first = m_layout ? m_layout->Size() : 0;
    return at < first ? m_layout->Name(at).c_str() : m_own->names[at - first]->c_str();
}

CTItem::CTItem(const char* name, const char* className) {
    LiveObjects<CTItem>::Made();
    _set_szName(name);
    _set_szClassName(className);
}
// The base classes free the name and release the variables after this body, so the live count
// drops before they go.
CTItem::~CTItem() {
    LiveObjects<CTItem>::Gone();
}
long CTItem::LiveCount() {
    return LiveObjects<CTItem>::Now();
}

void* CTItem::operator new(size_t size) {
    return PooledObjects<CTItem>::Allocate(size);
}

void CTItem::operator delete(void* p, size_t size) {
    PooledObjects<CTItem>::Free(p, size);
}
