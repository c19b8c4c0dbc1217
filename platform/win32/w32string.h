// W32String, a UTF-16 string holder, and the UTF-16 copy that COM calls take.
#pragma once

#include <cstddef>
#include <string>

class W32String {
  public:
    W32String() = default;
    explicit W32String(const char* utf8) { Set(utf8); }

    void Set(const char* utf8);  // null gives ""

    const char16_t* c_str() const { return m_text.c_str(); }
    std::string ToUtf8() const;

    // A UTF-16 copy of UTF-8 text, allocated with CoTaskMemAlloc; the caller frees it with
    // CoTaskMemFree. Null in, null out.
    static char16_t* ConvertToUniCode(const char* utf8);

  private:
    std::u16string m_text;
};
