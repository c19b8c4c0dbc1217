// The cleanup on a signal that ends the program: temporary files and the progress line.
#include "interrupt.h"

#include <unistd.h>

#include <csignal>
#include <cstring>

namespace {
// A few slots suffice: the view and one CSV file are open at once.
constexpr int kSlots = 4;
constexpr size_t kPathBytes = 4096;
char g_pending[kSlots][kPathBytes];
volatile std::sig_atomic_t g_used[kSlots];
volatile std::sig_atomic_t g_progressShown = 0;

extern "C" void TidyAndDie(int signal) {
    for (int i = 0; i < kSlots; ++i)
        if (g_used[i]) ::unlink(g_pending[i]);
    if (g_progressShown) {
        ssize_t written = ::write(STDERR_FILENO, "\r\033[K", 4);
        (void)written;
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void Install() {
    static const bool installed = [] {
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
            if (std::signal(signal, TidyAndDie) == SIG_IGN) std::signal(signal, SIG_IGN);
        return true;
    }();
    (void)installed;
}
}  // namespace

int RememberTemporaryFile(const std::string& path) {
    Install();
    if (path.size() >= kPathBytes) return -1;
    for (int i = 0; i < kSlots; ++i)
        if (!g_used[i]) {
            std::memcpy(g_pending[i], path.c_str(), path.size() + 1);
            g_used[i] = 1;
            return i;
        }
    return -1;
}

void ForgetTemporaryFile(int slot) {
    if (slot >= 0 && slot < kSlots) g_used[slot] = 0;
}

void SetProgressLineShown(bool shown) {
    if (shown) Install();
    g_progressShown = shown ? 1 : 0;
}
