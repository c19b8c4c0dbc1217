// One worksheet's cells read from its part into a table sorted by position.
#include "platform/spreadsheet/worksheetcells.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include "platform/spreadsheet/plainxml.h"
#include "platform/spreadsheet/stringitems.h"
#include "platform/spreadsheet/xmlpart.h"
#include "platform/spreadsheet/zippackage.h"
#include "platform/win32/plaintext.h"

namespace {

// The row of a cell's key (CellRef::Key).
std::uint32_t CellRowOf(std::uint64_t key) {
    return static_cast<std::uint32_t>(key >> 16);
}

// What a <c> element says, whichever reader found it: its "r" and "t" attributes, the text of
// its last <v> and <f>, and the text of its last <is>.
struct CellFields {
    bool hasReference = false;
    std::string_view reference;
    std::string_view type;
    bool hasValue = false;
    std::string_view value;
    bool hasFormula = false;
    std::string_view formula;
    bool formulaShared = false;  // the formula's "t" is "shared"
    bool hasInline = false;
    std::string_view inlineText;
};

// The fields of a cell of the parsed tree, gathered in one pass over its attributes and children.
struct TreeCell {
    CellFields fields;
    std::string inlineText;

    explicit TreeCell(pugi::xml_node c) {
        for (pugi::xml_attribute attribute : c.attributes()) {
            std::string_view name = attribute.name();
            if (name == "r") {
                fields.hasReference = true;
                fields.reference = attribute.value();
            } else if (name == "t") {
                fields.type = attribute.value();
            }
        }
        pugi::xml_node inlineString;
        for (pugi::xml_node child : c.children()) {
            if (child.type() != pugi::node_element) continue;
            std::string_view name = LocalName(child.name());
            if (name == "v") {
                fields.hasValue = true;
                fields.value = child.text().get();
            } else if (name == "f") {
                fields.hasFormula = true;
                fields.formula = child.text().get();
                fields.formulaShared = std::string_view(child.attribute("t").value()) == "shared";
            } else if (name == "is") {
                inlineString = child;
            }
        }
        if (inlineString && fields.type == "inlineStr") {
            inlineText = StringItemText(inlineString);
            fields.hasInline = true;
            fields.inlineText = inlineText;
        }
    }
};

struct SheetReader {
    const std::string& partName;
    const std::vector<std::string>& sharedStrings;
    const ZipLimits& limits;
    WorksheetCells& cells;
    std::string& error;
    std::uint32_t row = 0;
    std::uint32_t column = 0;
    std::uint64_t rowsRead = 0;

    bool Fail(const std::string& what) {
        error = what + " in the part \"" + partName + "\"";
        return false;
    }

