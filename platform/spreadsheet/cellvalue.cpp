// A worksheet cell's value and the rules by which it reads as a number or as text.
#include "platform/spreadsheet/cellvalue.h"

#include <charconv>

#include "platform/win32/plaintext.h"

CellView ViewOf(const CellValue& value) {
    if (const double* number = std::get_if<double>(&value)) return {CellKind::Number, *number, {}};
    if (const std::string* text = std::get_if<std::string>(&value)) return {CellKind::Text, 0.0, *text};
    if (const bool* flag = std::get_if<bool>(&value)) return {CellKind::Boolean, *flag ? 1.0 : 0.0, {}};
    if (const CellError* error = std::get_if<CellError>(&value)) return {CellKind::Error, 0.0, error->text};
    return {};
}

CellValue ValueOf(const CellView& view) {
    switch (view.kind) {
        case CellKind::Number:
            return view.number;
        case CellKind::Text:
            return std::string(view.text);
        case CellKind::Boolean:
            return view.number != 0.0;
        case CellKind::Error:
            return CellError{std::string(view.text)};
        case CellKind::Empty:
            break;
    }
    return {};
}

std::optional<double> CellNumber(const CellView& cell) {
    switch (cell.kind) {
        case CellKind::Number:
        case CellKind::Boolean:
            return cell.number;
        case CellKind::Text:
            return ParseDecimalNumber(cell.text);
        case CellKind::Empty:
        case CellKind::Error:
            break;
    }
    return std::nullopt;
}

std::optional<double> CellNumber(const CellValue& value) {
    return CellNumber(ViewOf(value));
}

std::string_view CellTextView(const CellView& cell, CellTextScratch& scratch) {
    switch (cell.kind) {
        case CellKind::Number: {
            // The characters of ShortestNumberText, written in place.
            char* end = std::to_chars(scratch.bytes, scratch.bytes + sizeof scratch.bytes, cell.number).ptr;
            return std::string_view(scratch.bytes, static_cast<std::size_t>(end - scratch.bytes));
        }
        case CellKind::Boolean:
            return cell.number != 0.0 ? "TRUE" : "FALSE";
        case CellKind::Text:
        case CellKind::Error:
            // A text that views nothing is still handed to memcpy: give it real (empty) bytes.
            return cell.text.data() ? cell.text : std::string_view("");
        case CellKind::Empty:
            break;
    }
    return "";  // an empty cell: a view of a real (empty) text, which memcpy may be handed
}

std::string CellText(const CellValue& value) {
    CellTextScratch scratch;
    return std::string(CellTextView(ViewOf(value), scratch));
}
