// The framework console: one line of text at a time, to a sink the host installs (standard
// error when none is installed, so that a JSON view on standard output stays clean).
#pragma once

#include <functional>
#include <string>

class Console {
  public:
    static void PrintText(const char* text);
    static std::function<void(const std::string&)> SetSink(std::function<void(const std::string&)> sink);
};
