// Reading a whole text file for the host's loaders (model, case JSON, settings).
#pragma once

#include <string>

// The file's bytes in `text`; false with "<path>: the <what> <why>" in `error` (why as
// ReadWholeFile of platform/win32/wholefile.h says it: "cannot be opened: ...").
bool ReadTextFile(const std::string& path, const char* what, std::string* text, std::string* error);
