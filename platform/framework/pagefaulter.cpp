// PageFaulter: the threads that map the block region's next chunks in ahead of their use.
#include "platform/framework/pagefaulter.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/win32/freshmemory.h"

namespace {
// The threads that map pages in: the builders of an import ask for chunks faster than one thread
// maps them, and beyond a few the kernel's own locks make them wait on one another.
constexpr int kFaulters = 3;

struct Requests {
    std::mutex lock;
    std::condition_variable ready;
    std::deque<std::pair<void*, std::size_t>> waiting;
    bool started = false;
    bool working = true;  // false once the kernel refused the request or the thread could not start
};

void Map(void* memory, std::size_t bytes, Requests& requests) {
    if (!PopulatePages(memory, bytes)) {
        const std::lock_guard<std::mutex> hold(requests.lock);
        requests.working = false;
        requests.waiting.clear();
    }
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
        for (int i = 1; i < kFaulters; ++i) {
            try {
                std::thread(Serve, requests).detach();
            } catch (...) {
                break;  // the one started serves alone
            }
        }
    }
    requests->waiting.emplace_back(memory, bytes);
    hold.unlock();
    requests->ready.notify_one();
}
