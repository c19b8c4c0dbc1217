// XML parts of a workbook package: a bounded parse and lookups by local name.
#include "platform/spreadsheet/xmlpart.h"

#include <algorithm>

#include "platform/spreadsheet/zippackage.h"
#include "platform/win32/utf8.h"

namespace {

// Depth of the element tree, walked without recursion so that depth cannot exhaust the stack.
bool DeeperThan(const pugi::xml_document& document, int limit) {
    pugi::xml_node node = document.first_child();
    int depth = 1;
    while (node) {
        if (depth > limit) return true;
        if (pugi::xml_node child = node.first_child()) {
            node = child;
            ++depth;
            continue;
        }
        while (node && !node.next_sibling()) {
            node = node.parent();
            --depth;
        }
        if (node) node = node.next_sibling();
    }
    return false;
}

// The offset of the first character reference to U+0000 ("&#0;", "&#x00;"), or npos. XML does
// not allow the character, and the parser would write it into the text, where it would cut a
// name short without a word.
std::size_t NulReferenceAt(std::string_view bytes) {
    for (std::size_t at = bytes.find("&#"); at != std::string_view::npos; at = bytes.find("&#", at + 2)) {
        std::size_t i = at + 2;
        bool hex = i < bytes.size() && (bytes[i] == 'x' || bytes[i] == 'X');
        if (hex) ++i;
        std::size_t digits = i;
        while (i < bytes.size() && bytes[i] == '0') ++i;
        if (i > digits && i < bytes.size() && bytes[i] == ';') return at;
    }
    return std::string_view::npos;
}

// "line L, column C" of a byte of a text (the column counts characters, not bytes).
std::string LineAndColumn(const std::string& text, size_t at) {
    at = std::min(at, text.size());
    size_t line = 1, column = 1;
    for (size_t i = 0; i < at; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// What is wrong, in our own words, for each way the XML parser can refuse a part.
const char* XmlProblem(pugi::xml_parse_status status) {
    switch (status) {
        case pugi::status_out_of_memory:
            return "there is not enough memory to read it";
        case pugi::status_unrecognized_tag:
            return "a tag that XML does not know";
        case pugi::status_bad_pi:
            return "a broken processing instruction or declaration";
        case pugi::status_bad_comment:
            return "a broken comment";
        case pugi::status_bad_cdata:
            return "a broken CDATA section";
        case pugi::status_bad_doctype:
            return "a broken document type declaration";
        case pugi::status_bad_pcdata:
            return "broken character data";
        case pugi::status_bad_start_element:
            return "a broken start tag";
        case pugi::status_bad_attribute:
            return "a broken attribute";
        case pugi::status_bad_end_element:
            return "a broken end tag";
        case pugi::status_end_element_mismatch:
            return "an end tag that does not match its start tag";
        case pugi::status_no_document_element:
            return "no root element";
        default:
            return "text that is not XML";
    }
}

// Parses in place. On malformed XML `malformedAt` is the byte where the parser stopped and
// `error` is left open for the caller to add that place and ")".
bool Parse(std::string& bytes, const std::string& partName, pugi::xml_document& document, std::string& error,
           ptrdiff_t* malformedAt) {
    // Embedding a value in its element saves a node per cell, a third of the tree of a sheet.
    if (std::size_t at = NulReferenceAt(bytes); at != std::string_view::npos) {
        error = "the part \"" + partName + "\" holds a reference to the character U+0000 at byte " +
                std::to_string(at) + ", which XML does not allow";
        return false;
    }
    constexpr unsigned options =
        pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_embed_pcdata;
    pugi::xml_parse_result result =
        document.load_buffer_inplace(bytes.data(), bytes.size(), options, pugi::encoding_auto);
    if (!result) {
        error = "the part \"" + partName + "\" is not well-formed XML (" + XmlProblem(result.status);
        *malformedAt = result.offset;
        return false;
    }
    if (!document.document_element()) {
        error = "the part \"" + partName + "\" has no root element";
        return false;
    }
    if (DeeperThan(document, kMaxXmlDepth)) {
        error =
            "the part \"" + partName + "\" is nested deeper than " + std::to_string(kMaxXmlDepth) + " levels";
        return false;
    }
    return true;
}

}  // namespace

bool ParseXmlPart(std::string& bytes, const std::string& partName, pugi::xml_document& document,
                  std::string& error) {
    ptrdiff_t malformedAt = -1;
    if (Parse(bytes, partName, document, error, &malformedAt)) return true;
    if (malformedAt >= 0) error += " at byte " + std::to_string(malformedAt) + ")";
    return false;
}

std::string Quoted(std::string_view text) {
    constexpr std::size_t kShown = 64;
    std::size_t cut = Utf8CutLength(text, kShown);
    std::string quoted = "\"";
    quoted.append(text.substr(0, cut));
    if (cut < text.size()) quoted.append("...");
    quoted.push_back('"');
    return quoted;
}

std::string_view LocalName(const char* name) {
    std::string_view text(name);
    std::size_t colon = text.rfind(':');
    return colon == std::string_view::npos ? text : text.substr(colon + 1);
}

pugi::xml_node ChildByLocalName(pugi::xml_node parent, std::string_view name) {
    for (pugi::xml_node child : parent.children())
        if (child.type() == pugi::node_element && LocalName(child.name()) == name) return child;
    return {};
}

pugi::xml_attribute AttributeByLocalName(pugi::xml_node node, std::string_view name) {
    for (pugi::xml_attribute attribute : node.attributes())
        if (LocalName(attribute.name()) == name) return attribute;
    return {};
}

std::uint64_t CountElementsNamed(std::string_view xml, std::string_view name, std::uint64_t enough) {
    std::uint64_t count = 0;
    for (std::size_t at = xml.find('<'); at != std::string_view::npos && count <= enough;
         at = xml.find('<', at + 1)) {
        std::size_t start = at + 1, end = start;
        while (end < xml.size() && xml[end] != '>' && xml[end] != '/' && xml[end] != ' ' &&
               xml[end] != '\t' && xml[end] != '\r' && xml[end] != '\n')
            ++end;
        std::string_view tag = xml.substr(start, end - start);
        if (std::size_t colon = tag.rfind(':'); colon != std::string_view::npos) tag.remove_prefix(colon + 1);
        if (tag == name) ++count;
    }
    return count;
}

bool ReadXmlPart(ZipPackage& package, const std::string& partName, std::string& bytes,
                 pugi::xml_document& document, std::string& error, const XmlPartCheck& check) {
    if (!package.ReadPart(partName, bytes)) {
        error = package.Error();
        return false;
    }
    return ParseReadXmlPart(package, partName, bytes, document, error, check);
}

bool ParseReadXmlPart(ZipPackage& package, const std::string& partName, std::string& bytes,
                      pugi::xml_document& document, std::string& error, const XmlPartCheck& check) {
    if (check && !check(bytes, error)) return false;
    ptrdiff_t malformedAt = -1;
    if (Parse(bytes, partName, document, error, &malformedAt)) return true;
    if (malformedAt < 0) return false;
    // The parse changed the bytes in place, so the line and column are counted on a fresh copy.
    std::string original;
    bool reread = package.ReadPart(partName, original);
    error += reread ? " at " + LineAndColumn(original, malformedAt) + ")"
                    : " at byte " + std::to_string(malformedAt) + ")";
    return false;
}
