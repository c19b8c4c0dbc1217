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

    // Writes the UTF-8 form into `buf` (at most size - 1 bytes, cut at a character boundary,
    // NUL-terminated; nothing for size 0) and returns the bytes written without the NUL.
    size_t GetMultiByte(char* buf, size_t size) const;

    // A UTF-16 copy of UTF-8 text, allocated with CoTaskMemAlloc; the caller frees it with
    // CoTaskMemFree. Null in, null out.
    static char16_t* ConvertToUniCode(const char* utf8);

  private:
    std::u16string m_text;
};
