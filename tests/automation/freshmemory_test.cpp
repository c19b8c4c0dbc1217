// PrepareFresh: the pages of a block made present without a byte of them changed.
#include "platform/win32/freshmemory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(FreshMemoryTest, KeepsEveryByteOfWrittenAndUnwrittenMemory) {
    // An unaligned block, larger than the threads' shares, half of it written before.
    constexpr std::size_t kBytes = (std::size_t{9} << 20) + 123;
    std::unique_ptr<unsigned char[]> block(new unsigned char[kBytes + 1]);
    unsigned char* begin = block.get() + 1;
    for (std::size_t i = 0; i < kBytes / 2; ++i) begin[i] = static_cast<unsigned char>(i * 7 + 1);
    PrepareFresh(begin, kBytes);
    for (std::size_t i = 0; i < kBytes / 2; ++i)
        ASSERT_EQ(begin[i], static_cast<unsigned char>(i * 7 + 1)) << "byte " << i;
    // The rest is written only now, through pages that were made ready.
    for (std::size_t i = kBytes / 2; i < kBytes; ++i) begin[i] = static_cast<unsigned char>(i);
    for (std::size_t i = kBytes / 2; i < kBytes; ++i) ASSERT_EQ(begin[i], static_cast<unsigned char>(i));
}

TEST(FreshMemoryTest, RoomOfAVectorKeepsItsElements) {
    std::vector<std::uint64_t> v = {1, 2, 3};
    v.reserve(std::size_t{1} << 20);
    PrepareRoom(v);
    EXPECT_EQ(v, (std::vector<std::uint64_t>{1, 2, 3}));
    v.resize(std::size_t{1} << 20, 9);
    EXPECT_EQ(v[2], 3u);
    EXPECT_EQ(v.back(), 9u);
    // Nothing to do: no block, a small block, a full vector.
    PrepareFresh(nullptr, std::size_t{1} << 30);
    PrepareFresh(v.data(), 100);
    std::vector<int> full(4, 5);
    full.shrink_to_fit();
    PrepareRoom(full);
    EXPECT_EQ(full, std::vector<int>(4, 5));
}

TEST(FreshMemoryTest, SpentTablesAreFreedBesideInTheOrderAsked) {
    // Shared with the releasing thread, which may outlive a failed test.
    struct Seen {
        std::mutex lock;
        std::condition_variable done;
        std::vector<int> order;
        std::thread::id releasing;
    };
    auto seen = std::make_shared<Seen>();
    for (int i = 0; i < 3; ++i)
        ReleaseLater([seen, i] {
            const std::lock_guard<std::mutex> hold(seen->lock);
            seen->releasing = std::this_thread::get_id();
            seen->order.push_back(i);
            seen->done.notify_all();
        });
    // A table is taken whole, the caller's left empty; a small one is freed at once.
    std::vector<std::uint64_t> large(std::size_t{1} << 18, 7);
    std::string small(100, 'x');
    ReleaseBeside(large);
    ReleaseBeside(small);
    EXPECT_TRUE(large.empty());
    EXPECT_EQ(large.capacity(), 0u);
    EXPECT_TRUE(small.empty());
    std::unique_lock<std::mutex> hold(seen->lock);
    ASSERT_TRUE(seen->done.wait_for(hold, std::chrono::seconds(10), [&] { return seen->order.size() == 3; }));
    EXPECT_EQ(seen->order, (std::vector<int>{0, 1, 2}));
    EXPECT_NE(seen->releasing, std::this_thread::get_id());
}

}  // namespace
