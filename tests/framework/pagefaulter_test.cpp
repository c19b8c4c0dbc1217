// The page faulter: it maps pages in ahead of their use, and never changes what they hold.
#include "platform/framework/pagefaulter.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace {
// The number of the range's pages that are mapped in.
size_t Resident(void* memory, size_t bytes) {
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> flags((bytes + page - 1) / page);
    if (::mincore(memory, bytes, flags.data()) != 0) return 0;
    size_t resident = 0;
    for (unsigned char f : flags) resident += f & 1;
    return resident;
}

// Whether this kernel can map pages in without writing them.
bool KernelMapsAhead() {
#ifdef MADV_POPULATE_WRITE
    void* probe = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (probe == MAP_FAILED) return false;
    const bool supported = ::madvise(probe, 4096, MADV_POPULATE_WRITE) == 0;
    ::munmap(probe, 4096);
    return supported;
#else
    return false;
#endif
}

class PageFaulterTest : public ::testing::Test {
  protected:
    static constexpr size_t kBytes = size_t{4} << 20;
    void SetUp() override {
        memory_ = ::mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(memory_, MAP_FAILED);
    }
    void TearDown() override { ::munmap(memory_, kBytes); }
    // Waits (up to ten seconds) until `pages` of the range are mapped in.
    bool WaitForPages(size_t pages) {
        for (int i = 0; i < 1000; ++i) {
            if (Resident(memory_, kBytes) >= pages) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    void* memory_ = nullptr;
};

TEST_F(PageFaulterTest, MapsTheRangeInOnItsOwnThread) {
    // Where the kernel cannot map pages ahead, the faulter does nothing (as it promises).
    if (!KernelMapsAhead()) GTEST_SKIP() << "this kernel cannot map pages ahead";
    ASSERT_EQ(Resident(memory_, kBytes), 0u);
    MapPagesAhead(memory_, kBytes);
    EXPECT_TRUE(WaitForPages(kBytes / static_cast<size_t>(::sysconf(_SC_PAGESIZE))));
}

// Memory already in use keeps what it holds, also a range that does not start on a page.
TEST_F(PageFaulterTest, LeavesWhatTheMemoryHoldsAlone) {
    auto* bytes = static_cast<unsigned char*>(memory_);
    for (size_t i = 0; i < kBytes / 2; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + 1);
    MapPagesAhead(bytes + 100, kBytes - 200);
    // All but the last page, which the range covers only in part (the first is in use).
    if (KernelMapsAhead()) {
        EXPECT_TRUE(WaitForPages(kBytes / static_cast<size_t>(::sysconf(_SC_PAGESIZE)) - 1));
    }
    for (size_t i = 0; i < kBytes / 2; ++i)
        ASSERT_EQ(bytes[i], static_cast<unsigned char>(i * 7 + 1)) << "byte " << i;
    for (size_t i = kBytes / 2; i < kBytes; ++i) ASSERT_EQ(bytes[i], 0) << "byte " << i;
}
}  // namespace
