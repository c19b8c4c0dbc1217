// A worksheet cell's value and the rules by which it reads as a number or as text.
#include "platform/spreadsheet/cellvalue.h"

#include <charconv>

#include "platform/win32/plaintext.h"

std::optional<double> CellNumber(const CellValue& value) {
    if (const double* number = std::get_if<double>(&value)) return *number;
    if (const std::string* text = std::get_if<std::string>(&value)) return ParseDecimalNumber(*text);
    if (const bool* flag = std::get_if<bool>(&value)) return *flag ? 1.0 : 0.0;
    return std::nullopt;
}

std::string_view CellTextView(const CellValue& value, CellTextScratch& scratch) {
    if (const double* number = std::get_if<double>(&value)) {
        // The characters of ShortestNumberText, written in place.
        char* end = std::to_chars(scratch.bytes, scratch.bytes + sizeof scratch.bytes, *number).ptr;
        return std::string_view(scratch.bytes, static_cast<std::size_t>(end - scratch.bytes));
    }
    if (const std::string* text = std::get_if<std::string>(&value)) return *text;
    if (const bool* flag = std::get_if<bool>(&value)) return *flag ? "TRUE" : "FALSE";
    if (const CellError* error = std::get_if<CellError>(&value)) return error->text;
    return "";  // an empty cell: a view of a real (empty) text, which memcpy may be handed
}

std::string CellText(const CellValue& value) {
    CellTextScratch scratch;
    return std::string(CellTextView(value, scratch));
}