    // A <row>, with its "r" attribute when it has one; its cells follow.
    bool StartRow(bool hasNumber, std::string_view number);
    bool ReadCell(const CellFields& cell);
    bool Position(const CellFields& cell, CellRef& ref);
    bool Value(const CellFields& cell, const CellRef& ref, CellValue& value);
    void Formula(const CellFields& cell, const CellRef& ref);
};

std::optional<std::uint64_t> ParseUnsigned(std::string_view text) {
    std::uint64_t number = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return number;
}

bool SheetReader::StartRow(bool hasNumber, std::string_view number) {
    if (++rowsRead > limits.maxSheetRows)
        return Fail("the sheet lists more than " + std::to_string(limits.maxSheetRows) +
                    " rows (the most this reader takes)");
    if (hasNumber) {
        std::optional<std::uint64_t> parsed = ParseUnsigned(number);
        if (!parsed || *parsed < 1 || *parsed > kMaxSheetRow)
            return Fail("the row number " + Quoted(number) + " is not valid");
        row = static_cast<std::uint32_t>(*parsed);
    } else {
        ++row;  // rows without a number follow the previous one
        if (row > kMaxSheetRow) return Fail("a row lies below the last row of a sheet");
    }
    column = 0;
    return true;
}

bool SheetReader::Position(const CellFields& cell, CellRef& ref) {
    if (cell.hasReference) {
        std::optional<CellRef> parsed = ParseCellRef(cell.reference);
        if (!parsed) return Fail("the cell reference " + Quoted(cell.reference) + " is not valid");
        ref = *parsed;
    } else {
        // Cells without a reference follow the previous cell of their row.
        if (row == 0 || column >= kMaxSheetColumn) return Fail("a cell without a reference");
        ref = CellRef{row, column + 1};
    }
    row = ref.row;
    column = ref.column;
    return true;
}

bool SheetReader::ReadCell(const CellFields& cell) {
    if (cells.values.size() >= limits.maxSheetCells)
        return Fail("the sheet lists more than " + std::to_string(limits.maxSheetCells) +
                    " cells (the most this reader takes)");
    CellRef ref;
    if (!Position(cell, ref)) return false;
    CellValue value;
    if (!Value(cell, ref, value)) return false;
    // A name is a C string further on: "E1_x0000_x" would be cut to "E1" and merge with it.
    if (const auto* text = std::get_if<std::string>(&value); text && text->find('\0') != std::string::npos)
        return Fail("the cell " + FormatCellRef(ref.row, ref.column) +
                    " holds a text with the character U+0000 (written _x0000_)");
    if (auto* text = std::get_if<std::string>(&value)) MakeValidUtf8(*text);
    if (auto* bad = std::get_if<CellError>(&value)) MakeValidUtf8(bad->text);
    Formula(cell, ref);
    cells.values.emplace_back(ref.Key(), std::move(value));
    return true;
}

bool SheetReader::Value(const CellFields& cell, const CellRef& ref, CellValue& value) {
    std::string_view type = cell.type;
    if (type == "inlineStr") {
        if (cell.hasInline) value = std::string(cell.inlineText);
        return true;
    }
    if (!cell.hasValue) return true;  // no value: an empty cell (a formula not yet calculated, say)
    std::string_view text = cell.value;
    auto where = [&ref] { return " of the cell " + FormatCellRef(ref.row, ref.column); };
    if (type.empty() || type == "n") {
        if (text.empty()) return true;
        std::optional<double> number = ParseDecimalNumber(text);
        if (!number) return Fail("the number " + Quoted(text) + where() + " is not valid");
        value = *number;
    } else if (type == "s") {
        std::optional<std::uint64_t> index = ParseUnsigned(text);
        if (!index || *index >= sharedStrings.size())
            return Fail("the shared-string index " + Quoted(text) + where() + " is not in the table of " +
                        std::to_string(sharedStrings.size()) + " strings");
        value = sharedStrings[static_cast<std::size_t>(*index)];
    } else if (type == "str" || type == "d") {
        value = DecodeEscapedText(text);
    } else if (type == "b") {
        bool isTrue = text == "1" || text == "true";
        if (!isTrue && text != "0" && text != "false")
            return Fail("the boolean " + Quoted(text) + where() + " is not valid");
        value = isTrue;
    } else if (type == "e") {
        value = CellError{std::string(text)};
    } else {
        return Fail("the cell type " + Quoted(type) + where() + " is not known");
    }
    return true;
}

void SheetReader::Formula(const CellFields& cell, const CellRef& ref) {
    if (!cell.hasFormula) return;
    CellFormula formula{std::string(cell.formula), cell.formulaShared};
    // The cell that writes a shared formula out is its own formula; the others only point to it.
    if (formula.shared && !formula.text.empty()) formula.shared = false;
    cells.formulas.insert_or_assign(ref.Key(), std::move(formula));
}

// Producers write cells in row order, so sorting is rarely needed; when it is, a stable sort
// keeps the cells written twice in file order, and the last of each key wins.
void SortByPosition(std::vector<std::pair<std::uint64_t, CellValue>>& values) {
    auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
    auto sameKey = [](const auto& a, const auto& b) { return a.first == b.first; };
    if (std::adjacent_find(values.begin(), values.end(),
                           [](const auto& a, const auto& b) { return a.first >= b.first; }) == values.end())
        return;
    std::stable_sort(values.begin(), values.end(), byKey);
    std::reverse(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end(), sameKey), values.end());
    std::reverse(values.begin(), values.end());
}

}  // namespace

