// CString, the platform's 8-bit string class of one pointer.
#include "platform/win32/cstring.h"

#include <cstring>

CString::CString() {
    Assign({});
}

CString::CString(const char* text) {
    Assign(text ? std::string_view(text) : std::string_view());
}

CString::CString(std::string_view text) {
    Assign(text);
}

CString::CString(const CString& other) {
    Assign(other.GetString());
}

CString& CString::operator=(const CString& other) {
    if (this != &other) Assign(other.GetString());
    return *this;
}

CString& CString::operator=(const char* text) {
    // Build the copy first: `text` may point into this string.
    CString copy(text);
    *this = std::move(copy);
    return *this;
}

size_t CString::GetLength() const {
    return std::strlen(GetString());
}

void CString::Empty() {
    Assign({});
}

bool CString::operator==(const char* text) const {
    return std::strcmp(GetString(), text ? text : "") == 0;
}

void CString::Assign(std::string_view text) {
    auto chars = std::make_unique<char[]>(text.size() + 1);  // zero-filled: the NUL is there
    if (!text.empty()) std::memcpy(chars.get(), text.data(), text.size());
    m_chars = std::move(chars);
}
