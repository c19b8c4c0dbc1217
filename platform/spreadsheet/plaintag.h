// The plain rules for one tag of XML, shared by the pull scanner (plainxml.h) and the sheet
// reader's fast way through a row (worksheetcells.cpp).
//
// A plain start tag is "<", a name of [A-Za-z_:][A-Za-z0-9_:.-]*, attributes each after a blank
// (name, "=", a value in single or double quotes without "<", "&", a tab or a line feed), each
// named once and at most 16 of them, then ">" or "/>"; blanks may stand around "=" and before the
// end. A plain end tag is "</", the open element's name, blanks and ">". The readers never read
// outside the text they are given and never allocate; the views they answer point into that text.
// They are inline because a sheet's every cell passes through them.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace plaintag {

// Byte classes, one table lookup a byte.
enum : unsigned char {
    kBlank = 1,
    kNameStart = 2,
    kNameChar = 4,
    kNotInValue = 8,
    kDoubleQuote = 16,
    kSingleQuote = 32
};

constexpr std::array<unsigned char, 256> MakeClasses() {
    std::array<unsigned char, 256> classes{};
    for (int c = 'A'; c <= 'Z'; ++c) classes[c] = kNameStart | kNameChar;
    for (int c = 'a'; c <= 'z'; ++c) classes[c] = kNameStart | kNameChar;
    for (int c = '0'; c <= '9'; ++c) classes[c] = kNameChar;
    classes['_'] = classes[':'] = kNameStart | kNameChar;
    classes['.'] = classes['-'] = kNameChar;
    classes[' '] = kBlank;
    // The full parser turns tabs and line feeds in a value into spaces and replaces entities;
    // a plain value has none of them, and no "<".
    classes['\t'] = classes['\n'] = kBlank | kNotInValue;
    classes['<'] = classes['&'] = kNotInValue;
    return classes;
}
inline constexpr std::array<unsigned char, 256> kClasses = MakeClasses();

inline bool Is(char c, unsigned char what) {
    return (kClasses[static_cast<unsigned char>(c)] & what) != 0;
}

// The end of the name that starts at `at` (which must be a name's first byte).
inline const char* NameEnd(const char* at, const char* end) {
    do ++at;
    while (at != end && Is(*at, kNameChar));
    return at;
}

inline bool SameName(std::string_view a, std::string_view b) {
    // Names are a few bytes: a loop costs less than a call to memcmp.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

}  // namespace plaintag

// One start tag of plain text: its name and attributes, as views into the text.
struct PlainTag {
    // A tag with more attributes is declined; no part that is read this way has so many.
    static constexpr int kMostAttributes = 16;

    std::string_view name;       // prefix included
    std::string_view localName;  // without its namespace prefix
    bool selfClosing = false;
    int attributeCount = 0;
    std::string_view attributeNames[kMostAttributes], attributeValues[kMostAttributes];

    // The raw value of the attribute `name` (matched whole, prefix included). False when the tag
    // has none; `value` is then empty.
    bool Attribute(std::string_view wanted, std::string_view& value) const {
        for (int i = 0; i < attributeCount; ++i)
            if (plaintag::SameName(attributeNames[i], wanted)) {
                value = attributeValues[i];
                return true;
            }
        value = {};
        return false;
    }
};

// The attributes from `p` up to the tag's end ("/>" or ">"); `p` is then just past the tag.
inline bool ReadPlainAttributes(const char*& p, const char* const end, PlainTag& tag) {
    using namespace plaintag;
    tag.attributeCount = 0;
    tag.selfClosing = false;
    for (;;) {
        if (p == end) return false;
        if (*p == '>') {
            ++p;
            return true;
        }
        if (*p == '/') {
            if (p + 1 == end || p[1] != '>') return false;
            tag.selfClosing = true;
            p += 2;
            return true;
        }
        // An attribute stands after a blank.
        if (!Is(*p, kBlank)) return false;
        do ++p;
        while (p != end && Is(*p, kBlank));
        if (p == end || !Is(*p, kNameStart)) continue;  // the tag's end, after blanks
        const char* nameStart = p;
        p = NameEnd(p, end);
        const std::string_view name(nameStart, static_cast<std::size_t>(p - nameStart));
        while (p != end && Is(*p, kBlank)) ++p;
        if (p == end || *p != '=') return false;
        ++p;
        while (p != end && Is(*p, kBlank)) ++p;
        if (p == end || (*p != '"' && *p != '\'')) return false;
        const char quote = *p++;
        const char* valueStart = p;
        for (; p != end && *p != quote; ++p)
            if (Is(*p, kNotInValue)) return false;
        if (p == end) return false;
        // The full parser keeps every copy of a name given twice, and its readers take the first
        // or the last: a plain tag names each attribute once.
        if (tag.attributeCount == PlainTag::kMostAttributes) return false;
        for (int i = 0; i < tag.attributeCount; ++i)
            if (SameName(tag.attributeNames[i], name)) return false;
        tag.attributeNames[tag.attributeCount] = name;
        tag.attributeValues[tag.attributeCount++] =
            std::string_view(valueStart, static_cast<std::size_t>(p - valueStart));
        ++p;
        // The next byte must be a blank or the tag's end: checked at the top of the loop.
    }
}

// The start tag whose "<" is at `at`; false when it is not plain, else `at` is just past it.
inline bool ReadPlainStartTag(std::string_view xml, std::size_t& at, PlainTag& tag) {
    using namespace plaintag;
    const char* const begin = xml.data();
    const char* const end = begin + xml.size();
    const char* p = begin + at + 1;
    if (p >= end || !Is(*p, kNameStart)) return false;  // "<!" and "<?" have no name
    const char* nameStart = p;
    p = NameEnd(p, end);
    tag.name = std::string_view(nameStart, static_cast<std::size_t>(p - nameStart));
    if (p != end && *p == '>') {  // most tags of a sheet's cells have no attributes
        tag.attributeCount = 0;
        tag.selfClosing = false;
        ++p;
    } else if (!ReadPlainAttributes(p, end, tag)) {
        return false;
    }
    std::size_t colon = tag.name.size();
    while (colon > 0 && tag.name[colon - 1] != ':') --colon;
    tag.localName = tag.name.substr(colon);
    at = static_cast<std::size_t>(p - begin);
    return true;
}

// The end tag "</name>" at `at`; false when it is not that, else `at` is just past it.
inline bool ReadPlainEndTag(std::string_view xml, std::size_t& at, std::string_view name) {
    std::size_t i = at + 2;
    if (xml.size() <= i || xml.size() - i <= name.size() || xml[at] != '<' || xml[at + 1] != '/' ||
        !plaintag::SameName(xml.substr(i, name.size()), name))
        return false;
    i += name.size();
    while (i < xml.size() && plaintag::Is(xml[i], plaintag::kBlank)) ++i;
    if (i >= xml.size() || xml[i] != '>') return false;
    at = i + 1;
    return true;
}
