// CTString: the framework's reference-counted 8-bit (UTF-8) text.
//
// Comparison is exact and case-sensitive. The helpers used for building names work on bytes;
// the live-object count lets tests prove that every string was released exactly once.
#pragma once

#include <string>
#include <string_view>

#include "platform/framework/createable.h"

class CTString : public Createable {
  public:
    CTString();
    explicit CTString(const char* text);
    explicit CTString(std::string_view text);
    CTString(const CTString& other);
    CTString& operator=(const CTString& other);
    CTString& operator=(const char* text);
    ~CTString() override;

    const char* GetString() const { return m_text.c_str(); }
    operator const char*() const { return m_text.c_str(); }
    const std::string& str() const { return m_text; }
    long GetLength() const { return static_cast<long>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }

    // strcmp of the two texts: 0 when equal.
    int StrCmp2(const char* other) const;
    // True when `sub` occurs at or after byte `start`; the byte position goes to `position`.
    bool ContainsSubString(const char* sub, long* position = nullptr, long start = 0) const;
    // Keeps the text up to and including the first occurrence of `sub` ("W$E1In", "$" -> "W$").
    // Returns false and changes nothing when `sub` does not occur.
    bool TerminateAfterSubString(const char* sub);
    // Replaces every occurrence of `from` with `to`; returns the number of replacements.
    int ReplaceSubString(const char* from, const char* to);

    CTString& operator+=(int number);
    CTString& operator+=(const char* text);

    // Strings come from a block pool (blockpool.h): the library keeps one per stream and name.
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size);

    // Number of CTString objects alive in the process.
    static long LiveCount();

  private:
    std::string m_text;
};

bool operator==(const CTString& a, const char* b);
inline bool operator!=(const CTString& a, const char* b) {
    return !(a == b);
}
