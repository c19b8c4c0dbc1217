// A workbook file (.xlsx, .xlsm) read into memory: the cells of its active sheet.
//
// `Open` reads the package's main part, the shared strings and the sheet that the workbook shows
// when it opens (its active tab, else the first sheet), and keeps that sheet's cells in a compact
// table read by row and column (worksheetcells.h). It never trusts the file: a file that is not a package, a
// missing part, bad XML, a bad reference, a shared-string index out of range, a part that inflates beyond the
// limits or a document nested too deeply all make `Open` answer false with `Error()` saying
// why, and leave no workbook open. Reading is read-only; nothing is ever written back.
#pragma once

#include <string>

#include "platform/spreadsheet/cellref.h"
#include "platform/spreadsheet/cellvalue.h"
#include "platform/spreadsheet/worksheetcells.h"
#include "platform/spreadsheet/zippackage.h"

class PackageRelationships;

class XlsxWorkbook {
  public:
    explicit XlsxWorkbook(ZipLimits limits = {});

    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return open_; }

    // Why the last Open failed ("" after a successful one).
    const std::string& Error() const { return error_; }

    // The name of the current (active) sheet.
    const std::string& SheetName() const { return sheetName_; }

    // What a cell of the current sheet holds, without a copy: valid until the workbook is
    // opened again or closed. Empty when the cell holds nothing (or no workbook is open).
    CellView View(std::uint32_t row, std::uint32_t column) const {
        const SheetCell* cell = cells_.Find(row, column);
        return cell ? cells_.View(*cell) : CellView{};
    }

    // The same as a value of its own.
    CellValue Cell(const CellRef& ref) const { return ValueOf(View(ref.row, ref.column)); }

    // The formula of a cell, or null when it has none.
    const CellFormula* Formula(const CellRef& ref) const { return cells_.Formula(ref); }

    // The cells that the sheet lists (styled blanks included).
    std::size_t CellCount() const { return cells_.Count(); }

    // How many pieces the current sheet's text was read in at once (1: in one pass).
    std::size_t SheetPieces() const { return cells_.Pieces(); }

  private:
    bool Load(const std::string& path);
    bool LocateSheet(ZipPackage& package, const std::string& workbookPart, const PackageRelationships& rels,
                     std::string& sheetPart);
    bool Fail(std::string message);

    ZipLimits limits_;
    bool open_ = false;
    std::string error_;
    std::string sheetName_;
    WorksheetCells cells_;
};
