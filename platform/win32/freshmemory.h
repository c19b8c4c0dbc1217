// Fresh memory made ready before it is written, and spent memory given back beside the caller.
//
// Fresh memory made ready: a large block that nothing has touched yet costs one page fault per
// page on its first write, and on a virtual machine a fault costs more than the write (some 1.5 us
// a page: 15 ms for the 36 MB of a large sheet's text). Faulted in by a few threads at once, the
// same pages take a third of that, and the writer then meets none.
//
// Promises:
// - PrepareFresh(begin, bytes) makes the whole pages inside [begin, begin + bytes) present and
//   writable, without changing a byte of them, and returns when they are. It may be asked of any
//   memory the caller owns, written or not, before or while the caller's thread is its only user.
// - Blocks under a megabyte, and a system that cannot (no thread to start, a kernel without the
//   call), leave the pages as they are: they then fault as they are written, as they would have.
// - Thread-safe: it touches nothing but the pages.
#pragma once

#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

void PrepareFresh(void* begin, std::size_t bytes);

// The whole pages inside [begin, begin + bytes) made present and writable on the calling thread,
// without a byte of them changed; false when the kernel cannot (the pages then fault as they are
// written). The one way this platform maps memory in ahead of its use (PrepareFresh above, the
// block region's page faulter).
bool PopulatePages(void* begin, std::size_t bytes);

// The room of a vector or string past its elements (up to its capacity), made ready as above:
// `c.reserve(n); PrepareRoom(c);` before the elements are written.
template <typename Contiguous>
void PrepareRoom(Contiguous& c) {
    PrepareFresh(c.data() + c.size(), (c.capacity() - c.size()) * sizeof(*c.data()));
}

// Spent memory given back beside the caller: unmapping tens of megabytes stops the thread that
// does it for milliseconds (the pages are cleared from the address space one by one), so a large
// table that nothing reads again goes to a thread of its own to be freed.
//
// Promises:
// - ReleaseLater(release) runs `release` soon on the releasing thread, one after the other in the
//   order they were asked; where that thread cannot be started, at once, here.
// - ReleaseBeside(c) takes the contents of the vector or string `c` (of elements that need no
//   destructor), leaves `c` empty and frees the memory soon on the releasing thread. A small
//   table, and a process that cannot start the thread, free it at once, here.
// - The releasing thread lives as long as the process; a table still waiting when the process
//   ends goes with it (it stays reachable, so a leak check does not count it).
void ReleaseLater(std::function<void()> release);

template <typename Contiguous>
void ReleaseBeside(Contiguous& c) {
    static_assert(std::is_trivially_destructible_v<std::remove_reference_t<decltype(*c.data())>>,
                  "only tables whose elements need no destructor are freed beside");
    Contiguous taken;
    taken.swap(c);
    if (taken.capacity() * sizeof(*taken.data()) < (std::size_t{1} << 20)) return;
    auto* held = new Contiguous(std::move(taken));
    ReleaseLater([held] { delete held; });
}
