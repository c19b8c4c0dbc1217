// What kind of file a FILE looks like, from its first bytes, for a hint when it was given to the
// wrong command: a workbook to `case`, a case file to `workbook`, an old binary workbook.
#pragma once

#include <string>

// " (FILE looks like ...: ...)" when the file's first bytes say it is not what `command` reads
// ("case", "attach", "proii" or "workbook"), else "". Reads at most a few bytes.
std::string WrongKindHint(const std::string& path, const std::string& shown, const std::string& command);
