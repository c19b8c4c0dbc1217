// BuildBeside: the builder threads, and the live counts they hand back as they end.
#include "platform/framework/builders.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/framework/ctcollection.h"
#include "platform/framework/ctitem.h"
#include "platform/framework/ctstring.h"
#include "platform/framework/ctvalue.h"
#include "platform/framework/livecount.h"

namespace {
// 0 stands for no limit. The value guards no other data, so relaxed loads and stores are enough.
std::atomic<unsigned> g_mostBuilders{0};

// Up to `count` threads that each run `run` and hand their live counts back; fewer when no more
// can be started (those started do the work, with the caller).
std::vector<std::thread> StartBeside(unsigned count, const std::function<void()>& run) {
    // Nothing may be thrown past this point: destroying a vector that still holds running threads
    // would end the process. When the third of five threads fails to start, the first two are
    // returned and the caller must join them.
    std::vector<std::thread> beside;
    try {
        beside.reserve(count);
        for (unsigned t = 0; t < count; ++t)
            beside.emplace_back([run] {  // a copy: `run` may be the caller's temporary
                run();
                RetireLiveCounts();
            });
    } catch (...) {
        // Fewer threads than asked for.
    }
    return beside;
}
}  // namespace

unsigned BuilderThreads() {
    const unsigned cores = std::thread::hardware_concurrency();
    // 16 cores give 8 threads, 4 give 3; 1, or 0 when the count is unknown, gives 1.
    unsigned threads = std::max(1u, std::min(8u, cores > 1 ? cores - 1 : 1u));
    if (const unsigned most = g_mostBuilders.load(std::memory_order_relaxed))
        threads = std::min(threads, most);
    return threads;
}

void LimitBuilderThreads(unsigned most) {
    g_mostBuilders.store(most, std::memory_order_relaxed);
}

void BuildBeside(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work) {
    if (count == 0) return;
    // Never more threads than indices: 3 indices with 8 threads asked for makes 3, two of them
    // started here beside the caller.
    threads = static_cast<unsigned>(std::min<std::size_t>(std::max(threads, 1u), count));
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr first;
    std::mutex firstLock;
    auto run = [&] {
        try {
            // The shared counter gives each index to one thread. A failure is looked for before an
            // index is taken, so calls already running finish and no thread starts another once it
            // sees the flag.
            for (std::size_t i; !failed.load(std::memory_order_relaxed) &&
                                (i = next.fetch_add(1, std::memory_order_relaxed)) < count;)
                work(i);
        } catch (...) {
            const std::lock_guard<std::mutex> hold(firstLock);
            if (!first) first = std::current_exception();
            failed = true;
        }
    };
    // Raised before the first thread starts and lowered after the last is joined, so that the
    // count covers all the concurrent work.
    g_buildersRunning.fetch_add(1);
    std::vector<std::thread> beside = StartBeside(threads - 1, run);
    run();
    // The joins also make the threads' writes visible here, so `first` can be read below without
    // its lock.
    for (std::thread& thread : beside) thread.join();
    g_buildersRunning.fetch_sub(1);
    if (first) std::rethrow_exception(first);
}

void BuildAhead(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work,
                const std::function<bool(std::size_t)>& take) {
    if (count == 0) return;
    // One more than the indices, since the caller mainly takes: 3 indices with 8 threads asked for
    // leave 3 threads beside it.
    threads = static_cast<unsigned>(std::min<std::size_t>(std::max(threads, 1u), count + 1));
    // Each index's state (0: not done, 1: done, 2: its work threw), and a count of the works that
    // ended, which the caller waits on.
    std::unique_ptr<std::atomic<std::uint8_t>[]> done(new std::atomic<std::uint8_t>[count]);
    for (std::size_t i = 0; i < count; ++i) done[i].store(0, std::memory_order_relaxed);
    std::atomic<std::uint32_t> ended{0};
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    std::exception_ptr first;
    std::mutex firstLock;
    auto keepFirst = [&] {
        const std::lock_guard<std::mutex> hold(firstLock);
        if (!first) first = std::current_exception();
        stop = true;
    };
    auto runOne = [&](std::size_t i) {
        std::uint8_t state = 1;
        try {
            work(i);
        } catch (...) {
            keepFirst();
            state = 2;
        }
        // The release store pairs with the caller's acquire load, which shows take(i) what work(i)
        // wrote. The state is stored before `ended` rises, so a caller woken by the count finds
        // it.
        done[i].store(state, std::memory_order_release);
        ended.fetch_add(1, std::memory_order_release);
        ended.notify_all();
    };
    auto run = [&] {
        for (std::size_t i; !stop.load(std::memory_order_relaxed) &&
                            (i = next.fetch_add(1, std::memory_order_relaxed)) < count;)
            runOne(i);
    };
    g_buildersRunning.fetch_add(1);
    std::vector<std::thread> beside = StartBeside(threads - 1, run);
    for (std::size_t i = 0; i < count && !stop.load(std::memory_order_relaxed); ++i) {
        // Until work(i) has ended, or a work threw (work(i) may then never run).
        while (done[i].load(std::memory_order_acquire) == 0 && !stop.load(std::memory_order_relaxed)) {
            // Here `next` moves in step with i, so each work runs just before its take.
            if (beside.empty()) {
                // No thread beside: the caller makes what it takes next.
                const std::size_t mine = next.fetch_add(1, std::memory_order_relaxed);
                if (mine < count) runOne(mine);
                continue;
            }
            // The count is read before the state is checked again. If work(i) ends after that
            // check, `ended` has moved from, say, 4 to 5, and wait(4) returns at once instead of
            // missing the wake-up. A work that throws raises `ended` too, after setting `stop`.
            const std::uint32_t seen = ended.load(std::memory_order_acquire);
            if (done[i].load(std::memory_order_acquire) == 0 && !stop.load(std::memory_order_relaxed))
                ended.wait(seen, std::memory_order_acquire);
        }
        if (done[i].load(std::memory_order_acquire) != 1) break;
        try {
            if (!take(i)) break;
        } catch (...) {
            keepFirst();
        }
    }
    // After an early break this keeps the threads from taking further indices; the joins then wait
    // only for works already begun.
    stop = true;
    for (std::thread& thread : beside) thread.join();
    g_buildersRunning.fetch_sub(1);
    if (first) std::rethrow_exception(first);
}

void BuildBesideCaller(const std::function<void()>& beside, const std::function<void()>& here) {
    std::exception_ptr besideFailure, hereFailure;
    auto run = [&] {
        try {
            beside();
        } catch (...) {
            besideFailure = std::current_exception();
        }
    };
    g_buildersRunning.fetch_add(1);
    std::vector<std::thread> started = StartBeside(1, run);
    // run keeps any exception for later, so `here` is still called when `beside` fails.
    if (started.empty()) run();
    try {
        here();
    } catch (...) {
        hereFailure = std::current_exception();
    }
    // Joined before anything is rethrown, because the thread uses this function's locals.
    for (std::thread& thread : started) thread.join();
    g_buildersRunning.fetch_sub(1);
    if (besideFailure) std::rethrow_exception(besideFailure);
    if (hereFailure) std::rethrow_exception(hereFailure);
}

// StartBeside calls this on each thread it starts, once its work has returned; the caller's own
// share of the work does not pass through it.
void RetireLiveCounts() {
    LiveObjects<CTValue>::Retire();
    LiveObjects<CTItem>::Retire();
    LiveObjects<CTString>::Retire();
    LiveObjects<CTList>::Retire();
    LiveObjects<CTDictionary>::Retire();
}
