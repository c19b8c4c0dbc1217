// A worksheet cell's value and the rules by which it reads as a number or as text.
#include "platform/spreadsheet/cellvalue.h"

#include <charconv>
#include <cmath>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// from_chars also takes "inf", "nan" and hexadecimal-looking forms in some modes; a cell text
// counts as a number only when it is plain decimal notation.
bool IsDecimalNotation(std::string_view text) {
    for (char c : text) {
        bool allowed = (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
        if (!allowed) return false;
    }
    return true;
}

}  // namespace

std::optional<double> ParseNumberText(std::string_view text) {
    text = Trim(text);
    // A leading "+" is a number as a user writes it; from_chars does not take it.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '+' || text.front() == '-')) return std::nullopt;
    }
    if (text.empty() || !IsDecimalNotation(text)) return std::nullopt;
    double number = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(number)) return std::nullopt;
    return number;
}

std::string NumberText(double number) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, number);
    if (ec != std::errc{}) return {};
    return std::string(buffer, end);
}

std::optional<double> CellNumber(const CellValue& value) {
    if (const double* number = std::get_if<double>(&value)) return *number;
    if (const std::string* text = std::get_if<std::string>(&value)) return ParseNumberText(*text);
    if (const bool* flag = std::get_if<bool>(&value)) return *flag ? 1.0 : 0.0;
    return std::nullopt;
}

std::string CellText(const CellValue& value) {
    if (const double* number = std::get_if<double>(&value)) return NumberText(*number);
    if (const std::string* text = std::get_if<std::string>(&value)) return *text;
    if (const bool* flag = std::get_if<bool>(&value)) return *flag ? "TRUE" : "FALSE";
    if (const CellError* error = std::get_if<CellError>(&value)) return error->text;
    return {};
}