const CellValue* WorksheetCells::Find(const CellRef& ref) const {
    const std::uint64_t key = ref.Key();
    auto first = values.begin(), last = values.end();
    if (!rowStarts.empty()) {
        if (ref.row + 1 >= rowStarts.size()) return nullptr;
        first = values.begin() + rowStarts[ref.row];
        last = values.begin() + rowStarts[ref.row + 1];
    }
    auto found = std::lower_bound(first, last, key,
                                  [](const auto& entry, std::uint64_t k) { return entry.first < k; });
    return found != last && found->first == key ? &found->second : nullptr;
}

void WorksheetCells::IndexRows() {
    rowStarts.clear();
    const std::uint32_t lastRow = values.empty() ? 0 : CellRowOf(values.back().first);
    if (lastRow > 4 * values.size() + 1024) return;
    rowStarts.assign(static_cast<std::size_t>(lastRow) + 2, static_cast<std::uint32_t>(values.size()));
    for (std::size_t i = values.size(); i-- > 0;)
        rowStarts[CellRowOf(values[i].first)] = static_cast<std::uint32_t>(i);
    // A row without cells starts where the next row does.
    for (std::size_t row = lastRow + 1; row-- > 0;)
        rowStarts[row] = std::min(rowStarts[row], rowStarts[row + 1]);
}

namespace {

// The text of a leaf element whose Start was the scanner's last event, entities replaced, up to
// and with its End; false when the element holds other elements or an unknown entity. `text` views
// the part's own bytes, or `scratch` when entities had to be replaced.
bool LeafText(PlainXml& xml, std::string& scratch, std::string_view& text) {
    text = std::string_view("", 0);
    if (xml.SelfClosing()) return xml.Next() == PlainXml::Event::End;
    PlainXml::Event event = xml.Next();
    if (event == PlainXml::Event::Text) {
        const std::string_view raw = xml.RawText();
        if (raw.find('&') == std::string_view::npos) {
            text = raw;
        } else {
            scratch.clear();
            if (!AppendPlainText(raw, scratch)) return false;
            text = scratch;
        }
        event = xml.Next();
    }
    return event == PlainXml::Event::End;
}

// The sheet read straight from its text with PlainXml, without a tree. False when the scanner
// declines the part or any cell or limit fails: the caller then reads the part with the full
// parser, which reports the exact reason in the same order as it always has.
bool ReadPlainSheet(std::string_view xmlText, SheetReader& reader, const ZipLimits& limits) {
    // Depths of the scanner (the root is 1) at which each element of interest opens.
    enum : int { kRoot = 1, kSheetData, kRow, kCell, kCellPart, kRun, kRunText };
    PlainXml xml(xmlText);
    // Every element named "row" or "c" counts against the limits, wherever it stands, as the
    // count on the raw text before a tree is built does.
    std::uint64_t rowTags = 0, cellTags = 0;
    bool sheetDataSeen = false, inSheetData = false, inRow = false, inCell = false, inInline = false;
    bool inRun = false, runHasText = false;
    CellFields cell;
    std::string value, formula, inlineText, scratch;
    std::string_view text;
    for (;;) {
        const PlainXml::Event event = xml.Next();
        if (event == PlainXml::Event::Declined) return false;
        if (event == PlainXml::Event::Done) return true;
        if (event == PlainXml::Event::Text) continue;
        const int depth = xml.Depth();
        if (event == PlainXml::Event::End) {
            // `depth` is the depth of the closed element's parent.
            if (depth < kRun) inRun = false;
            if (depth < kCellPart) inInline = false;
            if (inCell && depth < kCell) {
                inCell = false;
                cell.inlineText = inlineText;
                if (!reader.ReadCell(cell)) return false;
            }
            if (depth < kRow) inRow = false;
            if (depth < kSheetData) inSheetData = false;
            continue;
        }
        const std::string_view name = xml.LocalName();
        if (name == "row" && ++rowTags > limits.maxSheetRows) return false;
        if (name == "c" && ++cellTags > limits.maxSheetCells) return false;
        if (depth == kRoot) {
            if (name != "worksheet") return false;
        } else if (depth == kSheetData) {
            // The first <sheetData> holds the cells.
            if (name == "sheetData" && !sheetDataSeen) inSheetData = sheetDataSeen = true;
        } else if (depth == kRow && inSheetData && name == "row") {
            std::string_view number;
            const bool numbered = xml.Attribute("r", number);
            if (!reader.StartRow(numbered, number)) return false;
            inRow = true;
        } else if (depth == kCell && inRow && name == "c") {
            cell = CellFields();
            cell.hasReference = xml.Attribute("r", cell.reference);
            xml.Attribute("t", cell.type);
            inlineText.clear();
            inCell = true;
        } else if (depth == kCellPart && inCell) {
            // The last <v>, <f> and <is> of a cell count.
            if (name == "v") {
                if (!LeafText(xml, value, cell.value)) return false;
                cell.hasValue = true;
            } else if (name == "f") {
                std::string_view kind;
                cell.formulaShared = xml.Attribute("t", kind) && kind == "shared";
                if (!LeafText(xml, formula, cell.formula)) return false;
                cell.hasFormula = true;
            } else if (name == "is") {
                inlineText.clear();
                cell.hasInline = inInline = true;
            }
        } else if (depth == kRun && inInline) {
            if (name == "t") {
                if (!LeafText(xml, scratch, text)) return false;
                inlineText += DecodeEscapedText(text);
            } else if (name == "r") {
                inRun = true;
                runHasText = false;
            }
        } else if (depth == kRunText && inRun && name == "t" && !runHasText) {
            // A run's text is its first <t>.
            if (!LeafText(xml, scratch, text)) return false;
            inlineText += DecodeEscapedText(text);
            runHasText = true;
        }
    }
}

}  // namespace

