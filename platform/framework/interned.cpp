// The process-wide pool of interned texts.
#include "platform/framework/interned.h"

#include <unordered_set>

#include "platform/framework/texthash.h"

namespace {
struct PoolHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return static_cast<size_t>(::TextHash(s)); }
};
struct TextEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a == b; }
};
using Pool = std::unordered_set<std::string, PoolHash, TextEqual>;

Pool& ThePool() {
    // Never destroyed: values released during the process's exit may still refer to it.
    static Pool* pool = new Pool;
    return *pool;
}
}  // namespace

const std::string* InternText(std::string_view text) {
    Pool& pool = ThePool();
    auto found = pool.find(text);
    if (found == pool.end()) found = pool.emplace(text).first;
    return &*found;
}

const std::string* EmptyInternedText() {
    static const std::string* empty = InternText("");
    return empty;
}
