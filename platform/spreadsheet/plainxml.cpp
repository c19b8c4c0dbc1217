// PlainXml: a strict pull scanner of plain XML that declines whatever is not plain.
#include "platform/spreadsheet/plainxml.h"

#include <array>
#include <cstring>
#include <utility>

namespace {

// Byte classes, one table lookup a byte.
enum : unsigned char { kBlank = 1, kNameStart = 2, kNameChar = 4, kNotInValue = 8 };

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
constexpr std::array<unsigned char, 256> kClasses = MakeClasses();

bool Is(char c, unsigned char what) {
    return (kClasses[static_cast<unsigned char>(c)] & what) != 0;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The end of the name that starts at `at` (which must be a name's first byte).
const char* NameEnd(const char* at, const char* end) {
    do ++at;
    while (at != end && Is(*at, kNameChar));
    return at;
}

bool SameName(std::string_view a, std::string_view b) {
    // Names are a few bytes: a loop costs less than a call to memcmp.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// The attributes from `p` up to the tag's end ("/>" or ">"), each plain and named once; `p` is
// then just past the tag.
bool ReadAttributes(const char*& p, const char* const end, PlainTag& tag) {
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

}  // namespace

bool PlainTag::Attribute(std::string_view wanted, std::string_view& value) const {
    for (int i = 0; i < attributeCount; ++i)
        if (SameName(attributeNames[i], wanted)) {
            value = attributeValues[i];
            return true;
        }
    value = {};
    return false;
}

bool ReadPlainStartTag(std::string_view xml, std::size_t& at, PlainTag& tag) {
    const char* const begin = xml.data();
    const char* const end = begin + xml.size();
    const char* p = begin + at + 1;
    if (p >= end || !Is(*p, kNameStart)) return false;  // "<!" and "<?" have no name
    const char* nameStart = p;
    p = NameEnd(p, end);
    tag.name = std::string_view(nameStart, static_cast<std::size_t>(p - nameStart));
    if (!ReadAttributes(p, end, tag)) return false;
    const std::size_t colon = tag.name.rfind(':');
    tag.localName = colon == std::string_view::npos ? tag.name : tag.name.substr(colon + 1);
    at = static_cast<std::size_t>(p - begin);
    return true;
}

bool ReadPlainEndTag(std::string_view xml, std::size_t& at, std::string_view name) {
    std::size_t i = at + 2;
    if (xml.size() <= i || xml.size() - i <= name.size() || xml[at] != '<' || xml[at + 1] != '/' ||
        !SameName(xml.substr(i, name.size()), name))
        return false;
    i += name.size();
    while (i < xml.size() && Is(xml[i], kBlank)) ++i;
    if (i >= xml.size() || xml[i] != '>') return false;
    at = i + 1;
    return true;
}

PlainXml::PlainXml(std::string_view xml) : xml_(xml) {
    // What the full parser reads in its own way is declined at once: a NUL (the end of its text),
    // a carriage return (a line end it rewrites), a character reference.
    if (std::memchr(xml.data(), '\0', xml.size()) || std::memchr(xml.data(), '\r', xml.size()) ||
        xml.find("&#") != std::string_view::npos) {
        Decline();
        return;
    }
    // An optional declaration of the version, UTF-8 and standalone, then the root.
    constexpr std::string_view kDeclaration = "<?xml";
    if (xml.substr(0, kDeclaration.size()) != kDeclaration) return;
    std::size_t end = xml.find("?>");
    if (end == std::string_view::npos) {
        Decline();
        return;
    }
    // The declaration's pseudo-attributes, read as a tag's: "?" stands where ">" would.
    std::string declaration(xml.substr(kDeclaration.size(), end - kDeclaration.size()));
    declaration.push_back('>');
    const char* p = declaration.data();
    PlainTag pseudo;
    if (declaration.size() < 2 || !Is(declaration[0], kBlank) ||
        !ReadAttributes(p, declaration.data() + declaration.size(), pseudo)) {
        Decline();
        return;
    }
    for (int i = 0; i < pseudo.attributeCount; ++i) {
        const std::string_view name = pseudo.attributeNames[i], value = pseudo.attributeValues[i];
        if ((name == "encoding" && !EqualsNoCase(value, "UTF-8")) ||
            (name != "version" && name != "encoding" && name != "standalone")) {
            Decline();
            return;
        }
    }
    at_ = end + 2;
}

PlainXml::Event PlainXml::ReadStartTag() {
    std::size_t at = at_;
    if (!ReadPlainStartTag(xml_, at, tag_)) return Decline();
    if (depth_ == 0 && started_) return Decline();  // a second root
    if (depth_ >= kMaxPlainDepth) return Decline();
    name_ = tag_.name;
    started_ = true;
    open_[depth_++] = name_;
    pendingEnd_ = tag_.selfClosing;
    at_ = at;
    return Event::Start;
}

PlainXml::Event PlainXml::ReadEndTag() {
    // Only the open element may close: its name, then blanks and ">".
    if (depth_ == 0) return Decline();
    const std::string_view open = open_[depth_ - 1];
    std::size_t at = at_;
    if (!ReadPlainEndTag(xml_, at, open)) return Decline();
    name_ = open;
    --depth_;
    at_ = at;
    return Event::End;
}

PlainXml::Event PlainXml::Next() {
    for (;;) {
        if (at_ == std::string_view::npos) return Event::Declined;
        if (pendingEnd_) {
            pendingEnd_ = false;
            name_ = open_[--depth_];
            return Event::End;
        }
        if (at_ >= xml_.size()) return depth_ == 0 && started_ ? Event::Done : Decline();
        if (xml_[at_] == '<') {
            if (at_ + 1 < xml_.size() && xml_[at_ + 1] == '/') return ReadEndTag();
            return ReadStartTag();
        }
        const void* found = std::memchr(xml_.data() + at_, '<', xml_.size() - at_);
        const std::size_t end = found ? static_cast<const char*>(found) - xml_.data() : xml_.size();
        text_ = xml_.substr(at_, end - at_);
        at_ = end;
        if (depth_ > 0) return Event::Text;
        // Outside the root only blanks may stand.
        for (char c : text_)
            if (!Is(c, kBlank)) return Decline();
    }
}

bool AppendPlainText(std::string_view raw, std::string& out) {
    for (std::size_t at = 0; at < raw.size();) {
        const void* found = std::memchr(raw.data() + at, '&', raw.size() - at);
        const std::size_t amp = found ? static_cast<const char*>(found) - raw.data() : raw.size();
        out.append(raw.data() + at, amp - at);
        if (amp == raw.size()) break;
        static constexpr std::pair<std::string_view, char> kEntities[] = {
            {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&apos;", '\''}, {"&quot;", '"'}};
        bool known = false;
        for (const auto& [entity, c] : kEntities)
            if (raw.substr(amp, entity.size()) == entity) {
                out.push_back(c);
                at = amp + entity.size();
                known = true;
                break;
            }
        if (!known) return false;
    }
    return true;
}
