// PooledText: a text in one block with its length, for the many short texts of a case (item
// names, the texts of values longer than a value's word).
//
// Promises:
// - Make copies the text (any bytes, NUL included) into a block of 16 to 256 bytes from the
//   pools of the calling thread (blockpool.h), or from the heap when it is longer; the bytes are
//   followed by a NUL. Free gives the block back to the pools of the thread that frees it.
// - A text is as thread-bound as the object that keeps it.
#pragma once

#include <cstdint>
#include <string_view>

struct PooledText {
    std::uint32_t size;
    char bytes[1];  // `size` bytes and a NUL

    std::string_view View() const { return {bytes, size}; }
    static PooledText* Make(std::string_view text);
    static void Free(PooledText* text);
};
