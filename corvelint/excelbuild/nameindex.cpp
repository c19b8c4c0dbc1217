// NameIndex: a flat hash index of names held elsewhere, to their first positions.
#include "corvelint/excelbuild/nameindex.h"

#include "platform/framework/texthash.h"

std::uint64_t NameIndex::Hash(std::string_view name) {
    return TextHash(name);
}

void NameIndex::Clear() {
    names_.clear();
    slots_.clear();
    distinct_ = 0;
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

void NameIndex::Grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot());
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
