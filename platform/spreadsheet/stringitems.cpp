// Workbook texts: shared-string items, inline strings and their escapes.
#include "platform/spreadsheet/stringitems.h"

#include <optional>

#include "platform/spreadsheet/plainxml.h"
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

namespace {

// The table read straight from its text with PlainXml, without a tree, as the full parser's
// reading below takes it: the <si> children of the root, each the texts of its <t> children and
// of the first <t> of each run <r>, in order. False when the scanner declines the part or it
// lists more than `maxStrings` items (every element named "si" counts, wherever it stands, as in
// the raw count): the full parser then reads it, and says why it refuses it.
bool ReadPlainStrings(std::string_view xml, std::uint64_t maxStrings, std::vector<std::string>& strings) {
    // Depths of the scanner (the root is 1) at which each element of interest opens.
    enum : int { kItem = 2, kPart, kRunText };
    PlainXml scanner(xml);
    std::uint64_t items = 0;
    bool inItem = false, inRun = false, runHasText = false;
    std::string scratch;
    std::string_view text;
    for (;;) {
        const PlainXml::Event event = scanner.Next();
        if (event == PlainXml::Event::Declined) return false;
        if (event == PlainXml::Event::Done) return true;
        if (event == PlainXml::Event::Text) continue;
        const int depth = scanner.Depth();
        if (event == PlainXml::Event::End) {
            // `depth` is the depth of the closed element's parent.
            if (depth < kPart) inRun = false;
            if (depth < kItem) inItem = false;
            continue;
        }
        const std::string_view name = scanner.LocalName();
        if (name == "si" && ++items > maxStrings) return false;
        if (depth == kItem) {
            inItem = name == "si";
            if (inItem) strings.emplace_back();
        } else if (depth == kPart && inItem) {
            if (name == "t") {
                if (!scanner.LeafText(scratch, text)) return false;
                AppendDecodedText(strings.back(), text);
            } else if (name == "r") {
                inRun = true;
                runHasText = false;
            }
        } else if (depth == kRunText && inRun && name == "t" && !runHasText) {
            // A run's text is its first <t>.
            if (!scanner.LeafText(scratch, text)) return false;
            AppendDecodedText(strings.back(), text);
            runHasText = true;
        }
    }
}

}  // namespace

bool ReadSharedStrings(ZipPackage& package, const std::string& partName, std::uint64_t maxStrings,
                       std::vector<std::string>& strings, std::string& error) {
    strings.clear();
    std::string bytes;
    if (!package.ReadPart(partName, bytes)) {
        error = package.Error();
        return false;
    }
    if (ReadPlainStrings(bytes, maxStrings, strings)) return true;
    // Not plain, or too many: the full parser reads the part from its bytes, and says why.
    strings.clear();
    pugi::xml_document document;
    auto listsTooMany = [&](std::string_view xml, std::string& why) {
        if (CountElementsNamed(xml, "si", maxStrings) <= maxStrings) return true;
        why = "the shared-string table lists more than " + std::to_string(maxStrings) +
              " strings (the most this reader takes) in the part \"" + partName + "\"";
        return false;
    };
    if (!ParseReadXmlPart(package, partName, bytes, document, error, listsTooMany)) return false;
    for (pugi::xml_node item : document.document_element().children())
        if (item.type() == pugi::node_element && LocalName(item.name()) == "si")
            strings.push_back(StringItemText(item));
    return true;
}
