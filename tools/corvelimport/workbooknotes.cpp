// WorkbookNotes: the numeric cells of a network workbook that the import read as no number.
#include "workbooknotes.h"

#include <cstdio>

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
    char name[32];
    std::snprintf(name, sizeof name, "%c%ld", column, row);
    return name;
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

bool CountsAsEmpty(const std::string& text) {
    return text.empty() || text == "\"\"" || text == "<empty>";
}

}  // namespace

size_t ExchangerRowCount(ExcelWrapper& workbook) {
    std::string name;
    size_t rows = 0;
    while (CellText(workbook, CellName('A', kFirstExchangerRow + static_cast<long>(rows)), &name) &&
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
    std::string name;
    for (long row = kFirstExchangerRow; CellText(workbook, CellName('A', row), &name) && !CountsAsEmpty(name);
         ++row) {
        std::string type;
        if (!CellText(workbook, CellName('B', row), &type)) type.clear();
        for (const NumericColumn& c : kColumns) {
            if (c.skippedBy && type == c.skippedBy) continue;
            std::string cell = CellName(c.column, row);
            std::vector<char> cellName(cell.begin(), cell.end());
            cellName.push_back('\0');
            double number = 0;
            if (workbook.GetCellValue(cellName.data(), &number)) continue;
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
