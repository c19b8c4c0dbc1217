// One worksheet's cells read from its part into a table sorted by position.
#include "platform/spreadsheet/worksheetcells.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include "platform/spreadsheet/stringitems.h"
#include "platform/spreadsheet/xmlpart.h"
#include "platform/spreadsheet/zippackage.h"
#include "platform/win32/plaintext.h"

namespace {

// What a <c> element says, gathered in one pass over its attributes and children.
struct CellNode {
    pugi::xml_attribute reference, type;
    pugi::xml_node value, formula, inlineString;

    explicit CellNode(pugi::xml_node c) {
        for (pugi::xml_attribute attribute : c.attributes()) {
            std::string_view name = attribute.name();
            if (name == "r")
                reference = attribute;
            else if (name == "t")
                type = attribute;
        }
        for (pugi::xml_node child : c.children()) {
            if (child.type() != pugi::node_element) continue;
            std::string_view name = LocalName(child.name());
            if (name == "v")
                value = child;
            else if (name == "f")
                formula = child;
            else if (name == "is")
                inlineString = child;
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

    bool ReadRow(pugi::xml_node rowNode);
    bool ReadCell(pugi::xml_node cellNode);
    bool Position(const CellNode& cell, CellRef& ref);
    bool Value(const CellNode& cell, const CellRef& ref, CellValue& value);
    void Formula(const CellNode& cell, const CellRef& ref);
};

std::optional<std::uint64_t> ParseUnsigned(std::string_view text) {
    std::uint64_t number = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return number;
}

bool SheetReader::ReadRow(pugi::xml_node rowNode) {
    if (++rowsRead > limits.maxSheetRows)
        return Fail("the sheet lists more than " + std::to_string(limits.maxSheetRows) +
                    " rows (the most this reader takes)");
    if (pugi::xml_attribute r = rowNode.attribute("r")) {
        std::optional<std::uint64_t> number = ParseUnsigned(r.value());
        if (!number || *number < 1 || *number > kMaxSheetRow)
            return Fail("the row number " + Quoted(r.value()) + " is not valid");
        row = static_cast<std::uint32_t>(*number);
    } else {
        ++row;  // rows without a number follow the previous one
        if (row > kMaxSheetRow) return Fail("a row lies below the last row of a sheet");
    }
    column = 0;
    for (pugi::xml_node cellNode : rowNode.children())
        if (cellNode.type() == pugi::node_element && LocalName(cellNode.name()) == "c")
            if (!ReadCell(cellNode)) return false;
    return true;
}

bool SheetReader::Position(const CellNode& cell, CellRef& ref) {
    if (pugi::xml_attribute r = cell.reference) {
        std::optional<CellRef> parsed = ParseCellRef(r.value());
        if (!parsed) return Fail("the cell reference " + Quoted(r.value()) + " is not valid");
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

bool SheetReader::ReadCell(pugi::xml_node cellNode) {
    if (cells.values.size() >= limits.maxSheetCells)
        return Fail("the sheet lists more than " + std::to_string(limits.maxSheetCells) +
                    " cells (the most this reader takes)");
    CellNode cell(cellNode);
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

bool SheetReader::Value(const CellNode& cell, const CellRef& ref, CellValue& value) {
    std::string_view type = cell.type.value();
    if (type == "inlineStr") {
        if (cell.inlineString) value = StringItemText(cell.inlineString);
        return true;
    }
    pugi::xml_node v = cell.value;
    if (!v) return true;  // no value: an empty cell (a formula not yet calculated, say)
    std::string_view text = v.text().get();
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

void SheetReader::Formula(const CellNode& cell, const CellRef& ref) {
    pugi::xml_node f = cell.formula;
    if (!f) return;
    CellFormula formula{f.text().get(), std::string_view(f.attribute("t").value()) == "shared"};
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
    std::uint64_t key = ref.Key();
    auto found = std::lower_bound(values.begin(), values.end(), key,
                                  [](const auto& entry, std::uint64_t k) { return entry.first < k; });
    return found != values.end() && found->first == key ? &found->second : nullptr;
}

bool ReadWorksheet(ZipPackage& package, const std::string& partName,
                   const std::vector<std::string>& sharedStrings, const ZipLimits& limits,
                   WorksheetCells& cells, std::string& error) {
    cells = {};
    std::string bytes;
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
    if (!ReadXmlPart(package, partName, bytes, document, error, listsTooMany)) return false;
    pugi::xml_node root = document.document_element();
    if (LocalName(root.name()) != "worksheet") {
        error = "the part \"" + partName + "\" is not a worksheet";
        return false;
    }
    // A cell takes at least a dozen bytes of XML; reserving spares the copies of a growing table.
    cells.values.reserve(bytes.size() / 48);
    SheetReader reader{partName, sharedStrings, limits, cells, error};
    for (pugi::xml_node rowNode : ChildByLocalName(root, "sheetData").children())
        if (rowNode.type() == pugi::node_element && LocalName(rowNode.name()) == "row")
            if (!reader.ReadRow(rowNode)) return false;
    SortByPosition(cells.values);
    return true;
}
