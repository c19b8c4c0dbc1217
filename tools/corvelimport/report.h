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