bool ReadWorksheet(ZipPackage& package, const std::string& partName,
                   const std::vector<std::string>& sharedStrings, const ZipLimits& limits,
                   WorksheetCells& cells, std::string& error) {
    cells = {};
    std::string bytes;
    if (!package.ReadPart(partName, bytes)) {
        error = package.Error();
        return false;
    }
    // A cell takes at least a dozen bytes of XML; reserving spares the copies of a growing table.
    const std::size_t expectedCells = bytes.size() / 48;
    {
        cells.values.reserve(expectedCells);
        SheetReader reader{partName, sharedStrings, limits, cells, error};
        if (ReadPlainSheet(bytes, reader, limits)) {
            SortByPosition(cells.values);
            cells.IndexRows();
            return true;
        }
    }
    // Not plain, or refused: the full parser reads the part again from its bytes, and says why.
    cells = {};
    error.clear();
    pugi::xml_document document;
    // The limits are checked on the raw text first: a sheet of a million empty rows compresses to
    // a few kilobytes, and its tree alone would take hundreds of megabytes.
    auto listsTooMany = [&](std::string_view xml, std::string& why) {
        if (CountElementsNamed(xml, "row", limits.maxSheetRows) > limits.maxSheetRows)
            why = "the sheet lists more than " + std::to_string(limits.maxSheetRows) + " rows";
        else if (CountElementsNamed(xml, "c", limits.maxSheetCells) > limits.maxSheetCells)
            why = "the sheet lists more than " + std::to_string(limits.maxSheetCells) + " cells";
        else
            return true;
        why += " (the most this reader takes) in the part \"" + partName + "\"";
        return false;
    };
    if (!ParseReadXmlPart(package, partName, bytes, document, error, listsTooMany)) return false;
    pugi::xml_node root = document.document_element();
    if (LocalName(root.name()) != "worksheet") {
        error = "the part \"" + partName + "\" is not a worksheet";
        return false;
    }
    cells.values.reserve(expectedCells);
    SheetReader reader{partName, sharedStrings, limits, cells, error};
    for (pugi::xml_node rowNode : ChildByLocalName(root, "sheetData").children()) {
        if (rowNode.type() != pugi::node_element || LocalName(rowNode.name()) != "row") continue;
        pugi::xml_attribute number = rowNode.attribute("r");
        if (!reader.StartRow(static_cast<bool>(number), number.value())) return false;
        for (pugi::xml_node cellNode : rowNode.children())
            if (cellNode.type() == pugi::node_element && LocalName(cellNode.name()) == "c")
                if (!reader.ReadCell(TreeCell(cellNode).fields)) return false;
    }
    SortByPosition(cells.values);
    cells.IndexRows();
    return true;
}
