// Property tables in the table view: a grid per side instead of one line of nested vectors.
#include "propertytableview.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "platform/framework/ctvalue.h"

namespace {

// The columns a grid may have, in this order; a column appears when its node holds numbers.
// The phases' own fractions and temperatures repeat the vapour fraction and the temperature.
struct Column {
    const char* phase;  // null: below the side itself
    const char* node;
    const char* heading;
};
constexpr Column kColumns[] = {
    {nullptr, "prpTemperature", "T C"},
    {nullptr, "prpMassVapourFraction", "vap frac"},
    {nullptr, "prpMassEnthalpy", "H kJ/kg"},
    {"LiquidPhase", "prpViscosity", "liq mPa s"},
    {"LiquidPhase", "prpMassDensity", "liq kg/m3"},
    {"LiquidPhase", "prpThermalConductivity", "liq W/m/K"},
    {"VapourPhase", "prpViscosity", "vap mPa s"},
    {"VapourPhase", "prpMassDensity", "vap kg/m3"},
    {"VapourPhase", "prpThermalConductivity", "vap W/m/K"},
};
// Characters per column, shared by headings and numbers so that they line up. The longest heading
// has 9, which leaves at least two blanks before it.
constexpr size_t kWidth = 11;

// At most six significant digits, in fixed or scientific form as the size demands, whatever the
// locale: 1234567 becomes "1.23457e+06".
std::string Number(double d) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::general, 6);
    return ec == std::errc() ? std::string(buffer, end) : std::string("?");
}

// Text that fills the column or overflows it is not cut but gets one blank in front, so that
// neighbours stay apart; the rest of that row then shifts to the right. "1.23457e+06" has 11
// characters and takes 12.
std::string RightAligned(const std::string& text) {
    return text.size() >= kWidth ? " " + text : std::string(kWidth - text.size(), ' ') + text;
}

// Null when the side lacks the phase or the phase lacks the node; the renderer then leaves the
// column out.
const CTValue* NodeOf(const CTValue& side, const Column& c) {
    const CTValue* parent = c.phase ? side.GetSubvalueByName(c.phase) : &side;
    return parent ? parent->GetSubvalueByName(c.node) : nullptr;
}

}  // namespace

bool IsPropertyTable(const CTValue& table) {
    // Without a side the loop below would find nothing wrong and accept an empty tree.
    if (table.GetSubvalueCount() == 0) return false;
    for (long i = 0; i < table.GetSubvalueCount(); ++i) {
        const CTValue* side = table.GetSubvalueByIndex(i);
        if (!side->HasName() || !side->GetSubvalueByName("prpTemperature")) return false;
    }
    return true;
}

std::string RenderPropertyTable(const CTValue& table, const std::string& indent) {
    std::string out;
    for (long i = 0; i < table.GetSubvalueCount(); ++i) {
        const CTValue& side = *table.GetSubvalueByIndex(i);
        std::vector<const CTValue*> nodes;
        std::string heading;
        long points = 0;
        for (const Column& c : kColumns) {
            const CTValue* node = NodeOf(side, c);
            // Headings and nodes are added together or not at all, which keeps each heading above
            // its own numbers.
            if (!node || node->GetSubvalueCount() == 0) continue;
            nodes.push_back(node);
            heading += RightAligned(c.heading);
            // The longest column sets the number of rows; shorter ones are filled up with blank
            // cells below.
            points = std::max(points, node->GetSubvalueCount());
        }
        out += indent + side.GetName() + " (" + std::to_string(points) +
               (points == 1 ? " point)" : " points)") + "\n";
        // A side with no columns still shows its title, with "(0 points)".
        if (nodes.empty()) continue;
        out += indent + heading + "\n";
        for (long p = 0; p < points; ++p) {
            std::string row;
            for (const CTValue* node : nodes)
                row += RightAligned(
                    p < node->GetSubvalueCount() ? Number(node->GetSubvalueByIndex(p)->GetAsDouble()) : "");
            out += indent + row + "\n";
        }
    }
    return out;
}
