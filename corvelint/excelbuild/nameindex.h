// NameIndex: names to the positions of the objects that hold them, for tables of the workbook
// import that grow to hundreds of thousands of names.
//
// Names are added at positions 0, 1, 2, ... and the first position of a name stays its answer.
// The index keeps views, not copies: each name must stay unchanged where it lives (in an item)
// for as long as the index is used. The table is flat (8 bytes a slot: part of the hash and the
// position) and probed linearly, so a lookup costs one hash, mostly one probe and one comparison,
// where a node-based map would chase three pointers through memory.
//
// A large index misses the caches on almost every slot. Names added with AddLater wait in a
// short batch, whose slots are then read together, so that the import waits for memory about once
// a batch rather than once a name; the index answers as if every name had been added at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

class NameIndex {
  public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    void Clear();
    // Clear, with the larger tables freed beside the caller (freshmemory.h).
    void ReleaseBeside();
    // Room for `names` names in all, so that neither the list of names nor the table is copied
    // as they grow (room never used in the list costs address space, not memory).
    void Reserve(std::size_t names);
    // Adds `name` at position Size() (after the batch); answers the first position of that name
    // (the new one when the name is new).
    std::size_t Add(std::string_view name) { return Add(name, Hash(name)); }
    // The same with the name's hash, which `Hash` gave.
    std::size_t Add(std::string_view name, std::uint64_t hash);
    static std::uint64_t Hash(std::string_view name);
    // Adds `name` at position Size() (the name must stay where it lives, as with Add), in a batch
    // that Find, Settle or a full batch adds. The first name added so that an earlier position has
    // it is kept for FirstTaken.
    void AddLater(std::string_view name, std::uint64_t hash) {
        pending_.push_back({name, hash});
        if (pending_.size() == kBatch) Settle();
    }
    // Adds the names waiting in the batch.
    void Settle();
    // The position of the first name added with AddLater that an earlier position had, and that
    // earlier position; {npos, npos} while there is none. Settle first.
    std::pair<std::size_t, std::size_t> FirstTaken() const { return firstTaken_; }
    // The first position of `name`, or npos. The batch must have been added (Settle).
    std::size_t Find(std::string_view name) const;
    std::size_t Size() const { return names_.size() + pending_.size(); }
    std::string_view Name(std::size_t position) const { return names_[position]; }

  private:
    struct Slot {
        std::uint32_t tag = 0;       // the hash's upper half
        std::uint32_t position = 0;  // position + 1; 0: an empty slot
    };
    // The slot of `name`, or of the empty slot where it would go.
    std::size_t Probe(std::string_view name, std::uint64_t hash) const;
    std::size_t Insert(std::string_view name, std::uint64_t hash);
    // Doubles the table, or makes it `size` slots (a power of two, more than it has).
    void Grow(std::size_t size = 0);

    struct Pending {
        std::string_view name;
        std::uint64_t hash;
    };
    static constexpr std::size_t kBatch = 32;

    std::vector<std::string_view> names_;
    std::vector<Slot> slots_;
    std::size_t distinct_ = 0;
    std::vector<Pending> pending_;
    std::pair<std::size_t, std::size_t> firstTaken_{npos, npos};
    std::uint32_t touched_ = 0;
};
