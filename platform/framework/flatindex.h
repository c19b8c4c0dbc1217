// FlatIndex: a hash index from texts to positions in a table that its owner keeps.
//
// The framework's keyed tables are looked up millions of times in an import; a node-based hash map
// costs an allocation per key and a chain of pointers per lookup. This index keeps one 64-bit slot
// per position in one open-addressed array (part of the key's hash and the position), so a lookup
// reads one slot and then the owner's key at that position, and compares texts only when the
// hashes agree. The owner passes a function that gives the key stored at a position; keys are
// never removed one by one (Clear empties the index).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/framework/texthash.h"

class FlatIndex {
  public:
    // The position stored for `key`, or -1. `keyAt(position)` answers the owner's key there.
    template <class KeyAt>
    long Find(std::string_view key, const KeyAt& keyAt) const {
        if (m_slots.empty()) return -1;
        const std::uint64_t hash = Hash(key);
        const std::uint32_t tag = static_cast<std::uint32_t>(hash >> 32);
        for (size_t i = tag & m_mask;; i = (i + 1) & m_mask) {
            const std::uint64_t slot = m_slots[i];
            if (slot == 0) return -1;
            const std::uint32_t position = static_cast<std::uint32_t>(slot) - 1;
            if (static_cast<std::uint32_t>(slot >> 32) == tag && keyAt(position) == key) return position;
        }
    }

    // Stores `position` for `key` unless the key is already stored (the first one stays); true
    // when stored.
    template <class KeyAt>
    bool Insert(std::string_view key, std::uint32_t position, const KeyAt& keyAt) {
        return FindOrInsert(key, keyAt, [position] { return position; }) < 0;
    }

    // The position stored for `key`, or, when none is, -1 after storing the position that
    // `make()` answers: one probe for a lookup that adds what it misses. `make` runs before the
    // index changes, so that when it throws the index stays as it was.
    template <class KeyAt, class Make>
    long FindOrInsert(std::string_view key, const KeyAt& keyAt, const Make& make) {
        return FindOrInsert(key, Hash(key), keyAt, make);
    }
    // The same with the key's hash (`Hash`), for an owner that reads the slots of several keys
    // first (`Reserve`, then `ReadHome` for each, then this for each).
    template <class KeyAt, class Make>
    long FindOrInsert(std::string_view key, std::uint64_t hash, const KeyAt& keyAt, const Make& make) {
        if ((m_used + 1) * 2 > m_slots.size()) Grow();
        const std::uint32_t tag = static_cast<std::uint32_t>(hash >> 32);
        for (size_t i = tag & m_mask;; i = (i + 1) & m_mask) {
            const std::uint64_t slot = m_slots[i];
            if (slot == 0) {
                const std::uint32_t position = make();
                m_slots[i] = (std::uint64_t{tag} << 32) | (std::uint64_t{position} + 1);
                ++m_used;
                return -1;
            }
            const std::uint32_t position = static_cast<std::uint32_t>(slot) - 1;
            if (static_cast<std::uint32_t>(slot >> 32) == tag && keyAt(position) == key) return position;
        }
    }

    // Room for `more` keys beyond those stored, so that the slots read next stay where they are.
    void Reserve(size_t more) {
        while ((m_used + more) * 2 > m_slots.size()) Grow();
    }
    // Reads the home slot of a key's hash: the slots of a batch of keys, read one after the other
    // before any is used, are on their way from memory at once. Answers the slot's tag bits, which
    // the caller keeps so that the read is made.
    std::uint32_t ReadHome(std::uint64_t hash) const {
        return m_slots.empty() ? 0
                               : static_cast<std::uint32_t>(
                                     m_slots[static_cast<std::uint32_t>(hash >> 32) & m_mask] >> 32);
    }
    static std::uint64_t Hash(std::string_view key) { return TextHash(key); }

    void Clear() {
        m_slots.clear();
        m_mask = 0;
        m_used = 0;
    }

  private:
    // Doubles the array and places every slot anew. A slot's home is its tag's low bits, so the
    // keys are not needed to do so.
    // The new array is made before the old one goes, so that running out of memory here leaves
    // the index as it was.
    void Grow() {
        std::vector<std::uint64_t> grown(m_slots.empty() ? 16 : m_slots.size() * 2, 0);
        m_slots.swap(grown);
        m_mask = m_slots.size() - 1;
        for (std::uint64_t slot : grown) {
            if (slot == 0) continue;
            for (size_t i = Home(slot);; i = (i + 1) & m_mask)
                if (m_slots[i] == 0) {
                    m_slots[i] = slot;
                    break;
                }
        }
    }
    size_t Home(std::uint64_t slot) const { return static_cast<size_t>(slot >> 32) & m_mask; }

    std::vector<std::uint64_t> m_slots;
    size_t m_mask = 0;
    size_t m_used = 0;
};
