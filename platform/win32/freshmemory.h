// Fresh memory made ready before it is written: a large block that nothing has touched yet costs
// one page fault per page on its first write, and on a virtual machine a fault costs more than
// the write (some 1.5 us a page: 15 ms for the 36 MB of a large sheet's text). Faulted in by a few
// threads at once, the same pages take a third of that, and the writer then meets none.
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
