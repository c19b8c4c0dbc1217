// ExcelWrapper, the abstract spreadsheet automation interface that the workbook import uses.
//
// The virtual operations keep their fixed slot order: code built against the interface calls
// them by position. Every result is a 16-bit status, nonzero when the operation was done or the
// cell was read and 0 when it failed; after a failure `LastError()` says why (it is "" after a
// success). Nothing is ever printed.
//
// Text output buffers (`char*` results) carry no size. Every caller in this system passes a
// buffer of `kCellTextBufferSize` (256) bytes, so that is the bound assumed: at most 255 bytes
// of UTF-8 are written, cut at a character boundary, and always NUL-terminated. A longer text is
// cut, never overrun. Rows and columns count from 1, as on a worksheet.
#pragma once

#include <cstddef>
#include <string>

#include "platform/automation/oleauto.h"
#include "platform/win32/w32string.h"

inline constexpr std::size_t kCellTextBufferSize = 256;

class ExcelWrapper {
  public:
    ExcelWrapper() = default;
    ExcelWrapper(const ExcelWrapper&) = delete;
    ExcelWrapper& operator=(const ExcelWrapper&) = delete;
    virtual ~ExcelWrapper() = default;

    virtual short Open(char* path) = 0;
    virtual short Close() = 0;
    virtual short SetVisibility(short visible) = 0;
    virtual short CreateNewWorkbook() = 0;
    virtual short CreateNewSheet(char* name) = 0;

    // Reads of the current sheet, by cell name ("B3") or by row and column.
    virtual short GetCellValue(char* cell, double* value) = 0;
    virtual short GetCellValue(char* cell, W32String* text) = 0;
    virtual short GetCellValue(long row, long column, char* text) = 0;
    virtual short GetCellValue(char* cell, char* text) = 0;
    virtual short GetCellValue(long row, long column, VARIANT* value) = 0;
    virtual short GetCellValue(char* cell, VARIANT* value) = 0;

    // Writes to a cell; what `flag` selects is up to the implementation.
    virtual short SetCellValue(long row, long column, const char* text, short flag) = 0;
    virtual short SetCellValue(long row, long column, char* text, short flag) = 0;
    virtual short SetCellValue(char* cell, const char* text, short flag) = 0;
    virtual short SetCellValue(char* cell, char* text, short flag) = 0;

    virtual short GetCellFormula(long row, long column, char* formula) = 0;
    virtual short GetCellFormula(char* cell, char* formula) = 0;
    virtual short SetCellFormula(long row, long column, char* formula) = 0;
    virtual short SetCellFormula(char* cell, char* formula) = 0;

    virtual short SetFontColor(char* cell, long color) = 0;
    virtual short SetFontBold(char* cell, long bold) = 0;
    virtual short SetFontItalic(char* cell, long italic) = 0;
    virtual short SetCellAlign(char* cell, long align) = 0;
    // Writes the name of the cell at (row, column) into `name`, e.g. "AA12" for (12, 27).
    virtual short GetCellName(char* name, long row, long column) = 0;
    virtual short SetCellStyle(long row, long column, long color, long bold, long italic, long align) = 0;
    virtual short SetCellStyle(char* cell, long color, long bold, long italic, long align) = 0;

    virtual short _set_bKeepAlive(short keepAlive) = 0;
    virtual short OpenInExcel() = 0;

    // Why the last operation failed; "" when it succeeded.
    const std::string& LastError() const { return m_lastError; }

  protected:
    short Succeed() {
        m_lastError.clear();
        return 1;
    }
    short Fail(std::string message) {
        m_lastError = std::move(message);
        return 0;
    }

  private:
    std::string m_lastError;
};
