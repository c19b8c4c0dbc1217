// WorkbookNotes: the numeric cells of a network workbook that the import read as no number.
#include "workbooknotes.h"

#include <charconv>
#include <cstring>
#include <string_view>

#include "corvelint/excelbuild/excelbuild.h"
#include "platform/framework/unitconv.h"
#include "platform/spreadsheet/excelwrapper.h"
#include "platform/win32/plaintext.h"
#include "platform/win32/w32string.h"

namespace {
struct NumericColumn {
    char column;
    VariableType type;
    const char* skippedBy;  // the exchanger type that does not read it, or nullptr
};

// The columns the import reads numbers from, in its order; a heater has no hot side, a cooler
// no cold side.
constexpr NumericColumn kColumns[] = {
    {'M', kVarTypeDuty, nullptr},         {'D', kVarTypeTemperature, "cooler"},
    {'F', kVarTypeTemperature, "cooler"}, {'I', kVarTypeTemperature, "heater"},
    {'K', kVarTypeTemperature, "heater"},
};

std::string CellName(char column, long row) {
    char name[24];
    name[0] = column;
    return std::string(name, std::to_chars(name + 1, name + sizeof name, row).ptr);
}

// The text of a name or type cell, read by position (at most 255 bytes: the import has refused
// any longer exchanger name, and a longer type is no type); false when it cannot be read.
bool ShortCellText(ExcelWrapper& workbook, char column, long row, char (&text)[kCellTextBufferSize]) {
    return workbook.GetCellValue(row, column - 'A' + 1, text) != 0;
}

// The text of a cell; false when it cannot be read.
bool CellText(ExcelWrapper& workbook, const std::string& cell, std::string* text) {
    std::vector<char> name(cell.begin(), cell.end());
    name.push_back('\0');
    W32String value;
    if (!workbook.GetCellValue(name.data(), &value)) return false;
    *text = value.ToUtf8();
    return true;
}

bool CountsAsEmpty(std::string_view text) {
    return text.empty() || text == "\"\"" || text == "<empty>";
}

}  // namespace

size_t ExchangerRowCount(ExcelWrapper& workbook) {
    char name[kCellTextBufferSize];
    size_t rows = 0;
    while (ShortCellText(workbook, 'A', kFirstExchangerRow + static_cast<long>(rows), name) &&
           !CountsAsEmpty(name))
        ++rows;
    return rows;
}

std::vector<std::string> WorkbookNotes(ExcelWrapper& workbook) {
    std::vector<std::string> notes;
    for (const NumericColumn& c : kColumns) {
        std::string unit;
        std::string cell = CellName(c.column, kUnitsRow);
        if (!CellText(workbook, cell, &unit) || TrimBlanks(unit).empty()) continue;
        UnitConvList conversions(GetUnitConvTypeFromVarType(c.type));
        if (!conversions.GetUnitConv(Text(unit.c_str())))
            notes.push_back("cell " + cell + ": the unit \"" + unit +
                            "\" is not known; the numbers of column " + std::string(1, c.column) +
                            " are taken as written, in " + (c.type == kVarTypeDuty ? "kJ*s^-1" : "C"));
    }
    char name[kCellTextBufferSize];
    for (long row = kFirstExchangerRow; ShortCellText(workbook, 'A', row, name) && !CountsAsEmpty(name);
         ++row) {
        char type[kCellTextBufferSize];
        if (!ShortCellText(workbook, 'B', row, type)) type[0] = '\0';
        for (const NumericColumn& c : kColumns) {
            if (c.skippedBy && std::strcmp(type, c.skippedBy) == 0) continue;
            std::string cell = CellName(c.column, row);
            double number = 0;
            if (workbook.GetCellValue(cell.data(), &number)) continue;
            std::string text;
            bool readable = CellText(workbook, cell, &text);
            notes.push_back("cell " + cell + " (" + name +
                            "): " + (!readable || text.empty() ? std::string("empty") : "\"" + text + "\"") +
                            " is not a number; the row keeps " +
                            (row == 3 ? std::string("0, as the first row") : "the previous row's value"));
        }
    }
    return notes;
}
