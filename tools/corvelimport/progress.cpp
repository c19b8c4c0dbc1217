// ProgressLine: a rate-limited, self-clearing status line on a terminal's standard error.
#include "progress.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "interrupt.h"

namespace {
ProgressLine* g_shown = nullptr;

// 1234567 as "1,234,567".
std::string Grouped(size_t n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}
}  // namespace

ProgressLine::ProgressLine(bool wanted, const char* what)
    : m_enabled(wanted && ::isatty(STDERR_FILENO)), m_what(what) {}

ProgressLine::~ProgressLine() {
    Clear();
}

void ProgressLine::Update(size_t done, size_t total) {
    if (!m_enabled || total <= kShownAbove) return;
    auto now = std::chrono::steady_clock::now();
    if (!m_started) {
        // Drawn at once; the rate counts from the first object, not from the loading before it.
        m_started = true;
        m_start = now;
    } else if (now - m_last < std::chrono::milliseconds(100)) {
        return;
    }
    m_last = now;
    double seconds = std::chrono::duration<double>(now - m_start).count();
    std::string line = "corvelimport: " + Grouped(done) + " of " + Grouped(total) + " " + m_what;
    if (seconds > 0.05) line += " (" + Grouped(static_cast<size_t>(done / seconds)) + "/s)";
    // "\r" and erase-to-end-of-line: the line is drawn over itself.
    std::fprintf(stderr, "\r%s\033[K", line.c_str());
    std::fflush(stderr);
    m_drawn = true;
    g_shown = this;
    SetProgressLineShown(true);
}

void ProgressLine::Clear() {
    if (!m_drawn) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    m_drawn = false;
    SetProgressLineShown(false);
    if (g_shown == this) g_shown = nullptr;
}

void ClearProgressLine() {
    if (g_shown) g_shown->Clear();
}
