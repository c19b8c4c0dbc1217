// The message levels of corvelimport and the one place that writes them to standard error.
#include "report.h"

#include <cctype>
#include <cstdio>
#include <vector>

#include "progress.h"

namespace {
Verbosity g_verbosity = Verbosity::Normal;
bool g_holding = false;
std::vector<std::string> g_held;

void WriteLines(const std::string& line) {
    // A message may hold several lines (a library text); each is its own prefixed line.
    size_t start = 0;
    do {
        size_t end = line.find('\n', start);
        std::string one = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!one.empty() || start == 0) std::fprintf(stderr, "corvelimport: %s\n", one.c_str());
        start = end == std::string::npos ? end : end + 1;
    } while (start != std::string::npos && start < line.size());
}

void WriteHeld() {
    for (const std::string& held : g_held) WriteLines(held);
    g_held.clear();
}

void Write(const std::string& line) {
    ClearProgressLine();
    WriteHeld();
    WriteLines(line);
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

void ReportReason(const std::string& line) {
    if (g_holding)
        g_held.push_back(line);
    else
        Write(line);
}

ReasonHold::ReasonHold() {
    g_holding = true;
}
ReasonHold::~ReasonHold() {
    g_holding = false;
    if (g_held.empty()) return;
    ClearProgressLine();
    WriteHeld();
}

// A reason as a clause of a longer line: a sentence's capital article in lower case ("The case
// file ..."; a name such as "Vantor" keeps its capital) and no closing "." or "!".
std::string AsClause(std::string reason) {
    for (const char* article : {"The ", "A ", "An "})
        if (reason.rfind(article, 0) == 0) reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
    if (reason.size() > 1 && (reason.back() == '.' || reason.back() == '!') &&
        std::isalnum(static_cast<unsigned char>(reason[reason.size() - 2])))
        reason.pop_back();
    return reason;
}

std::string TakeReasons() {
    std::string joined;
    for (const std::string& held : g_held) joined += (joined.empty() ? "" : "; ") + AsClause(held);
    g_held.clear();
    return joined;
}
