// W32String, a UTF-16 string holder, and the UTF-16 copies that COM calls take.
#include "platform/win32/w32string.h"

#include <cstring>

#include "platform/automation/com.h"
#include "platform/win32/utf8.h"

void W32String::Set(const char* utf8) {
    // A null pointer must not become a string_view, so it is turned into an empty string here,
    // before the conversion.
    m_text = utf8 ? Utf8ToUtf16(utf8) : std::u16string();
}

std::string W32String::ToUtf8() const {
    return Utf16ToUtf8(m_text);
}

char16_t* W32String::ConvertToUniCode(const char* utf8) {
    if (!utf8) return nullptr;
    std::u16string text = Utf8ToUtf16(utf8);
    auto* copy = static_cast<char16_t*>(CoTaskMemAlloc((text.size() + 1) * sizeof(char16_t)));
    if (!copy) return nullptr;
    // size() leaves out the terminator, so one unit more is allocated and copied: "ab" takes 3
    // units, 6 bytes.
    std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(char16_t));
    return copy;
}
