// The framework's failure reporting for a missing required pointer: FailIfNIL reports it
// through the message table and throws FrameworkError, so nothing runs on with a null pointer.
#pragma once

#include <stdexcept>
#include <string>

class FrameworkError : public std::runtime_error {
  public:
    FrameworkError(const std::string& what, std::string source, int line, std::string name)
        : std::runtime_error(what), m_source(std::move(source)), m_line(line), m_name(std::move(name)) {}
    const std::string& Source() const { return m_source; }
    int Line() const { return m_line; }
    const std::string& Name() const { return m_name; }

  private:
    std::string m_source;
    int m_line;
    std::string m_name;
};

class Exceptions {
  public:
    // Reports that the pointer `name` is missing at `source`:`line` and throws FrameworkError.
    [[noreturn]] void FailIfNIL(const char* source, int line, const char* name);
};

// The framework's exception reporter.
Exceptions* _get_gexeptnsThe();
