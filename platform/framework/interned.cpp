// The process-wide pool of interned texts.
#include "platform/framework/interned.h"

#include <cstdint>
#include <deque>

#include "platform/framework/flatindex.h"

namespace {
// The texts in a deque, whose elements never move, so that their addresses stay the answers;
// a flat index finds a text's position.
struct Pool {
    std::deque<std::string> texts;
    FlatIndex index;
};

Pool& ThePool() {
    // Never destroyed: values released during the process's exit may still refer to it.
    static Pool* pool = new Pool;
    return *pool;
}
}  // namespace

const std::string* InternText(std::string_view text) {
    Pool& pool = ThePool();
    const auto keyAt = [&pool](std::uint32_t position) { return std::string_view(pool.texts[position]); };
    const long found = pool.index.Find(text, keyAt);
    if (found >= 0) return &pool.texts[static_cast<size_t>(found)];
    pool.texts.emplace_back(text);
    try {
        pool.index.Insert(text, static_cast<std::uint32_t>(pool.texts.size() - 1), keyAt);
    } catch (...) {
        pool.texts.pop_back();
        throw;
    }
    return &pool.texts.back();
}

const std::string* EmptyInternedText() {
    static const std::string* empty = InternText("");
    return empty;
}
