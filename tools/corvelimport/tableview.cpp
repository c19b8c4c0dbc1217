// The table view of a case: items grouped by class, with their values and connections.
#include "tableview.h"

#include <charconv>
#include <map>
#include <sstream>

#include "platform/framework/case.h"
#include "platform/framework/ctitem.h"
#include "platform/framework/ctvalue.h"
#include "propertytableview.h"

namespace {
// Six significant digits are what a person reads; the JSON view keeps every digit.
std::string Number(double d) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::general, 6);
    return ec == std::errc() ? std::string(buffer, end) : std::string("?");
}

std::string Scalar(const CTValue& v) {
    switch (v.GetKind()) {
        case CTValue::Kind::Number:
            return Number(v.GetAsDouble());
        case CTValue::Kind::Integer:
            return std::to_string(v.GetAsLong());
        case CTValue::Kind::Text:
            return v.GetAsString() == "<empty>" ? std::string() : v.GetAsString();
        case CTValue::Kind::None:
            break;
    }
    return {};
}

// A value in one line: its scalar and units, then its sub-values in brackets.
std::string Render(const CTValue& v, bool top) {
    std::string out;
    if (!top && v.HasName()) out += std::string(v.GetName()) + "=";
    std::string s = Scalar(v);
    // A table entry such as a property-table stream carries a placeholder 0 next to its rows.
    bool placeholder = v.GetSubvalueCount() > 0 && v.HasName() && v.IsNumber() && v.GetAsDouble() == 0.0;
    if (!placeholder) out += s;
    if (!s.empty() && *v.GetUnits() && !placeholder) out += std::string(" ") + v.GetUnits();
    if (v.GetSubvalueCount() > 0) {
        bool texts = true;
        for (long i = 0; i < v.GetSubvalueCount(); ++i) {
            const CTValue* sub = v.GetSubvalueByIndex(i);
            texts = texts && sub->IsText() && !sub->HasName() && sub->GetSubvalueCount() == 0;
        }
        std::string list;
        for (long i = 0; i < v.GetSubvalueCount(); ++i) {
            if (i) list += ", ";
            list += Render(*v.GetSubvalueByIndex(i), false);
        }
        if (!out.empty() && out.back() != '=') out += " ";
        out += texts && top && s.empty() ? list : "[" + list + "]";
    }
    return out;
}

// "<empty>" is the import's placeholder for a value that an attribute did not set.
bool HoldsSomething(const CTValue& v) {
    return !Scalar(v).empty() || v.GetSubvalueCount() > 0;
}
}  // namespace

std::string RenderCaseTable(const Case& c, const std::string& title, const std::vector<std::string>& failed,
                            const std::string& text) {
    std::ostringstream out;
    out << title << ": " << c.GetItemCount() << (c.GetItemCount() == 1 ? " item" : " items") << "\n";
    if (!text.empty()) out << "text: " << text << "\n";
    std::vector<std::string> order;
    std::map<std::string, std::vector<const CTItem*>> byClass;
    for (long i = 0; i < c.GetItemCount(); ++i) {
        const CTItem* item = c.GetItemByIndex(i);
        auto& group = byClass[item->_get_szClassName()];
        if (group.empty()) order.push_back(item->_get_szClassName());
        group.push_back(item);
    }
    for (const std::string& cls : order) {
        const auto& items = byClass[cls];
        out << "\n" << (cls.empty() ? "(no class)" : cls) << " (" << items.size() << ")\n";
        for (const CTItem* item : items) {
            out << "  " << item->_get_szName() << "\n";
            size_t width = 0;
            for (long k = 0; k < item->GetVariableCount(); ++k)
                if (HoldsSomething(*item->GetVariableByIndex(k)))
                    width = std::max(width, std::string(item->GetVariableName(k)).size());
            for (long k = 0; k < item->GetVariableCount(); ++k) {
                const CTValue& v = *item->GetVariableByIndex(k);
                if (!HoldsSomething(v)) continue;
                std::string name = item->GetVariableName(k);
                if (IsPropertyTable(v)) {  // a grid per side, below the variable's name
                    out << "    " << name << "\n" << RenderPropertyTable(v, "      ");
                    continue;
                }
                out << "    " << name << std::string(width - name.size() + 2, ' ') << Render(v, true) << "\n";
            }
        }
    }
    if (!failed.empty()) {
        out << "\nfailed (" << failed.size() << "):";
        for (const std::string& f : failed) out << " " << f;
        out << "\n";
    }
    return out.str();
}
