// TextBlocks: texts copied into blocks that double from 256 bytes to 64 KiB.
#include "platform/framework/textblocks.h"

#include <algorithm>
#include <cstring>

const char* TextBlocks::Keep(std::string_view text) {
    const size_t need = text.size() + 1;
    if (m_left < need) {
        // A longer text has a block of its own.
        m_blockSize = m_blockSize == 0 ? 256 : std::min<size_t>(m_blockSize * 2, 65536);
        const size_t size = std::max(m_blockSize, need);
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(size));
        m_next = m_blocks.back().get();
        m_left = size;
    }
    char* kept = m_next;
    if (!text.empty()) std::memcpy(kept, text.data(), text.size());
    kept[text.size()] = '\0';
    m_next += need;
    m_left -= need;
    return kept;
}

void TextBlocks::Clear() {
    m_blocks.clear();
    m_next = nullptr;
    m_left = 0;
    m_blockSize = 0;
}
