// BSTR: length-prefixed UTF-16 strings, their allocation and their UTF-8 conversions.
#include <cstdlib>
#include <cstring>

#include "platform/automation/oleauto.h"
#include "platform/win32/utf8.h"

// A BSTR points just past its 4-byte byte length; the characters end in a NUL that the length
// does not count.
namespace {

constexpr size_t kPrefix = sizeof(uint32_t);

uint32_t* Header(BSTR text) {
    return reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(text) - kPrefix);
}

}  // namespace

BSTR SysAllocStringLen(const char16_t* text, UINT len) {
    if (len > (UINT32_MAX - kPrefix - sizeof(char16_t)) / sizeof(char16_t)) return nullptr;
    size_t bytes = static_cast<size_t>(len) * sizeof(char16_t);
    auto* block = static_cast<char*>(std::malloc(kPrefix + bytes + sizeof(char16_t)));
    if (!block) return nullptr;
    uint32_t byteLen = static_cast<uint32_t>(bytes);
    std::memcpy(block, &byteLen, kPrefix);
    auto* chars = reinterpret_cast<char16_t*>(block + kPrefix);
    if (text)
        std::memcpy(chars, text, bytes);
    else
        std::memset(chars, 0, bytes);
    chars[len] = u'\0';
    return chars;
}

BSTR SysAllocString(const char16_t* text) {
    if (!text) return nullptr;
    return SysAllocStringLen(text, static_cast<UINT>(std::char_traits<char16_t>::length(text)));
}

void SysFreeString(BSTR text) {
    if (text) std::free(Header(text));
}

UINT SysStringByteLen(BSTR text) {
    return text ? *Header(text) : 0;
}

UINT SysStringLen(BSTR text) {
    return SysStringByteLen(text) / sizeof(char16_t);
}

// Names and keys are nearly always plain ASCII, whose UTF-16 form is each byte widened: those
// are converted in place in the new string, without the general converter's copy.
BSTR BstrFromUtf8(std::string_view text) {
    size_t ascii = 0;
    while (ascii < text.size() && static_cast<unsigned char>(text[ascii]) < 0x80) ++ascii;
    if (ascii == text.size() && text.size() <= UINT32_MAX) {
        BSTR out = SysAllocStringLen(nullptr, static_cast<UINT>(text.size()));
        if (!out) return nullptr;
        for (size_t i = 0; i < text.size(); ++i) out[i] = static_cast<char16_t>(text[i]);
        return out;
    }
    std::u16string wide = Utf8ToUtf16(text);
    return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

BSTR BstrFromUtf8(const char* text) {
    return BstrFromUtf8(text ? std::string_view(text) : std::string_view());
}

std::string Utf8FromBstr(BSTR text) {
    if (!text) return {};
    const size_t length = SysStringLen(text);
    size_t ascii = 0;
    while (ascii < length && text[ascii] < 0x80) ++ascii;
    if (ascii == length) {
        std::string out(length, '\0');
        for (size_t i = 0; i < length; ++i) out[i] = static_cast<char>(text[i]);
        return out;
    }
    return Utf16ToUtf8(std::u16string_view(text, length));
}
