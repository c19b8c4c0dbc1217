// PrepareFresh: the pages of a large block faulted in on a few threads at once.
#include "platform/win32/freshmemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {
// Faults beyond four threads at once wait for one another in the kernel more than they gain.
constexpr unsigned kMostThreads = 4;
constexpr std::size_t kLeast = std::size_t{1} << 20;
constexpr std::size_t kPerThread = std::size_t{1} << 20;
}  // namespace

bool PopulatePages(void* begin, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    static const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) / page * page;
    const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(begin) + bytes) / page * page;
    return to <= from || ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE) == 0;
#else
    (void)begin;
    (void)bytes;
    return false;
#endif
}

void PrepareFresh(void* begin, std::size_t bytes) {
    if (!begin || bytes < kLeast) return;
    static const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) / page * page;
    const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(begin) + bytes) / page * page;
    if (to <= from) return;
    const std::size_t length = to - from;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned parts = static_cast<unsigned>(
        std::max<std::size_t>(1, std::min<std::size_t>({kMostThreads, cores, length / kPerThread})));
    // Whole pages for every part; the caller's thread takes the last.
    const std::size_t share = (length / parts + page - 1) / page * page;
    std::vector<std::thread> beside;
    try {
        beside.reserve(parts - 1);
        for (unsigned i = 0; i + 1 < parts; ++i)
            beside.emplace_back(PopulatePages, reinterpret_cast<char*>(from + i * share), share);
    } catch (...) {
        // Fewer threads: the caller faults in what they would have.
    }
    const std::size_t started = beside.size() * share;
    PopulatePages(reinterpret_cast<char*>(from + started), length - started);
    for (std::thread& thread : beside) thread.join();
}

namespace {
struct Releases {
    std::mutex lock;
    std::condition_variable ready;
    std::deque<std::function<void()>> waiting;
    bool started = false;
    bool working = true;  // false once the thread could not start
};

void ServeReleases(Releases* releases) {
    for (;;) {
        std::function<void()> next;
        {
            std::unique_lock<std::mutex> hold(releases->lock);
            releases->ready.wait(hold, [&] { return !releases->waiting.empty(); });
            next = std::move(releases->waiting.front());
            releases->waiting.pop_front();
        }
        next();
    }
}
}  // namespace

void ReleaseLater(std::function<void()> release) {
    // Made on first use and never destroyed: the thread may still wait on it while the process ends.
    static Releases* const releases = new Releases;
    std::unique_lock<std::mutex> hold(releases->lock);
    if (releases->working && !releases->started) {
        releases->started = true;
        try {
            std::thread(ServeReleases, releases).detach();
        } catch (...) {
            releases->working = false;
        }
    }
    if (!releases->working) {
        hold.unlock();
        release();
        return;
    }
    releases->waiting.push_back(std::move(release));
    hold.unlock();
    releases->ready.notify_one();
}
