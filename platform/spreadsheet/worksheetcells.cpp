#include "platform/spreadsheet/worksheetcells.h"

#include "platform/spreadsheet/stringitems.h"
#include "platform/spreadsheet/xmlpart.h"
#include "platform/spreadsheet/zippackage.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

namespace {

struct SheetReader {
    const std::string& partName;
    const std::vector<std::string>& sharedStrings;
    WorksheetCells& cells;
    std::string& error;
    std::uint32_t row = 0;
    std::uint32_t column = 0;

    bool Fail(const std::string& what) {
        error = what + " in the part \"" + partName + "\"";
        return false;
    }

    bool ReadRow(pugi::xml_node rowNode);
    bool ReadCell(pugi::xml_node cellNode);
    bool Position(pugi::xml_node cellNode, CellRef& ref);
    bool Value(pugi::xml_node cellNode, const CellRef& ref, CellValue& value);
    void Formula(pugi::xml_node cellNode, const CellRef& ref);
};

std::optional<std::uint64_t> ParseUnsigned(std::string_view text) {
    std::uint64_t number = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return number;
}

std::optional<double> ParseStoredNumber(std::string_view text) {
    double number = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(number))
        return std::nullopt;
    return number;
}

bool SheetReader::ReadRow(pugi::xml_node rowNode) {
    if (pugi::xml_attribute r = rowNode.attribute("r")) {
        std::optional<std::uint64_t> number = ParseUnsigned(r.value());
        if (!number || *number < 1 || *number > kMaxSheetRow)
            return Fail("the row number \"" + std::string(r.value()) + "\" is not valid");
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

bool SheetReader::Position(pugi::xml_node cellNode, CellRef& ref) {
    if (pugi::xml_attribute r = cellNode.attribute("r")) {
        std::optional<CellRef> parsed = ParseCellRef(r.value());
        if (!parsed) return Fail("the cell reference \"" + std::string(r.value()) + "\" is not valid");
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
    CellRef ref;
    if (!Position(cellNode, ref)) return false;
    CellValue value;
    if (!Value(cellNode, ref, value)) return false;
    Formula(cellNode, ref);
    if (std::holds_alternative<std::monostate>(value))
        cells.values.erase(ref.Key());
    else
        cells.values.insert_or_assign(ref.Key(), std::move(value));
    return true;
}

bool SheetReader::Value(pugi::xml_node cellNode, const CellRef& ref, CellValue& value) {
    std::string_view type = cellNode.attribute("t").value();
    if (type == "inlineStr") {
        if (pugi::xml_node is = ChildByLocalName(cellNode, "is")) value = StringItemText(is);
        return true;
    }
    pugi::xml_node v = ChildByLocalName(cellNode, "v");
    if (!v) return true;  // no value: an empty cell (a formula not yet calculated, say)
    std::string_view text = v.text().get();
    std::string where = " of the cell " + FormatCellRef(ref.row, ref.column);
    if (type.empty() || type == "n") {
        if (text.empty()) return true;
        std::optional<double> number = ParseStoredNumber(text);
        if (!number) return Fail("the number \"" + std::string(text) + "\"" + where + " is not valid");
        value = *number;
    } else if (type == "s") {
        std::optional<std::uint64_t> index = ParseUnsigned(text);
        if (!index || *index >= sharedStrings.size())
            return Fail("the shared-string index \"" + std::string(text) + "\"" + where +
                        " is not in the table of " + std::to_string(sharedStrings.size()) +
                        " strings");
        value = sharedStrings[static_cast<std::size_t>(*index)];
    } else if (type == "str" || type == "d") {
        value = DecodeEscapedText(text);
    } else if (type == "b") {
        bool isTrue = text == "1" || text == "true";
        if (!isTrue && text != "0" && text != "false")
            return Fail("the boolean \"" + std::string(text) + "\"" + where + " is not valid");
        value = isTrue;
    } else if (type == "e") {
        value = CellError{std::string(text)};
    } else {
        return Fail("the cell type \"" + std::string(type) + "\"" + where + " is not known");
    }
    return true;
}

void SheetReader::Formula(pugi::xml_node cellNode, const CellRef& ref) {
    pugi::xml_node f = ChildByLocalName(cellNode, "f");
    if (!f) return;
    CellFormula formula{f.text().get(), std::string_view(f.attribute("t").value()) == "shared"};
    // The cell that writes a shared formula out is its own formula; the others only point to it.
    if (formula.shared && !formula.text.empty()) formula.shared = false;
    cells.formulas.insert_or_assign(ref.Key(), std::move(formula));
}

}  // namespace

bool ReadWorksheet(ZipPackage& package, const std::string& partName,
                   const std::vector<std::string>& sharedStrings, WorksheetCells& cells,
                   std::string& error) {
    cells = {};
    std::string bytes;
    if (!package.ReadPart(partName, bytes)) {
        error = package.Error();
        return false;
    }
    pugi::xml_document document;
    if (!ParseXmlPart(bytes, partName, document, error)) return false;
    pugi::xml_node root = document.document_element();
    if (LocalName(root.name()) != "worksheet") {
        error = "the part \"" + partName + "\" is not a worksheet";
        return false;
    }
    SheetReader reader{partName, sharedStrings, cells, error};
    for (pugi::xml_node rowNode : ChildByLocalName(root, "sheetData").children())
        if (rowNode.type() == pugi::node_element && LocalName(rowNode.name()) == "row")
            if (!reader.ReadRow(rowNode)) return false;
    return true;
}
