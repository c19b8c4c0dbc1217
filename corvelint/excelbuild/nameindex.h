// NameIndex: names to the positions of the objects that hold them, for tables of the workbook
// import that grow to hundreds of thousands of names.
//
// Names are added at positions 0, 1, 2, ... and the first position of a name stays its answer.
// The index keeps views, not copies: each name must stay unchanged where it lives (in an item)
// for as long as the index is used. The table is flat (8 bytes a slot: part of the hash and the
// position) and probed linearly, so a lookup costs one hash, mostly one probe and one comparison,
// where a node-based map would chase three pointers through memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class NameIndex {
  public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    void Clear();
    // Adds `name` at position Size(); answers the first position of that name (the new one when
    // the name is new).
    std::size_t Add(std::string_view name) { return Add(name, Hash(name)); }
    // The same with the name's hash, which `Hash` gave: a caller that knows the name early hashes
    // it, has `Prefetch` bring its slot towards the processor and adds it once it has done other
    // work (a large index misses the caches on almost every slot).
    std::size_t Add(std::string_view name, std::uint64_t hash);
    static std::uint64_t Hash(std::string_view name);
    void Prefetch(std::uint64_t hash) const {
        if (!slots_.empty())
            __builtin_prefetch(&slots_[static_cast<std::uint32_t>(hash >> 32) & (slots_.size() - 1)]);
    }
    // The first position of `name`, or npos.
    std::size_t Find(std::string_view name) const;
    std::size_t Size() const { return names_.size(); }
    std::string_view Name(std::size_t position) const { return names_[position]; }

  private:
    struct Slot {
        std::uint32_t tag = 0;       // the hash's upper half
        std::uint32_t position = 0;  // position + 1; 0: an empty slot
    };
    // The slot of `name`, or of the empty slot where it would go.
    std::size_t Probe(std::string_view name, std::uint64_t hash) const;
    void Grow();

    std::vector<std::string_view> names_;
    std::vector<Slot> slots_;
    std::size_t distinct_ = 0;
};
