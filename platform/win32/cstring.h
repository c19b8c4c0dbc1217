// CString, the platform's 8-bit string class.
//
// Its layout is exactly one pointer, pointing at NUL-terminated characters, because the
// component hands out arrays of CString inside the process and the reader takes element i as
// the i-th string. A CString owns its characters; a moved-from CString is empty.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

class CString {
  public:
    CString();
    CString(const char* text);  // null gives ""
    CString(std::string_view text);
    CString(const std::string& text) : CString(std::string_view(text)) {}
    CString(const CString& other);
    CString(CString&& other) noexcept = default;
    CString& operator=(const CString& other);
    CString& operator=(CString&& other) noexcept = default;
    CString& operator=(const char* text);
    ~CString() = default;

    const char* GetString() const { return m_chars ? m_chars.get() : ""; }
    operator const char*() const { return GetString(); }
    size_t GetLength() const;
    bool IsEmpty() const { return GetString()[0] == '\0'; }
    void Empty();

    bool operator==(const char* text) const;
    bool operator==(const CString& other) const { return *this == other.GetString(); }

  private:
    void Assign(std::string_view text);

    std::unique_ptr<char[]> m_chars;  // never null except after a move
};

static_assert(sizeof(CString) == sizeof(void*), "CString must be exactly one pointer wide");
