// PooledText: the pools of 16 to 256 bytes, one for each power of two, of each thread.
#include "platform/framework/pooledtext.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <new>

#include "platform/framework/blockpool.h"

namespace {
constexpr size_t BytesFor(size_t size) {
    return offsetof(PooledText, bytes) + size + 1;  // the length, the bytes and a NUL
}

constinit CORVEL_THREAD_LOCAL BlockPool g_textPools[] = {BlockPool(16), BlockPool(32), BlockPool(64),
                                                         BlockPool(128), BlockPool(256)};

BlockPool* PoolFor(size_t size) {
    const size_t bytes = BytesFor(size);
    if (bytes > 256) return nullptr;
    return &g_textPools[std::bit_width(std::max<size_t>(bytes, 16) - 1) - 4];
}
}  // namespace

PooledText* PooledText::Make(std::string_view text) {
    BlockPool* pool = PoolFor(text.size());
    auto* made = static_cast<PooledText*>(pool ? pool->Allocate() : ::operator new(BytesFor(text.size())));
    made->size = static_cast<std::uint32_t>(text.size());
    if (!text.empty()) std::memcpy(made->bytes, text.data(), text.size());
    made->bytes[text.size()] = '\0';
    return made;
}

void PooledText::Free(PooledText* text) {
    if (!text) return;
    if (BlockPool* pool = PoolFor(text->size))
        pool->Free(text);
    else
        ::operator delete(text);
}
