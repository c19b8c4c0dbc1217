// The importer's lifetime, the workbook's classification, the entry point and the cell reads.
#include "corvelint/excelbuild/excelbuild.h"

#include <charconv>
#include <string>
#include <vector>

#include "corvelint/excelbuild/excelitems.h"
#include "platform/framework/case.h"
#include "platform/framework/exceptions.h"
#include "platform/framework/tolvaninterface.h"
#include "platform/spreadsheet/excelcomwrapper.h"
#include "platform/win32/utf8.h"

using namespace excelbuild;

ExcelBuild::ExcelBuild() : pExcelWrapper(new ExcelCOMWrapper(1)) {}

ExcelBuild::~ExcelBuild() {
    delete pExcelWrapper;
    // Items and lists of a translation cut short by an exception are still held here.
    DropJoining();
    dictColdStreamHXs.DestroyAll(itKillsStreamHXLists);
    dictHotStreamHXs.DestroyAll(itKillsStreamHXLists);
}

ExcelBuild::Side ExcelBuild::ColdSide() {
    return {"Cold",
            0,
            'C',
            "htCooler",
            Var::TubeSideFeed,
            Var::TubeSideProduct,
            dictColdDestinations,
            dictColdStreamHXs,
            dictColdMixers,
            dictColdStreamEnds,
            dictColdEndMixers,
            1};
}

ExcelBuild::Side ExcelBuild::HotSide() {
    return {"Hot",
            1,
            'H',
            "htHeater",
            Var::ShellSideFeed,
            Var::ShellSideProduct,
            dictHotDestinations,
            dictHotStreamHXs,
            dictHotMixers,
            dictHotStreamEnds,
            dictHotEndMixers,
            -1};
}

short ExcelBuild::OpenExcelFile(const char* path) {
    // The path is handed on whole: a long path is still the file the caller named.
    std::string given = path ? path : "";
    std::vector<char> buffer(given.begin(), given.end());
    buffer.push_back('\0');
    short result = pExcelWrapper->Open(buffer.data());
    // Cell A1 of a workbook that did not open cannot be read; reading it would only replace the
    // reader's reason for the failure (LastError) with "no workbook is open".
    if (result == 0) return result;

    char a1[kTextSize];
    if (ReadCellText('A', 1, a1)) {
        if (std::string_view(a1) == "Heat Exchanger")
            result = 2;
        else if (std::string_view(a1) == "Name")
            result = 3;
    }
    return result;
}

Case* ExcelBuild::ReadExcelCase(Case* pcase, TolvanInterface* pi, char* text) {
    if (!pi) pi = TolvanInterface::_get_ppiLatest();
    if (!pi) _get_gexeptnsThe()->FailIfNIL("excelbuild", 148, "piThe");
    Case* defaultCase = pi->TOLVANGetDefaultCase();
    Model* model = pi->CASEGetModel(defaultCase);
    Case* target = pcase ? pcase : defaultCase;
    return TranslateExcelCaseToTolvan(target, model, text) ? target : nullptr;
}

bool ExcelBuild::ReadCellText(char column, long nRow, char* szText) {
    return pExcelWrapper->GetCellValue(nRow, column - 'A' + 1, szText) != 0;
}

bool ExcelBuild::ReadNumber(char column, long nRow, VariableType type, double* pdValue) {
    // The number is read by cell name: only that read gives a cell's number as the spreadsheet
    // reads it (a text that is wholly a number included). The name is written by hand, as a
    // formatted print would cost more than the read.
    char cell[24];
    cell[0] = column;
    *std::to_chars(cell + 1, cell + sizeof cell - 1, nRow).ptr = '\0';
    double number = 0.0;
    if (!pExcelWrapper->GetCellValue(cell, &number)) return false;
    ColumnUnit& unit = m_columnUnits[column - 'A'];
    if (!unit.read) {
        char units[kTextSize];
        unit.read = true;
        unit.readable = ReadCellText(column, kUnitsRow, units);
        unit.conversion =
            unit.readable ? UnitConvList(GetUnitConvTypeFromVarType(type)).GetUnitConv(Text(units)) : nullptr;
    }
    if (unit.readable) *pdValue = calc_unit(number, unit.conversion);
    return true;
}
