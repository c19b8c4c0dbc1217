// XML parts of a workbook package: parsing with a nesting bound, and lookups by local name.
//
// Producers differ in namespace prefixes ("sheetData", "x:sheetData"), so elements and
// attributes are matched by their local name. Parsing keeps a text that is only blanks (a cell
// holding " " is a real value) and rejects documents nested deeper than `kMaxXmlDepth`, which
// no workbook needs and which would make later walks costly.
#pragma once

#include <pugixml.hpp>
#include <string>
#include <string_view>

inline constexpr int kMaxXmlDepth = 128;

// Parses `bytes` in place: they must outlive `document`. False with `error` saying why.
bool ParseXmlPart(std::string& bytes, const std::string& partName, pugi::xml_document& document,
                  std::string& error);

class ZipPackage;

// Reads the part out of the package and parses it into `document`; the part's bytes are kept in
// `bytes`, which must outlive `document`. False with `error` saying why.
bool ReadXmlPart(ZipPackage& package, const std::string& partName, std::string& bytes,
                 pugi::xml_document& document, std::string& error);

// A text of the file, quoted for an error message and cut to a readable length, so that a
// hostile file cannot make the message as large as itself.
std::string Quoted(std::string_view text);

// The name without its namespace prefix.
std::string_view LocalName(const char* name);

// The first child element with that local name (an empty node when none).
pugi::xml_node ChildByLocalName(pugi::xml_node parent, std::string_view name);

// The attribute with that local name (an empty attribute when none).
pugi::xml_attribute AttributeByLocalName(pugi::xml_node node, std::string_view name);
