// The cells of one worksheet, read from its part into a table sorted by position.
//
// Cells are kept sorted by row and column, with where each row starts, so a lookup is a short
// search within its row. A cell whose reference is
// malformed or outside the sheet, a shared-string index that the table does not have, a number
// that is not a number or a cell type the format does not define makes the whole sheet an
// error: a workbook that lies about one cell is not trusted for the others.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/spreadsheet/cellref.h"
#include "platform/spreadsheet/cellvalue.h"
#include "platform/spreadsheet/zippackage.h"

struct CellFormula {
    std::string text;     // without the leading "="; "" for a cell that shares another's formula
    bool shared = false;  // the cell repeats a formula written at another cell
};

struct WorksheetCells {
    // By CellRef::Key(), ascending, one entry per cell (the last one written, when a producer
    // wrote a cell twice). Cells that a sheet lists without a value are kept as empty values.
    std::vector<std::pair<std::uint64_t, CellValue>> values;
    std::unordered_map<std::uint64_t, CellFormula> formulas;

    // Where each row's cells start in `values`, from row 0 to one past the last row, so that a
    // lookup searches one row only. Left empty for a sheet whose rows lie far apart (more rows
    // than four times its cells), which is searched whole.
    std::vector<std::uint32_t> rowStarts;

    // The value of a cell, or null when the sheet does not list it.
    const CellValue* Find(const CellRef& ref) const;
    // Builds `rowStarts` once `values` is sorted.
    void IndexRows();
};

// A sheet that lists more rows or cells than `limits` allows is an error too.
bool ReadWorksheet(ZipPackage& package, const std::string& partName,
                   const std::vector<std::string>& sharedStrings, const ZipLimits& limits,
                   WorksheetCells& cells, std::string& error);
