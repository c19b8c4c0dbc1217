// The message levels of corvelimport and the one place that writes them to standard error.
#include "report.h"

#include <cstdio>

#include "progress.h"

namespace {
Verbosity g_verbosity = Verbosity::Normal;

void Write(const std::string& line) {
    ClearProgressLine();
    // A message may hold several lines (a library text); each is its own prefixed line.
    size_t start = 0;
    do {
        size_t end = line.find('\n', start);
        std::string one = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!one.empty() || start == 0) std::fprintf(stderr, "corvelimport: %s\n", one.c_str());
        start = end == std::string::npos ? end : end + 1;
    } while (start != std::string::npos && start < line.size());
}
}  // namespace

void SetVerbosity(Verbosity verbosity) {
    g_verbosity = verbosity;
}
void ReportError(const std::string& line) {
    Write(line);
}
void ReportNote(const std::string& line) {
    if (g_verbosity != Verbosity::Quiet) Write(line);
}
void ReportDetail(const std::string& line) {
    if (g_verbosity == Verbosity::Verbose) Write(line);
}
