// Workbook texts: shared-string items, inline strings and their escapes.
#include "platform/spreadsheet/stringitems.h"

#include <optional>

#include "platform/spreadsheet/xmlpart.h"
#include "platform/spreadsheet/zippackage.h"
#include "platform/win32/utf8.h"

namespace {

std::optional<unsigned> HexUnit(std::string_view text, std::size_t at) {
    if (at + 7 > text.size() || text[at] != '_' || text[at + 1] != 'x' || text[at + 6] != '_')
        return std::nullopt;
    unsigned unit = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        char c = text[i];
        unsigned digit = c >= '0' && c <= '9'   ? unsigned(c - '0')
                         : c >= 'a' && c <= 'f' ? unsigned(c - 'a' + 10)
                         : c >= 'A' && c <= 'F' ? unsigned(c - 'A' + 10)
                                                : 16u;
        if (digit == 16) return std::nullopt;
        unit = unit * 16 + digit;
    }
    return unit;
}

bool IsHighSurrogate(unsigned unit) {
    return unit >= 0xD800 && unit < 0xDC00;
}
bool IsLowSurrogate(unsigned unit) {
    return unit >= 0xDC00 && unit < 0xE000;
}

void AppendTextOf(std::string& out, pugi::xml_node t) {
    AppendDecodedText(out, t.text().get());
}

}  // namespace

std::string DecodeEscapedText(std::string_view text) {
    std::string out;
    AppendDecodedText(out, text);
    return out;
}

void AppendDecodedText(std::string& out, std::string_view text) {
    // Most texts are short and hold no escape: one look at each byte for the "_" that begins one.
    bool underscore = false;
    if (text.size() <= 32) {
        for (char c : text) underscore |= c == '_';
    } else {
        underscore = text.find("_x") != std::string_view::npos;
    }
    if (!underscore) {
        out.append(text);
        return;
    }
    out.reserve(out.size() + text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::optional<unsigned> unit = HexUnit(text, i);
        if (!unit || IsLowSurrogate(*unit)) {
            out += text[i++];
            continue;
        }
        if (IsHighSurrogate(*unit)) {
            std::optional<unsigned> low = HexUnit(text, i + 7);
            if (!low || !IsLowSurrogate(*low)) {  // a lone half is kept as written
                out += text[i++];
                continue;
            }
            AppendUtf8(out, 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00));
            i += 14;
            continue;
        }
        AppendUtf8(out, *unit);
        i += 7;
    }
}

bool IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = Utf8SequenceLength(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

void MakeValidUtf8(std::string& text) {
    if (!IsValidUtf8(text)) text = Utf16ToUtf8(Utf8ToUtf16(text));
}

std::string StringItemText(pugi::xml_node item) {
    std::string text;
    for (pugi::xml_node child : item.children()) {
        if (child.type() != pugi::node_element) continue;
        std::string_view name = LocalName(child.name());
        if (name == "t") {
            AppendTextOf(text, child);
        } else if (name == "r") {
            if (pugi::xml_node t = ChildByLocalName(child, "t")) AppendTextOf(text, t);
        }
    }
    return text;
}

bool ReadSharedStrings(ZipPackage& package, const std::string& partName, std::uint64_t maxStrings,
                       std::vector<std::string>& strings, std::string& error) {
    strings.clear();
    std::string bytes;
    pugi::xml_document document;
    auto listsTooMany = [&](std::string_view xml, std::string& why) {
        if (CountElementsNamed(xml, "si", maxStrings) <= maxStrings) return true;
        why = "the shared-string table lists more than " + std::to_string(maxStrings) +
              " strings (the most this reader takes) in the part \"" + partName + "\"";
        return false;
    };
    if (!ReadXmlPart(package, partName, bytes, document, error, listsTooMany)) return false;
    for (pugi::xml_node item : document.document_element().children())
        if (item.type() == pugi::node_element && LocalName(item.name()) == "si")
            strings.push_back(StringItemText(item));
    return true;
}
