// Reading a whole file into memory: the one way every loader of outside files (registry file,
// case file, model, settings, case JSON) reads its file.
#pragma once

#include <string>

// The bytes of the file at `path` in `bytes`. False when there are none to read, with the reason
// (when `why` is not null) as a user reads it after the file's name: "cannot be read: it is a
// folder", "cannot be opened: <the system's reason>" or "cannot be read".
bool ReadWholeFile(const std::string& path, std::string* bytes, std::string* why);
