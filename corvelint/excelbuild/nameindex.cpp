// NameIndex: a flat hash index of names held elsewhere, to their first positions.
#include "corvelint/excelbuild/nameindex.h"

#include "platform/framework/texthash.h"
#include "platform/win32/freshmemory.h"

std::uint64_t NameIndex::Hash(std::string_view name) {
    return TextHash(name);
}

void NameIndex::Clear() {
    names_.clear();
    slots_.clear();
    distinct_ = 0;
    pending_.clear();
    firstTaken_ = {npos, npos};
}

void NameIndex::ReleaseBeside() {
    ::ReleaseBeside(names_);
    ::ReleaseBeside(slots_);
    Clear();
}

void NameIndex::Settle() {
    if (pending_.empty()) return;
    // Room for all of them first, then every home slot read before any is used: the reads do not
    // depend on each other, so the processor has them all on their way at once.
    while ((distinct_ + pending_.size()) * 2 > slots_.size()) Grow();
    const std::size_t mask = slots_.size() - 1;
    std::uint32_t seen = 0;
    for (const Pending& p : pending_)
        seen |= slots_[static_cast<std::uint32_t>(p.hash >> 32) & mask].position;
    touched_ = seen;  // kept, so that the reads are made
    for (const Pending& p : pending_) {
        const std::size_t position = names_.size();
        const std::size_t first = Insert(p.name, p.hash);
        if (first != position && firstTaken_.first == npos) firstTaken_ = {position, first};
    }
    pending_.clear();
}

std::size_t NameIndex::Probe(std::string_view name, std::uint64_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    // A slot's home is its tag's low bits, so that growing needs no name and no hash again.
    for (std::size_t at = tag & mask;; at = (at + 1) & mask) {
        const Slot& slot = slots_[at];
        if (slot.position == 0 || (slot.tag == tag && names_[slot.position - 1] == name)) return at;
    }
}

void NameIndex::Reserve(std::size_t names) {
    names_.reserve(names);
    PrepareRoom(names_);
    std::size_t size = slots_.empty() ? 1024 : slots_.size();
    while (names * 2 > size) size *= 2;
    if (size > slots_.size()) Grow(size);
}

void NameIndex::Grow(std::size_t size) {
    std::vector<Slot> old;
    old.swap(slots_);
    const std::size_t slots = size ? size : old.empty() ? 1024 : old.size() * 2;
    slots_.reserve(slots);
    PrepareRoom(slots_);
    slots_.assign(slots, Slot());
    const std::size_t mask = slots_.size() - 1;
    // The names in the table are distinct: each goes to the first free slot from its home.
    for (const Slot& slot : old) {
        if (slot.position == 0) continue;
        std::size_t at = slot.tag & mask;
        while (slots_[at].position != 0) at = (at + 1) & mask;
        slots_[at] = slot;
    }
}

std::size_t NameIndex::Add(std::string_view name, std::uint64_t hash) {
    Settle();
    return Insert(name, hash);
}

std::size_t NameIndex::Insert(std::string_view name, std::uint64_t hash) {
    // At most half full: most lookups of the import are misses (a name checked before it is
    // taken), which linear probing answers in about two probes at that load.
    if ((distinct_ + 1) * 2 > slots_.size()) Grow();
    Slot& slot = slots_[Probe(name, hash)];
    names_.push_back(name);
    if (slot.position != 0) return slot.position - 1;
    slot = {static_cast<std::uint32_t>(hash >> 32), static_cast<std::uint32_t>(names_.size())};
    ++distinct_;
    return names_.size() - 1;
}

std::size_t NameIndex::Find(std::string_view name) const {
    if (slots_.empty()) return npos;
    const Slot& slot = slots_[Probe(name, Hash(name))];
    return slot.position == 0 ? npos : slot.position - 1;
}
