// What a workbook import took on trust: the cells it could not read as numbers and the unit
// texts the conversion does not know.
//
// The import itself goes on in both cases, as the workbook format says: a number that cannot be
// read is replaced by the previous row's number of that column (0 in the first row), and a number
// in an unknown unit is taken as written. So that a user can see it, the host reads the same
// cells again, through the same open workbook, after the import; the import is not changed.
#pragma once

#include <string>
#include <vector>

class ExcelWrapper;

// The number of exchanger rows: from row 3 to the first row whose A cell is empty.
size_t ExchangerRowCount(ExcelWrapper& workbook);

// One line per cell, in row order: the unit cells of row 2 first, then the cells of the rows.
std::vector<std::string> WorkbookNotes(ExcelWrapper& workbook);
