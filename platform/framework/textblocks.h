// TextBlocks: copies of texts kept in blocks of their own, for tables that hold a name per entry
// (a case's item names, a dictionary's keys): no allocation per text, and texts kept together lie
// together. Each copy is NUL-terminated and stays where it is until Clear.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

class TextBlocks {
  public:
    // A copy of `text`, valid until Clear.
    const char* Keep(std::string_view text);
    void Clear();

  private:
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_next = nullptr;
    size_t m_left = 0;
    size_t m_blockSize = 0;
};
