// The process-wide pool of interned texts.
#include "platform/framework/interned.h"

#include <cstdint>
#include <deque>
#include <mutex>

#include "platform/framework/builders.h"
#include "platform/framework/flatindex.h"

namespace {
// The texts in a deque, whose elements never move, so that their addresses stay the answers;
// a flat index finds a text's position.
struct Pool {
    std::mutex lock;  // taken while builders run
    std::deque<std::string> texts;
    FlatIndex index;
};

Pool& ThePool() {
    // Never destroyed: values released during the process's exit may still refer to it.
    static Pool* pool = new Pool;
    return *pool;
}
}  // namespace

namespace {
const std::string* Intern(Pool& pool, std::string_view text) {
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
}  // namespace

const std::string* InternText(std::string_view text) {
    Pool& pool = ThePool();
    if (g_buildersRunning.load(std::memory_order_relaxed) == 0) return Intern(pool, text);
    // Builders run (builders.h): each asks the texts it interned last before it waits for the pool.
    static constinit CORVEL_THREAD_LOCAL const std::string* recent[32] = {};
    const std::string*& cached = recent[TextHash(text) % 32];
    if (cached && *cached == text) return cached;
    const std::lock_guard<std::mutex> hold(pool.lock);
    return cached = Intern(pool, text);
}

const std::string* EmptyInternedText() {
    static const std::string* empty = InternText("");
    return empty;
}
