// Texts of a workbook: shared-string items, inline strings and the escapes they may carry.
//
// A string item is either one <t> or a series of rich-text runs <r><t>...</t></r>, whose text is
// the concatenation of the runs' texts; phonetic hints (<rPh>) are not part of the text. A
// character that XML cannot carry is written "_xHHHH_" (a UTF-16 code unit in hexadecimal);
// those escapes are decoded into UTF-8, and "_x005F_" stands for a literal underscore.
#pragma once

#include <cstdint>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

class ZipPackage;

// The text of an <si> or <is> element.
std::string StringItemText(pugi::xml_node item);

// Text with its "_xHHHH_" escapes decoded.
std::string DecodeEscapedText(std::string_view text);
// The same, appended to `out`.
void AppendDecodedText(std::string& out, std::string_view text);

// Whether the text is UTF-8 throughout.
bool IsValidUtf8(std::string_view text);

// Makes a cell's text UTF-8 throughout: each invalid byte sequence (a file that says UTF-8 and
// holds another encoding) becomes U+FFFD, as a conversion to UTF-16 makes it. Every way of
// reading the cell then gives the same text.
void MakeValidUtf8(std::string& text);

// Reads the shared-string table of a workbook; false with `error` saying why. A table of more
// than `maxStrings` items is refused before it is parsed.
bool ReadSharedStrings(ZipPackage& package, const std::string& partName, std::uint64_t maxStrings,
                       std::vector<std::string>& strings, std::string& error);
