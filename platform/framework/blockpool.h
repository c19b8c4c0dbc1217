// A pool of equal-sized memory blocks for the framework's most numerous objects (values).
//
// A case of 100,000 streams holds millions of values; taking each from the general heap costs a
// header per block and a call into the allocator per value. The pool carves blocks out of large
// chunks, keeps freed blocks on a list for reuse, and gives every chunk back at once when its last
// block is freed (a case released as a whole costs no walk of the heap). It belongs to the
// caller's thread, like every framework object. Under AddressSanitizer the blocks come from the
// general heap one by one, so that the sanitizer still sees every use after free.
#pragma once

#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

#include "platform/framework/sanitized.h"

class BlockPool {
  public:
    // Blocks are aligned for pointers and doubles, which is all the pooled objects hold.
    constexpr explicit BlockPool(size_t blockSize)
        : m_blockSize((std::max(blockSize, sizeof(void*)) + kAlign - 1) / kAlign * kAlign) {}
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;
    ~BlockPool() { ReleaseChunks(); }

    void* Allocate() {
#ifdef CORVEL_SANITIZED
        return ::operator new(m_blockSize);
#else
        ++m_live;
        if (m_free) {
            FreeBlock* block = m_free;
            m_free = block->next;
            return block;
        }
        if (m_next == m_end) [[unlikely]]
            return FromNewChunk();
        void* block = m_next;
        m_next += m_blockSize;
        return block;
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
        if (--m_live == 0) [[unlikely]]
            ReleaseAll();
#endif
    }

  private:
    static constexpr size_t kAlign = alignof(double) > alignof(void*) ? alignof(double) : alignof(void*);
    struct FreeBlock {
        FreeBlock* next;
    };
    // Out of line, so that the common case of Allocate stays a few instructions where it is used.
    [[gnu::noinline]] void* FromNewChunk() {
        NewChunk();
        void* block = m_next;
        m_next += m_blockSize;
        return block;
    }
    // Chunks grow with the pool, so that a small case stays small and a large one makes few.
    void NewChunk() {
        size_t blocks = size_t{64} << std::min<size_t>(m_chunks.size(), 10);
        char* chunk = static_cast<char*>(::operator new(blocks* m_blockSize));
        m_chunks.push_back(chunk);
        m_next = chunk;
        m_end = chunk + blocks * m_blockSize;
    }
    [[gnu::noinline]] void ReleaseAll() {
        ReleaseChunks();
    }
    void ReleaseChunks() {
        for (char* chunk : m_chunks) ::operator delete(chunk);
        m_chunks.clear();
        m_free = nullptr;
        m_next = m_end = nullptr;
    }

    size_t m_blockSize;
    [[maybe_unused]] size_t m_live = 0;  // not counted when the blocks come from the heap
    FreeBlock* m_free = nullptr;
    char* m_next = nullptr;
    char* m_end = nullptr;
    std::vector<char*> m_chunks;
};

// A pool that lives as long as the process: made before the program starts (constinit, so no
// check of whether it is made yet where it is used) and never destroyed, since objects may still
// be released while the process exits.
class LastingPool {
  public:
    constexpr explicit LastingPool(size_t blockSize) : m_pool(blockSize) {}
    ~LastingPool() {}  // the pool stays
    LastingPool(const LastingPool&) = delete;
    LastingPool& operator=(const LastingPool&) = delete;
    BlockPool& operator*() { return m_pool; }
    BlockPool* operator->() { return &m_pool; }

  private:
    union {
        BlockPool m_pool;
    };
};

// The pool of one class's objects, for the class's own operator new and delete: an object of the
// class's size comes from the pool, one of another size (a subclass) from the heap. For use in
// the one source file that defines the class's operators.
template <class T>
class PooledObjects {
  public:
    static void* Allocate(size_t size) {
        return size == sizeof(T) ? s_pool->Allocate() : ::operator new(size);
    }
    static void Free(void* p, size_t size) {
        if (size == sizeof(T))
            s_pool->Free(p);
        else
            ::operator delete(p);
    }

  private:
    static constinit inline LastingPool s_pool{sizeof(T)};
};
