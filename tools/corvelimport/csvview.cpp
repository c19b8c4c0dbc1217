// CaseCsvFiles: one RFC 4180 table per item class.
#include "csvview.h"

#include <cctype>
#include <charconv>
#include <unordered_map>
#include <vector>

#include "platform/framework/case.h"
#include "platform/framework/ctitem.h"
#include "platform/framework/ctvalue.h"

namespace {
// A quote inside the text becomes two, so 5" pipe, short is written as "5"" pipe, short". Text
// without a special character is returned as it is.
std::string Field(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// Without a precision, std::to_chars gives the shortest text that reads back as the same double
// (0.1 stays 0.1). It ignores the locale, so a decimal comma cannot collide with the separator.
std::string Number(double d) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

// The cell of a value, or nothing when it holds no number or text of its own.
bool Cell(const CTValue& v, std::string* cell) {
    if (v.GetSubvalueCount() > 0) {
        // A list of plain texts (the connections) is one cell; anything nested is not.
        if (v.GetKind() == CTValue::Kind::Number || v.GetKind() == CTValue::Kind::Integer) return false;
        // A value with both subvalues and a text of its own is refused, since the joined list
        // would drop that text; "<empty>" counts as no text.
        if (v.IsText() && v.GetAsString() != "<empty>" && !v.GetAsString().empty()) return false;
        std::string joined;
        for (long i = 0; i < v.GetSubvalueCount(); ++i) {
            const CTValue* sub = v.GetSubvalueByIndex(i);
            // One named, nested or non-text entry refuses the whole list; *cell is assigned only
            // after the loop, so it is untouched then.
            if (!sub->IsText() || sub->HasName() || sub->GetSubvalueCount() > 0) return false;
            joined += (i ? ";" : "") + sub->GetAsString();
        }
        *cell = joined;
        return true;
    }
    switch (v.GetKind()) {
        case CTValue::Kind::Number:
            *cell = Number(v.GetAsDouble());
            return true;
        case CTValue::Kind::Integer:
            *cell = std::to_string(v.GetAsLong());
            return true;
        // The "<empty>" marker yields a blank cell but still true, so the variable gets its
        // column.
        case CTValue::Kind::Text:
            *cell = v.GetAsString() == "<empty>" ? std::string() : v.GetAsString();
            return true;
        case CTValue::Kind::None:
            break;
    }
    return false;
}

// "Heat Exchanger" becomes "Heat_Exchanger". An empty class becomes "no-class", which also keeps
// name[0] valid below. The cast matters because isalnum is undefined for negative char values
// other than EOF.
std::string FileStem(const std::string& cls) {
    std::string name = cls.empty() ? "no-class" : cls;
    for (char& c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.')) c = '_';
    if (name[0] == '.') name[0] = '_';
    return name;
}

struct Table {
    std::vector<std::string> headers;
    std::unordered_map<std::string, size_t> columnOf;  // "variable\nunits" to column
    // A row may be shorter than headers, as later items can add columns; it is padded when
    // written.
    std::vector<std::vector<std::string>> rows;
};
}  // namespace

std::map<std::string, std::string> CaseCsvFiles(const Case& c) {
    // Keeps the classes in order of first appearance, which the unordered map does not; this
    // decides which of two clashing classes gets the plain file name.
    std::vector<std::string> order;
    std::unordered_map<std::string, Table> tables;
    for (long i = 0; i < c.GetItemCount(); ++i) {
        const CTItem* item = c.GetItemByIndex(i);
        std::string cls = item->_get_szClassName();
        auto [at, fresh] = tables.try_emplace(cls);
        Table& table = at->second;
        if (fresh) {
            order.push_back(cls);
            table.headers.push_back("name");
        }
        std::vector<std::string> row = {item->_get_szName()};
        for (long k = 0; k < item->GetVariableCount(); ++k) {
            std::string cell;
            const CTValue& v = *item->GetVariableByIndex(k);
            if (!Cell(v, &cell)) continue;
            std::string name = item->GetVariableName(k);
            std::string units = v.GetSubvalueCount() > 0 ? "" : v.GetUnits();
            // A variable in two units (rare, but possible) gets a column for each.
            auto [column, added] = table.columnOf.try_emplace(name + "\n" + units, table.headers.size());
            // The size passed above, taken before this push, is the index of the new column: 1 for
            // the first variable, since "name" is column 0.
            if (added) table.headers.push_back(units.empty() ? name : name + " (" + units + ")");
            // Grows the row just far enough and leaves skipped columns empty: a row of size 1 that
            // gets column 4 ends with five fields.
            if (row.size() <= column->second) row.resize(column->second + 1);
            row[column->second] = cell;
        }
        table.rows.push_back(std::move(row));
    }
    std::map<std::string, std::string> files;
    for (const std::string& cls : order) {
        const Table& table = tables[cls];
        std::string text;
        for (size_t h = 0; h < table.headers.size(); ++h) text += (h ? "," : "") + Field(table.headers[h]);
        text += "\r\n";
        for (const auto& row : table.rows) {
            for (size_t h = 0; h < table.headers.size(); ++h)
                text += (h ? "," : "") + (h < row.size() ? Field(row[h]) : std::string());
            text += "\r\n";
        }
        // Two class names that differ only in characters a file name cannot hold get two files.
        std::string stem = FileStem(cls), file = stem + ".csv";
        // "a b" and "a/b" share the stem a_b, so the first becomes a_b.csv and the second
        // a_b-2.csv.
        for (int n = 2; files.count(file); ++n) file = stem + "-" + std::to_string(n) + ".csv";
        files[file] = std::move(text);
    }
    return files;
}
