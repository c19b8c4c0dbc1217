// XML parts of a workbook package: parsing with a nesting bound, and lookups by local name.
//
// Producers differ in namespace prefixes ("sheetData", "x:sheetData"), so elements and
// attributes are matched by their local name. Parsing keeps a text that is only blanks (a cell
// holding " " is a real value) and rejects documents nested deeper than `kMaxXmlDepth`, which
// no workbook needs and which would make later walks costly.
#pragma once

#include <cstdint>
#include <functional>
#include <pugixml.hpp>
#include <string>
#include <string_view>

inline constexpr int kMaxXmlDepth = 128;

// Parses `bytes` in place: they must outlive `document`. False with `error` saying why.
bool ParseXmlPart(std::string& bytes, const std::string& partName, pugi::xml_document& document,
                  std::string& error);

class ZipPackage;

// A look at a part's raw bytes before they are parsed; false with `error` saying why the part is
// refused. The tree of a document costs some 64 bytes an element, so a reader that limits what a
// part may list counts it here, where a part of tiny elements costs no more than its bytes.
using XmlPartCheck = std::function<bool(std::string_view bytes, std::string& error)>;

// How many elements of `xml` have the local name `name` (in any namespace), counted on the raw
// text without parsing, so that a part can be refused before its tree is built. A tag inside a
// comment or CDATA counts too, so this is an upper bound. Counting stops past `enough`.
std::uint64_t CountElementsNamed(std::string_view xml, std::string_view name, std::uint64_t enough);

// Reads the part out of the package, runs `check` on its bytes (when given) and parses it into
// `document`; the part's bytes are kept in `bytes`, which must outlive `document`. False with
// `error` saying why.
bool ReadXmlPart(ZipPackage& package, const std::string& partName, std::string& bytes,
                 pugi::xml_document& document, std::string& error, const XmlPartCheck& check = {});

// The same for a part whose bytes the caller has read already (and not changed): the package is
// only read again to place a fault of the XML by line and column.
bool ParseReadXmlPart(ZipPackage& package, const std::string& partName, std::string& bytes,
                      pugi::xml_document& document, std::string& error, const XmlPartCheck& check = {});

// A text of the file, quoted for an error message and cut to a readable length, so that a
// hostile file cannot make the message as large as itself.
std::string Quoted(std::string_view text);

// The name without its namespace prefix.
std::string_view LocalName(const char* name);

// The first child element with that local name (an empty node when none).
pugi::xml_node ChildByLocalName(pugi::xml_node parent, std::string_view name);

// The attribute with that local name (an empty attribute when none).
pugi::xml_attribute AttributeByLocalName(pugi::xml_node node, std::string_view name);
