// PageFaulter: the thread that maps the block region's next chunk in ahead of its use.
#include "platform/framework/pagefaulter.h"

#include <sys/mman.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace {

struct Requests {
    std::mutex lock;
    std::condition_variable ready;
    std::deque<std::pair<void*, std::size_t>> waiting;
    bool started = false;
    bool working = true;  // false once the kernel refused the request or the thread could not start
};

void Map(void* memory, std::size_t bytes, Requests& requests) {
#ifdef MADV_POPULATE_WRITE
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(memory) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(memory) + bytes) & ~(page - 1);
    if (end > begin && ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE) != 0) {
        const std::lock_guard<std::mutex> hold(requests.lock);
        requests.working = false;
        requests.waiting.clear();
    }
#else
    (void)memory;
    (void)bytes;
    const std::lock_guard<std::mutex> hold(requests.lock);
    requests.working = false;
#endif
}

void Serve(Requests* requests) {
    for (;;) {
        std::pair<void*, std::size_t> next;
        {
            std::unique_lock<std::mutex> hold(requests->lock);
            requests->ready.wait(hold, [&] { return !requests->waiting.empty(); });
            next = requests->waiting.front();
            requests->waiting.pop_front();
        }
        Map(next.first, next.second, *requests);
    }
}

}  // namespace

void MapPagesAhead(void* memory, std::size_t bytes) {
    // Made on first use and never destroyed: the thread may still wait on it while the process exits.
    static Requests* const requests = new Requests;
    std::unique_lock<std::mutex> hold(requests->lock);
    if (!requests->working) return;
    if (!requests->started) {
        requests->started = true;
        try {
            std::thread(Serve, requests).detach();
        } catch (...) {
            requests->working = false;
            return;
        }
    }
    requests->waiting.emplace_back(memory, bytes);
    hold.unlock();
    requests->ready.notify_one();
}
