// Reading a whole text file for the framework's loaders (model, case JSON, settings).
#pragma once

#include <string>

// The file's bytes in `text`; false with "<path>: cannot open the <what>" in `error`.
bool ReadTextFile(const std::string& path, const char* what, std::string* text, std::string* error);
