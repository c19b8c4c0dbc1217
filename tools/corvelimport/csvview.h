// The case as CSV files (RFC 4180), one per item class, for spreadsheets and other tools.
//
// Each file has a header row and one row per item of the class, in case order. The first column
// is "name"; then one column per variable of the class that holds a number or a text in some
// item, in the order the variables first appear, headed "Variable (units)" (just "Variable"
// without units). A variable whose value is a list of texts (the connections "Inlets" and
// "Outlets") is one cell with the texts joined by ";". Variables that hold nested values
// (compositions, property tables) are left out: the JSON view carries them. Numbers keep every
// digit. Lines end in CRLF; a field with a comma, quote, CR or LF is quoted, quotes doubled.
#pragma once

#include <map>
#include <string>

class Case;

// The CSV text of each class, by file name ("<class>.csv", the class name with every character
// that does not belong in a file name replaced by "_").
std::map<std::string, std::string> CaseCsvFiles(const Case& c);
