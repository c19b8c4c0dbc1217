// Pools of equal-sized memory blocks for the framework's most numerous objects (values, items,
// their texts and blocks).
//
// A case of 100,000 streams holds millions of values; taking each from the general heap costs a
// header per block and a call into the allocator per value. Every pool carves its blocks out of
// one region of large chunks and keeps freed blocks on a list for the next block of its size. The
// chunks stay for the life of the process: a case released as a whole costs no walk of the heap,
// and the next import takes its blocks from the lists (the classes' shared values, made once,
// are among the blocks, so the chunks were never all free once a model was loaded). Every thread
// has pools and a region of its own (a builder's, see builders.h, as well as the caller's), so
// that no block is ever handed out twice and nothing is locked; a block freed on another thread
// than its own serves that thread's next block of its size. Under AddressSanitizer the blocks
// come from the general heap one by one, so that the sanitizer still sees every use after free.
#pragma once

#include <algorithm>
#include <cstddef>
#include <new>
#include <type_traits>

#include "platform/framework/builders.h"
#include "platform/framework/pagefaulter.h"
#include "platform/framework/sanitized.h"

// The memory every pool carves its blocks from, in the order they are asked for: an item, its
// values and their texts come one after the other, so that whoever walks an item finds its parts
// near each other instead of in as many regions as there are pools. The chunks grow with the
// region (from 64 KiB to 1 MiB) and stay for the life of the process; a freed block goes to its
// pool's list and serves the next block of that size. Once they are at 1 MiB, the next chunk is
// made one ahead and mapped in beside the import (pagefaulter.h): at most one chunk of memory is
// held before it is needed. A thread's region ends with the thread; its chunks stay.
class BlockRegion {
  public:
    constexpr BlockRegion() = default;
    BlockRegion(const BlockRegion&) = delete;
    BlockRegion& operator=(const BlockRegion&) = delete;

    void* Carve(size_t bytes) {
        if (static_cast<size_t>(m_end - m_next) < bytes) [[unlikely]]
            NewChunk(bytes);
        void* block = m_next;
        m_next += bytes;
        return block;
    }

  private:
    static constexpr size_t kLargestChunk = size_t{1} << 20;

    [[gnu::noinline]] void NewChunk(size_t bytes) {
        m_chunkBytes = m_chunkBytes ? std::min<size_t>(2 * m_chunkBytes, kLargestChunk) : size_t{64} << 10;
        const size_t size = std::max(bytes, m_chunkBytes);
        // The rest of the last chunk stays unused.
        if (m_ahead && size == kLargestChunk) {
            m_next = m_ahead;
            m_ahead = nullptr;
        } else {
            m_next = static_cast<char*>(::operator new(size));
        }
        m_end = m_next + size;
        // Once the chunks are at their largest, the region grows a chunk at a time: the next one
        // is made now and mapped in while this one is carved.
        if (size == kLargestChunk) {
            m_ahead = static_cast<char*>(::operator new(kLargestChunk));
            MapPagesAhead(m_ahead, kLargestChunk);
        }
    }

    char* m_next = nullptr;
    char* m_end = nullptr;
    char* m_ahead = nullptr;  // the next chunk, being mapped in
    size_t m_chunkBytes = 0;
};

inline constinit CORVEL_THREAD_LOCAL BlockRegion g_blockRegion;

class BlockPool {
  public:
    // Blocks are aligned for pointers and doubles, which is all the pooled objects hold.
    constexpr explicit BlockPool(size_t blockSize)
        : m_blockSize((std::max(blockSize, sizeof(void*)) + kAlign - 1) / kAlign * kAlign) {}
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    void* Allocate() {
#ifdef CORVEL_SANITIZED
        return ::operator new(m_blockSize);
#else
        if (m_free) {
            FreeBlock* block = m_free;
            m_free = block->next;
            return block;
        }
        return g_blockRegion.Carve(m_blockSize);
#endif
    }

    void Free(void* p) {
#ifdef CORVEL_SANITIZED
        ::operator delete(p);
#else
        if (!p) return;
        FreeBlock* block = static_cast<FreeBlock*>(p);
        block->next = m_free;
        m_free = block;
#endif
    }

  private:
    static constexpr size_t kAlign = alignof(double) > alignof(void*) ? alignof(double) : alignof(void*);
    struct FreeBlock {
        FreeBlock* next;
    };

    size_t m_blockSize;
    [[maybe_unused]] FreeBlock* m_free = nullptr;  // not used when the blocks come from the heap
};

// Every pool is one of each thread: `constinit CORVEL_THREAD_LOCAL BlockPool name{size};`, made
// before it is used (so that using it costs no check of whether it is made yet) and with nothing to
// destroy, since objects may still be released while the process exits.
static_assert(std::is_trivially_destructible_v<BlockPool> && std::is_trivially_destructible_v<BlockRegion>);

// The pool of one class's objects, for the class's own operator new and delete: an object of the
// class's size comes from the pool, one of another size (a subclass) from the heap. For use in
// the one source file that defines the class's operators.
template <class T>
class PooledObjects {
  public:
    static void* Allocate(size_t size) {
        return size == sizeof(T) ? s_pool.Allocate() : ::operator new(size);
    }
    static void Free(void* p, size_t size) {
        if (size == sizeof(T))
            s_pool.Free(p);
        else
            ::operator delete(p);
    }

  private:
    static constinit inline CORVEL_THREAD_LOCAL BlockPool s_pool{sizeof(T)};
};
