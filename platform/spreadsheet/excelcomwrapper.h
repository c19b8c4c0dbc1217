// ExcelCOMWrapper, the spreadsheet automation object over workbook files on disk.
//
// There is no spreadsheet application on this machine: `Open` reads a .xlsx or .xlsm file into
// memory (see xlsxreader.h) and the cell reads answer from the workbook's active sheet, which
// is the current sheet throughout (no operation selects another). Reading follows the rules of
// cellvalue.h: a number reads as a number and as its shortest round-trip text, a text as a
// number only when it is wholly one, a boolean as "TRUE"/"FALSE" and 1/0, an empty or error cell
// never as a number.
//
// Cell names are validated (see cellref.h): a name that is not a reference answers 0. A valid
// cell that holds nothing reads as the empty text with a nonzero status. Every read answers 0
// while no workbook is open. The operations that would write to a workbook, create one or show
// a window (every Set..., CreateNew..., OpenInExcel, SetVisibility with a nonzero argument)
// answer 0 and say so in LastError(): this stand-in only reads.
//
// The constructor argument is the keep-alive flag of the home platform's wrapper (nonzero: the
// spreadsheet application outlives the wrapper). No application runs here, so the flag is only
// kept, readable through KeepAlive() and settable through _set_bKeepAlive; it changes no read.
#pragma once

#include <optional>
#include <string>

#include "platform/spreadsheet/excelwrapper.h"
#include "platform/spreadsheet/xlsxreader.h"

class ExcelCOMWrapper : public ExcelWrapper {
  public:
    explicit ExcelCOMWrapper(short keepAlive);
    ~ExcelCOMWrapper() override;

    short Open(char* path) override;
    short Close() override;
    short SetVisibility(short visible) override;
    short CreateNewWorkbook() override;
    short CreateNewSheet(char* name) override;

    short GetCellValue(char* cell, double* value) override;
    short GetCellValue(char* cell, W32String* text) override;
    short GetCellValue(long row, long column, char* text) override;
    short GetCellValue(char* cell, char* text) override;
    short GetCellValue(long row, long column, VARIANT* value) override;
    short GetCellValue(char* cell, VARIANT* value) override;

    short SetCellValue(long row, long column, const char* text, short flag) override;
    short SetCellValue(long row, long column, char* text, short flag) override;
    short SetCellValue(char* cell, const char* text, short flag) override;
    short SetCellValue(char* cell, char* text, short flag) override;

    short GetCellFormula(long row, long column, char* formula) override;
    short GetCellFormula(char* cell, char* formula) override;
    short SetCellFormula(long row, long column, char* formula) override;
    short SetCellFormula(char* cell, char* formula) override;

    short SetFontColor(char* cell, long color) override;
    short SetFontBold(char* cell, long bold) override;
    short SetFontItalic(char* cell, long italic) override;
    short SetCellAlign(char* cell, long align) override;
    short GetCellName(char* name, long row, long column) override;
    short SetCellStyle(long row, long column, long color, long bold, long italic, long align) override;
    short SetCellStyle(char* cell, long color, long bold, long italic, long align) override;

    short _set_bKeepAlive(short keepAlive) override;
    short OpenInExcel() override;

    short KeepAlive() const { return m_keepAlive; }

    // The reader behind the wrapper (the open workbook, its sheet name and cell count).
    const XlsxWorkbook& Workbook() const { return m_workbook; }

  private:
    // The cell a name or a (row, column) pair stands for, with LastError set when there is none.
    std::optional<CellRef> CellOf(const char* cell);
    std::optional<CellRef> CellOf(long row, long column);
    // What a cell holds, or false with LastError set when there is no cell or no workbook is open.
    bool ViewOf(const std::optional<CellRef>& ref, CellView& cell);

    short ReadText(const std::optional<CellRef>& ref, char* text);
    short ReadVariant(const std::optional<CellRef>& ref, VARIANT* value);
    short ReadFormula(const std::optional<CellRef>& ref, char* formula);
    short ReadOnly(const char* operation);

    short m_keepAlive;
    XlsxWorkbook m_workbook;
};
