// The reader of the units' "column" objects: sections, stages, pump-arounds, decanters and the
// reboiler, checked field by field, and the tables the column queries answer from.
#include "extractor/columnloader.h"

#include <cmath>
#include <unordered_set>

#include "platform/json/jsondoc.h"

namespace extrabridge {
namespace {

using json = JsonValue;

// Turns the JSON of each unit's column into a ColumnData by descending through a small cursor that
// carries both a value and its path, so any failed check can throw with the exact place.
// ReadColumns is the entry and the one point where that exception becomes a returned fault. Under
// it, ReadColumn settles the numbering, then ReadSection reads the stages before whatever refers
// to them, and Derive builds the lookup tables last. NumberOf and IndexOf convert between stage
// indexes, counted from 0 at the top, and the stage numbers that callers see.
struct Bad {
    std::string place;
    std::string what;
};

// A place in the document and the checks made on the value there.
class At {
  public:
    // Keeps a reference to the value, not a copy, so the document must outlive the cursor; the
    // place is owned, and each step down builds a longer one.
    At(const json& value, std::string place) : m_v(value), m_place(std::move(place)) {}

    // A missing key or index is a null value at its place (the library's const operator[]
    // would read past the end), so that its check fails with that place.
    At operator[](std::string_view key) const {
        auto found = m_v.find(key);
        return At(found != m_v.end() ? *found : Missing(), m_place + "/" + Escaped(key));
    }
    At operator[](size_t i) const {
        return At(m_v.is_array() && i < m_v.size() ? m_v[i] : Missing(), m_place + "/" + std::to_string(i));
    }
    const json& Value() const { return m_v; }
    // Static because a cursor holds its value by reference: a null made on the spot would dangle
    // as soon as the indexing operator returned.
    static const json& Missing() {
        static const json kNull;
        return kNull;
    }

    // Never returns, which lets the checks below read the value straight after a failed test
    // without an else.
    [[noreturn]] void Fail(std::string what) const { throw Bad{m_place, std::move(what)}; }

    double Number() const {
        if (!m_v.is_number()) Fail(std::string("must be a number, not ") + Kind());
        return m_v.get<double>();
    }
    std::string Text() const {
        if (!m_v.is_string()) Fail(std::string("must be a text, not ") + Kind());
        return m_v.get<std::string>();
    }
    std::string Name() const {
        std::string text = Text();
        if (text.empty()) Fail("must not be empty");
        return text;
    }
    size_t Size() const {
        if (!m_v.is_array()) Fail(std::string("must be an array, not ") + Kind());
        return m_v.size();
    }
    // The keys of an object, each of which must be among `known`.
    std::vector<std::string> Keys(std::initializer_list<std::string_view> known) const {
        // Also stops a null: "column": null counts as present in ReadColumns and is refused here
        // as not being an object.
        if (!m_v.is_object()) Fail(std::string("must be an object, not ") + Kind());
        std::vector<std::string> keys;
        for (auto it = m_v.begin(); it != m_v.end(); ++it) {
            bool found = false;
            for (std::string_view k : known) found = found || k == it.key();
            // Steps down to the offending key first, so the fault points at that field and not at
            // the object around it.
            if (!found) (*this)[it.key()].Fail("unknown field");
            keys.emplace_back(it.key());
        }
        return keys;
    }
    // A stage position, 1 (the top) .. count, as a stage index.
    int32_t StageIndex(size_t count) const {
        const double p = Number();
        // Tested on the double before the cast, since converting an out-of-range double to an
        // integer is undefined. With 5 stages, 1 gives index 0 and 5 gives 4, while 0, 2.5 and 6
        // fail; with no stages every position fails.
        if (p != std::floor(p) || p < 1 || p > static_cast<double>(count))
            Fail("must be a stage position from 1 to " + std::to_string(count) + ", not " + m_v.dump());
        return static_cast<int32_t>(p) - 1;
    }

