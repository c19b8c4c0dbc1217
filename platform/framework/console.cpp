// The framework console: one line of text at a time to the host's sink.
#include "platform/framework/console.h"

#include <cstdio>

namespace {
std::function<void(const std::string&)>& Sink() {
    static std::function<void(const std::string&)> sink;
    return sink;
}
}  // namespace

void Console::PrintText(const char* text) {
    std::string line = text ? text : "";
    if (Sink())
        Sink()(line);
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

std::function<void(const std::string&)> Console::SetSink(std::function<void(const std::string&)> sink) {
    auto previous = std::move(Sink());
    Sink() = std::move(sink);
    return previous;
}
