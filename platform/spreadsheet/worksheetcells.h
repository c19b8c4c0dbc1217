// The cells of one worksheet, read from its part into hashed tables.
//
// Every stored cell is found by its row and column in constant time. A cell whose reference is
// malformed or outside the sheet, a shared-string index that the table does not have, a number
// that is not a number or a cell type the format does not define makes the whole sheet an
// error: a workbook that lies about one cell is not trusted for the others.
#pragma once

#include "platform/spreadsheet/cellref.h"
#include "platform/spreadsheet/cellvalue.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class ZipPackage;

struct CellFormula {
    std::string text;     // without the leading "="; "" for a cell that shares another's formula
    bool shared = false;  // the cell repeats a formula written at another cell
};

struct WorksheetCells {
    std::unordered_map<std::uint64_t, CellValue> values;  // by CellRef::Key(); no empty cells
    std::unordered_map<std::uint64_t, CellFormula> formulas;
};

bool ReadWorksheet(ZipPackage& package, const std::string& partName,
                   const std::vector<std::string>& sharedStrings, WorksheetCells& cells,
                   std::string& error);