  private:
    // Escapes a key as JSON Pointer requires, so that a slash inside it isn't read as a step down:
    // "a/b" becomes "a~1b". Working character by character keeps the tilde of an inserted escape
    // from being escaped again.
    static std::string Escaped(std::string_view key) {
        std::string out;
        for (char c : key) out += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
        return out;
    }
    const char* Kind() const {
        if (m_v.is_null()) return "null";
        if (m_v.is_boolean()) return "a boolean";
        if (m_v.is_string()) return "a text";
        if (m_v.is_array()) return "an array";
        if (m_v.is_object()) return "an object";
        return "a number";
    }

    const json& m_v;
    std::string m_place;
};

struct Context {
    const CaseData& data;
    size_t components;
};

std::vector<CString> StreamNames(const At& list, const Context& c) {
    std::vector<CString> names;
    for (size_t i = 0, n = list.Size(); i < n; ++i) {
        const std::string name = list[i].Name();
        if (!c.data.FindStream(name)) list[i].Fail("no stream named \"" + name + "\" in the case");
        names.emplace_back(name);
    }
    return names;
}

// Only the count and the type of the values are checked; neither their range nor their sum is. An
// empty array passes only when the case has no components.
std::vector<double> Fractions(const At& list, const Context& c) {
    const size_t n = list.Size();
    if (n != c.components)
        list.Fail("has " + std::to_string(n) + " values, but the case has " + std::to_string(c.components) +
                  " components");
    std::vector<double> out;
    for (size_t i = 0; i < n; ++i) out.push_back(list[i].Number());
    return out;
}

ColumnStage ReadStage(const At& v, const Context& c) {
    ColumnStage st;
    // Keys has already refused anything outside this list, so the last else can only be "utility".
    // A field added to the list needs its own branch as well, or it would be stored as the
    // utility.
    for (const std::string& key : v.Keys({"temperature", "pressure", "duty", "vapourFlow", "liquidFlow",
                                          "streams", "vapourComposition", "liquidComposition", "utility"})) {
        const At f = v[key];
        if (key == "temperature")
            st.temperature = f.Number();
        else if (key == "pressure")
            st.pressure = f.Number();
        else if (key == "duty")
            st.duty = f.Number(), st.hasDuty = true;
        else if (key == "vapourFlow")
            st.vapourFlow = f.Number();
        else if (key == "liquidFlow")
            st.liquidFlow = f.Number();
        else if (key == "streams")
            st.streams = StreamNames(f, c);
        else if (key == "vapourComposition")
            st.vapourComposition = Fractions(f, c), st.hasVapourComposition = true;
        else if (key == "liquidComposition")
            st.liquidComposition = Fractions(f, c), st.hasLiquidComposition = true;
        else
            st.utility = f.Text();
    }
    return st;
}

ColumnPumpAround ReadPumpAround(const At& v, size_t stages) {
    ColumnPumpAround pa;
    // Called before the test for required fields so that a value of the wrong type is reported as
    // such, not as a missing "id".
    const auto keys = v.Keys({"id", "stage", "drawStage", "temperatureChange", "sign"});
    for (const char* required : {"id", "stage", "drawStage"})
        if (!v.Value().contains(required)) v[required].Fail("missing required field");
    for (const std::string& key : keys) {
        const At f = v[key];
        if (key == "id")
            pa.id = f.Name();
        else if (key == "stage")
            pa.stage = f.StageIndex(stages);
        else if (key == "drawStage")
            pa.drawStage = f.StageIndex(stages);
        else if (key == "temperatureChange")
            pa.temperatureChange = f.Number();
        else
            pa.sign = f.Number();
    }
    // A change without its direction would be read as a warmer return: say so instead.
    if (v.Value().contains("temperatureChange") && !v.Value().contains("sign"))
        v["sign"].Fail("missing: a temperature change needs its sign");
    return pa;
}

ColumnDecanter ReadDecanter(const At& v, size_t stages) {
    ColumnDecanter d;
    const auto keys = v.Keys({"stage", "returnTemperature", "duty", "massFlow"});
    if (!v.Value().contains("stage")) v["stage"].Fail("missing required field");
    for (const std::string& key : keys) {
        const At f = v[key];
        if (key == "stage")
            d.stage = f.StageIndex(stages);
        else if (key == "returnTemperature")
            d.returnTemperature = f.Number();
        else if (key == "duty")
            d.duty = f.Number();
        else
            d.massFlow = f.Number();
    }
    return d;
}

// The presence of "thermosyphon" sets the flag, even for an empty object; fields not given keep
// the defaults of ColumnThermosyphon.
void ReadReboiler(const At& v, ColumnSection& s) {
    for (const std::string& key : v.Keys({"type", "thermosyphon"})) {
        if (key == "type") {
            s.reboilerType = v[key].Text();
            continue;
        }
        const At t = v[key];
        s.hasThermosyphon = true;
        for (const std::string& k : t.Keys({"productTemperature", "massFlow", "outletPressure",
                                            "outletTemperature", "outletVapourFraction"})) {
            const double x = t[k].Number();
            ColumnThermosyphon& o = s.thermosyphon;
            (k == "productTemperature"  ? o.productTemperature
             : k == "massFlow"          ? o.massFlow
             : k == "outletPressure"    ? o.outletPressure
             : k == "outletTemperature" ? o.outletTemperature
                                        : o.outletVapourFraction) = x;
        }
    }
}

// The tables the queries answer from: listed stages, pump-arounds and decanters by stage, the
// profile, and each decanter stage as kDispDecanterStages hands it out (its number + 1).
void Derive(const At& v, const ColumnData& column, ColumnSection& s) {
    // Both tables have one slot per stage, holding a position in the section's own list or -1 for
    // none. The queries index them by stage, so their length must stay equal to the stage count.
    const size_t k = s.stages.size();
    s.pumpAroundAt.assign(k, -1);
    s.decanterAt.assign(k, -1);
    for (size_t i = 0; i < s.pumpArounds.size(); ++i) {
        const ColumnPumpAround& pa = s.pumpArounds[i];
        // Used for its place in fault messages: the list was filled in document order, so position
        // i is the same entry in both.
        const At at = v["pumpArounds"][i];
        if (!s.pumpAroundById.emplace(pa.id, i).second)
            at["id"].Fail("duplicate pump-around id \"" + pa.id + "\"");
        // In range without a check, because StageIndex limited the stage to this section's count.
        // Only the "stage" field claims a slot; several pump-arounds may share a draw stage.
        int32_t& slot = s.pumpAroundAt[static_cast<size_t>(pa.stage)];
        if (slot >= 0) at["stage"].Fail("a second pump-around on this stage");
        slot = static_cast<int32_t>(i);
    }
    for (size_t i = 0; i < s.decanters.size(); ++i) {
        int32_t& slot = s.decanterAt[static_cast<size_t>(s.decanters[i].stage)];
        if (slot >= 0) v["decanters"][i]["stage"].Fail("a second decanter on this stage");
        slot = static_cast<int32_t>(i);
        // With shifted numbering and 5 stages, a decanter at index 0 has number 6 and is stored as
        // 7. The order is that of the document, not of the stages.
        s.decanterStages.push_back(column.NumberOf(s, s.decanters[i].stage) + 1);
    }
    for (size_t i = 0; i < k; ++i) {
        // The flag is tested, not the value, so a stage given a duty of 0 is listed too. Indexes
        // come out rising, from the top down.
        if (s.stages[i].hasDuty || s.pumpAroundAt[i] >= 0) s.listedStages.push_back(static_cast<int32_t>(i));
        s.profileTemperatures.push_back(s.stages[i].temperature);
        s.profilePressures.push_back(s.stages[i].pressure);
    }
}

ColumnSection ReadSection(const At& v, const ColumnData& column, const Context& c) {
    ColumnSection s;
    const auto keys = v.Keys({"stages", "pumpArounds", "decanters", "reboiler", "inlets", "outlets"});
    if (!v.Value().contains("stages")) v["stages"].Fail("missing required field");
    const At stages = v["stages"];
    // Read ahead of the other keys whatever their order in the document, because pump-arounds and
    // decanters check their stage positions against the final count. The loop below then passes
    // over "stages" without doing anything.
    for (size_t i = 0, n = stages.Size(); i < n; ++i) s.stages.push_back(ReadStage(stages[i], c));
    const size_t k = s.stages.size();
    for (const std::string& key : keys) {
        const At f = v[key];
        if (key == "pumpArounds")
            for (size_t i = 0, n = f.Size(); i < n; ++i) s.pumpArounds.push_back(ReadPumpAround(f[i], k));
        else if (key == "decanters")
            for (size_t i = 0, n = f.Size(); i < n; ++i) s.decanters.push_back(ReadDecanter(f[i], k));
        else if (key == "reboiler")
            ReadReboiler(f, s);
        else if (key == "inlets")
            s.inlets = StreamNames(f, c);
        else if (key == "outlets")
            s.outlets = StreamNames(f, c);
    }
    // Must come after the whole loop, as it cross-references the stages, pump-arounds and
    // decanters.
    Derive(v, column, s);
    return s;
}

std::shared_ptr<const ColumnData> ReadColumn(const At& v, const Context& c) {
    auto column = std::make_shared<ColumnData>();
    const auto keys = v.Keys({"stageNumbering", "sections"});
    if (!v.Value().contains("sections")) v["sections"].Fail("missing required field");
    // The numbering has to be known before any section is read: Derive calls NumberOf on this
    // half-built column. Without the key, ColumnData's default stands.
    for (const std::string& key : keys)
        if (key == "stageNumbering") {
            const std::string numbering = v[key].Text();
            if (numbering != "plain" && numbering != "shifted")
                v[key].Fail("\"" + numbering + "\" is not plain or shifted");
            column->shiftedNumbering = numbering == "shifted";
        }
    const At sections = v["sections"];
    for (size_t i = 0, n = sections.Size(); i < n; ++i)
        column->sections.push_back(ReadSection(sections[i], *column, c));
    return column;
}

}  // namespace

// Shifted example with 5 stages: indexes 0 to 4 give 6, 4, 3, 2, 0, leaving 1 and 5 unused.
int32_t ColumnData::NumberOf(const ColumnSection& section, int32_t index) const {
    const auto k = static_cast<int32_t>(section.stages.size());
    if (index < 0 || index >= k) return -1;
    if (!shiftedNumbering) return index;
    // Tested first so that a lone stage, both first and last, is numbered 0 as a reboiler.
    if (index == k - 1) return 0;     // the reboiler
    if (index > 0) return k - index;  // the trays, from 2 at the bottom tray upwards
    return k >= 3 ? k + 1 : 2;        // the condenser, two above the top tray
}

// The inverse of NumberOf, with -1 for a number no stage has: among 5 shifted stages 6 gives index
// 0, 4 gives 1, and 1 or 5 gives -1. Change the two together, since queries take numbers in and
// hand them out.
int32_t ColumnData::IndexOf(const ColumnSection& section, int32_t number) const {
    const auto k = static_cast<int32_t>(section.stages.size());
    if (!shiftedNumbering) return number >= 0 && number < k ? number : -1;
    if (k == 0) return -1;
    if (number == 0) return k - 1;
    if (k >= 3 && number >= 2 && number <= k - 1) return k - number;
    // With two stages there are no trays and the condenser is number 2; the test on k keeps a lone
    // stage from answering to 2.
    if (number == (k >= 3 ? k + 1 : 2) && k >= 2) return 0;
    return -1;
}

// Stops at the first fault; units before it keep the columns already read, so data is then only
// partly filled.
ColumnFault ReadColumns(const json& root, CaseData& data) {
    if (!root.contains("units")) return {};
    const Context c{data, data.components.size()};
    const At units(root["units"], "/units");
    try {
        // Units are matched by position, not by name, so data.units must have kept the order of
        // the document's array.
        for (size_t i = 0; i < data.units.size(); ++i)
            if (units[i].Value().contains("column")) data.units[i].column = ReadColumn(units[i]["column"], c);
    } catch (const Bad& bad) {
        return {bad.place, bad.what};
    }
    return {};
}

}  // namespace extrabridge
