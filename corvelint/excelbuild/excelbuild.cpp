// The importer's lifetime, the workbook's classification, the entry point and the cell reads.
#include "corvelint/excelbuild/excelbuild.h"

#include <cstdio>
#include <string>
#include <vector>

#include "corvelint/excelbuild/excelitems.h"
#include "platform/framework/case.h"
#include "platform/framework/exceptions.h"
#include "platform/framework/tolvaninterface.h"
#include "platform/spreadsheet/excelcomwrapper.h"
#include "platform/win32/utf8.h"
#include "platform/win32/w32string.h"

using namespace excelbuild;

ExcelBuild::ExcelBuild() : pExcelWrapper(new ExcelCOMWrapper(1)) {}

ExcelBuild::~ExcelBuild() {
    delete pExcelWrapper;
    // Lists of a translation cut short by an exception are still held here.
    dictColdStreamHXs.DestroyAll(itKillsStreamHXLists);
    dictHotStreamHXs.DestroyAll(itKillsStreamHXLists);
}

ExcelBuild::Side ExcelBuild::ColdSide() {
    return {"Cold",
            'C',
            "htCooler",
            "TubeSideFeed",
            "TubeSideProduct",
            dictColdDestinations,
            dictColdStreamHXs,
            dictColdSplitters,
            dictColdMixers,
            dictColdStreamEnds,
            dictColdEndMixers,
            itSortsColdStreamHXs};
}

ExcelBuild::Side ExcelBuild::HotSide() {
    return {"Hot",
            'H',
            "htHeater",
            "ShellSideFeed",
            "ShellSideProduct",
            dictHotDestinations,
            dictHotStreamHXs,
            dictHotSplitters,
            dictHotMixers,
            dictHotStreamEnds,
            dictHotEndMixers,
            itSortsHotStreamHXs};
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
    if (ReadCellText("A1", a1)) {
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

double ExcelBuild::TrueValue(double value, char* szUnits, VariableType type) {
    if (type == kVarTypeNone) return value;
    UnitConvList conversions(GetUnitConvTypeFromVarType(type));
    const UnitConv* conversion = conversions.GetUnitConv(Text(szUnits));
    return conversion ? calc_unit(value, conversion) : value;
}

bool ExcelBuild::ReadCellText(const char* szCell, char* szText) {
    char cell[32];
    CopyBounded(cell, sizeof cell, szCell);
    W32String value;
    if (!pExcelWrapper->GetCellValue(cell, &value)) return false;
    value.GetMultiByte(szText, kTextSize);
    return true;
}

bool ExcelBuild::ReadCellText(char column, long nRow, char* szText) {
    char cell[32];
    std::snprintf(cell, sizeof cell, "%c%ld", column, nRow);
    return ReadCellText(cell, szText);
}

void ExcelBuild::ReadNumber(char column, long nRow, VariableType type, double* pdValue) {
    char cell[32];
    std::snprintf(cell, sizeof cell, "%c%ld", column, nRow);
    double number = 0.0;
    if (!pExcelWrapper->GetCellValue(cell, &number)) return;
    char units[kTextSize];
    if (!ReadCellText(column, kUnitsRow, units)) return;
    *pdValue = TrueValue(number, units, type);
}
