// What corvelimport says on standard error: one line per message, each prefixed "corvelimport:".
//
// Three levels: errors are always shown; notes (objects that failed, cells the import could not
// read) unless --quiet; details (the library's console lines, such as the extraction time) only
// with --verbose. Everything runs on the one thread of the program.
#pragma once

#include <string>

enum class Verbosity { Quiet, Normal, Verbose };

void SetVerbosity(Verbosity verbosity);
void ReportError(const std::string& line);
void ReportNote(const std::string& line);
void ReportDetail(const std::string& line);

// The library's own reasons (its messages and message boxes to the host). While a ReasonHold
// lives they are held, so that the host's refusal and the reason it gives become one line (see
// TakeReasons); without a hold, or when they are not taken, they are written as errors, in order:
// before the next line is written and at the latest when the hold ends. Nothing is lost.
void ReportReason(const std::string& line);
class ReasonHold {
  public:
    ReasonHold();
    ~ReasonHold();
    ReasonHold(const ReasonHold&) = delete;
    ReasonHold& operator=(const ReasonHold&) = delete;
};
// The reasons held so far as clauses of one line (a leading "The" in lower case, no closing "."
// or "!"), joined with "; " ("" when there are none); they are no longer held.
std::string TakeReasons();
