// The message box: its text to the installed sink or to standard error.
#include "platform/win32/messagebox.h"

#include <cstdio>
#include <mutex>

namespace {

// Hands message box text to one process-wide callback, or to standard error when none is set, with
// a mutex guarding the callback's replacement and copying.
std::mutex& SinkMutex() {
    static std::mutex mutex;
    return mutex;
}

MessageBoxSink& Sink() {
    static MessageBoxSink sink;
    return sink;
}

}  // namespace

void SetMessageBoxSink(MessageBoxSink sink) {
    std::lock_guard lock(SinkMutex());
    Sink() = std::move(sink);
}

int MessageBoxA(void*, const char* text, const char* caption, UINT) {
    std::string body = text ? text : "";
    std::string title = caption ? caption : "";
    MessageBoxSink sink;
    {
        // The sink is copied under the lock and called after its release, so a sink may call
        // MessageBoxA or SetMessageBoxSink itself without deadlocking.
        std::lock_guard lock(SinkMutex());
        sink = Sink();
    }
    if (sink) {
        sink(body, title);
    } else if (title.empty()) {
        std::fprintf(stderr, "%s\n", body.c_str());
    } else {
        std::fprintf(stderr, "%s: %s\n", title.c_str(), body.c_str());
    }
    return IDOK;
}
