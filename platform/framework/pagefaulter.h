// PageFaulter: has the kernel map fresh memory in on threads of their own, ahead of its use.
//
// A large import touches hundreds of megabytes for the first time, and every first touch of a page
// stops the importing thread while the kernel finds and clears a page. The block region (see
// blockpool.h) knows which chunk it hands out next: it asks for that chunk to be mapped in while
// the present one is still being carved, so that the kernel's work runs beside the import.
//
// Promises:
// - Only the kernel maps the pages (madvise MADV_POPULATE_WRITE): nothing is written into the
//   memory, so a chunk may be handed out and used while its pages are still being mapped.
// - Where the kernel cannot do so, or no thread can be started, nothing happens: the pages are
//   mapped at their first touch, as without it.
// - The threads and their queue live as long as the process; they are never torn down, so that a
//   request made while the process exits is harmless.
#pragma once

#include <cstddef>

// Asks for the pages of [memory, memory + bytes) to be mapped; returns at once.
void MapPagesAhead(void* memory, std::size_t bytes);
