// The case-file reader: the document (jsondoc.h), then a walk of it in which each object kind has
// a table of its fields, so that an unknown field is caught and a new field is one table entry.
// The usual file takes the fast path first: its streams straight from the text (streamreader.h),
// the rest through the document; any fault sends it through the full walk, which places it.
#include "extractor/caseloader.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <unordered_set>

#include "extractor/casefields.h"
#include "extractor/columnloader.h"
#include "extractor/streamreader.h"
#include "platform/json/jsoncursor.h"
#include "platform/json/jsondoc.h"
#include "platform/win32/fileerror.h"
#include "platform/win32/utf8.h"
#include "platform/win32/wholefile.h"

namespace extrabridge {
namespace {

using json = JsonValue;

// RFC 6901 escaping of one reference token.
std::string PointerToken(std::string_view key) {
    // One pass over the characters keeps the order of the two escapes harmless: the "~" of a
    // freshly written "~1" is never escaped again. The key "a/b~c" gives "a~1b~0c".
    std::string out;
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

// The document itself is the empty place, so its member "streams" becomes "/streams". Passing "/"
// as the parent would give "//streams".
std::string Child(const std::string& place, std::string_view key) {
    return place + "/" + PointerToken(key);
}
// Array positions count from 0 and hold digits alone, so they need no escaping: the second stream
// is "/streams/1".
std::string Child(const std::string& place, size_t index) {
    return place + "/" + std::to_string(index);
}

// A problem found at a place of the document ("/" for the document as a whole); the file is
// named where the error leaves the loader.
[[noreturn]] void Fail(const std::string& place, std::string what) {
    // The file part stays empty here, because the readers below know places but not the file.
    // ParseCaseText fills it in before it builds the message.
    throw FileError{place.empty() ? "/" : place, std::move(what), ""};
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// The words fit behind "not" in the message of WrongType. Whatever is none of the named types
// counts as a number, however the parser stores it.
const char* TypeName(const json& v) {
    switch (v.type()) {
        case json::Type::Null:
            return "null";
        case json::Type::Boolean:
            return "a boolean";
        case json::Type::String:
            return "a text";
        case json::Type::Array:
            return "an array";
        case json::Type::Object:
            return "an object";
        default:
            return "a number";
    }
}

[[noreturn]] void WrongType(const json& v, const std::string& place, const char* wanted) {
    Fail(place, std::string("must be ") + wanted + ", not " + TypeName(v));
}

// Integers and fractions both come out as double. A quoted number such as "12" is a text and is
// refused, not converted.
double Number(const json& v, const std::string& place) {
    if (!v.is_number()) WrongType(v, place, "a number");
    return v.get<double>();
}

std::string Text(const json& v, const std::string& place) {
    if (!v.is_string()) WrongType(v, place, "a text");
    return v.get<std::string>();
}

// The library keeps names in buffers of 256 bytes: a longer name would be cut and could then
// neither be found again nor told from another, so it is refused here with the real reason.
std::string Name(const json& v, const std::string& place) {
    // Text goes first, so that a value of the wrong type is reported as such and not as an empty
    // name. The limit counts bytes, so a character outside ASCII can use up more than one of them.
    std::string name = Text(v, place);
    if (name.empty()) Fail(place, "must not be empty");
    if (name.size() > kMaxNameBytes)
        Fail(place, "a name holds at most " + std::to_string(kMaxNameBytes) + " bytes, this one " +
                        std::to_string(name.size()));
    return name;
}

// Hands back the same reference, so that a caller can check and loop in one expression. Nothing is
// copied, and the result lives no longer than the document.
const json& ArrayAt(const json& v, const std::string& place) {
    if (!v.is_array()) WrongType(v, place, "an array");
    return v;
}

// Each entry goes through Name, so an empty or overlong entry is refused at its own position, for
// example at /units/0/inlets/2.
std::vector<std::string> TextList(const json& v, const std::string& place) {
    std::vector<std::string> out;
    size_t i = 0;
    for (const json& item : ArrayAt(v, place)) out.push_back(Name(item, Child(place, i++)));
    return out;
}

// Every key of `object` must be among `known`.
void CheckFields(const json& object, const std::string& place,
                 std::initializer_list<std::string_view> known) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool found = false;
        for (std::string_view k : known) found = found || k == it.key();
        if (!found) Fail(Child(place, it.key()), "unknown field");
    }
}

const json& ObjectAt(const json& v, const std::string& place) {
    if (!v.is_object()) WrongType(v, place, "an object");
    return v;
}

// Adds the name to the index; a second use is an error.
void Index(NameIndex& index, const std::string& name, size_t position, const std::string& place,
           const char* kind) {
    // emplace does not overwrite, so its result alone tells whether the name was taken. The
    // position must be the element's index in the vector the index serves, since lookups lead back
    // through it.
    if (!index.emplace(name, position).second)
        Fail(place, std::string("duplicate ") + kind + " name " + Quoted(name));
}

// ---- field tables: number fields map to members, the rest is handled by name ----
template <class T, size_t N>
bool ReadNumberField(const NumberField<T> (&fields)[N], std::string_view key, const json& v, T& target,
                     const std::string& place) {
    // False means only that the key is not in the table, and the caller then tries its other
    // fields. A listed key with a wrong value throws instead, so it can never be mistaken for an
    // unknown field.
    for (const auto& f : fields)
        if (f.key == key) {
            target.*f.member = Number(v, place);
            return true;
        }
    return false;
}

// An entry here is all that ReadUtility needs to accept a further number field. The values are
// stored as written, with no range check.
const NumberField<UtilityData> kUtilityNumbers[] = {
    {"heatTransferCoefficient", &UtilityData::heatTransferCoefficient},
    {"viscosity", &UtilityData::viscosity},
    {"thermalConductivity", &UtilityData::thermalConductivity},
    {"density", &UtilityData::density},
    {"inletTemperature", &UtilityData::inletTemperature},
    {"outletTemperature", &UtilityData::outletTemperature},
    {"inletState", &UtilityData::inletState},
    {"outletState", &UtilityData::outletState},
    {"costIndex", &UtilityData::costIndex},
    {"enthalpyChange", &UtilityData::enthalpyChange},
    {"dtMin", &UtilityData::dtMin},
};

// Tests presence only. A field written as null passes here and is refused by the type check of
// whoever reads its value.
void RequireField(const json& object, const std::string& place, const char* key) {
    if (!object.contains(key)) Fail(Child(place, key), "missing required field");
}

std::vector<double> Composition(const json& v, const std::string& place, size_t components) {
    ArrayAt(v, place);
    // The length is compared before any value is read, so a wrong count is reported once for the
    // whole vector. With three components, two values fail at ".../composition"; a text in second
    // place fails at ".../composition/1". A case without components accepts only an empty vector.
    if (v.size() != components)
        Fail(place, "has " + std::to_string(v.size()) + " values, but the case has " +
                        std::to_string(components) + " components");
    std::vector<double> out;
    out.reserve(v.size());
    for (size_t i = 0; i < v.size(); ++i) out.push_back(Number(v[i], Child(place, i)));
    return out;
}

// A duty belongs to a heat or work stream, which has no mass flow or enthalpy of its own.
void CheckEnergyDuty(const json& v, const StreamData& s, const std::string& place) {
    // Asks the document and not the StreamData, because a number member does not show whether it
    // was written. A duty of 0 therefore counts as a duty too.
    if (!v.contains("duty")) return;
    if (s.streamClass != "HEATSTREAM" && s.streamClass != "WORKSTREAM")
        Fail(Child(place, "duty"), "only a HEATSTREAM or WORKSTREAM carries a duty, not a " + s.streamClass);
    for (const char* key : {"massFlow", "massEnthalpy"})
        if (v.contains(key)) Fail(Child(place, key), "a stream with a duty has no " + std::string(key));
}

// ---- transport data and curves ----
// {"viscosity", "density", "thermalConductivity"} of one phase.
void ReadPhase(const json& v, const std::string& place, int phase, PhaseProperties& out) {
    // ObjectAt throws before the loop reaches v.end(), so the iterators are used on an object
    // only. An empty object is accepted and leaves the values as they were.
    for (auto it = ObjectAt(v, place).begin(); it != v.end(); ++it) {
        int k = 0;
        while (k < 3 && kPhaseKeys[k] != it.key()) ++k;
        if (k == 3) Fail(Child(place, it.key()), "unknown field");
        // The two phases are interleaved, with the liquid at even and the vapour at odd positions.
        // Density is k = 1, so it goes to 0 + 2 = 2 for the liquid and 1 + 2 = 3 for the vapour.
        // Reordering kPhaseKeys would silently swap properties.
        out.values[phase + 2 * k] = Number(*it, Child(place, it.key()));
    }
}

CurvePoint ReadCurvePoint(const json& v, const std::string& place) {
    ObjectAt(v, place);
    // A point needs these three numbers; the transport data of either phase may be left out.
    // Checking up front lets the loop below treat the fields in whatever order they come.
    for (const char* key : {"temperature", "vapourFraction", "massEnthalpy"}) RequireField(v, place, key);
    CurvePoint p;
    for (auto it = v.begin(); it != v.end(); ++it) {
        const std::string at = Child(place, it.key());
        const std::string_view key = it.key();
        if (key == "temperature")
            p.temperature = Number(*it, at);
        else if (key == "vapourFraction")
            p.vapourFraction = Number(*it, at);
        else if (key == "massEnthalpy")
            p.massEnthalpy = Number(*it, at);
        else if (key == "liquid" || key == "vapour")
            ReadPhase(*it, at, key == "liquid" ? kLiquidPhase : kVapourPhase, p.phases);
        else
            Fail(at, "unknown field");
    }
    return p;
}

// The loop checks each field by itself. Rules that join several fields wait until it has ended,
// because the keys may stand in any order and "phase" can come before "column".
CurveData ReadCurve(const json& v, const std::string& place) {
    ObjectAt(v, place);
    RequireField(v, place, "points");
    CurveData c;
    for (auto it = v.begin(); it != v.end(); ++it) {
        const std::string at = Child(place, it.key());
        const std::string_view key = it.key();
        if (key == "stream")
            c.stream = Name(*it, at);
        else if (key == "column")
            c.column = Name(*it, at);
        else if (key == "phase") {
            c.phase = Text(*it, at);
            if (c.phase != "V" && c.phase != "L") Fail(at, Quoted(c.phase) + " is not V or L");
        } else if (key == "pumpAround")
            c.pumpAround = Text(*it, at);
        else if (key == "stage") {
            const double stage = Number(*it, at);
            // The range is tested before the cast, since converting a double that long cannot hold
            // is undefined, and a Windows long has 32 bits. A stage of 2.5 casts to 2, differs
            // from itself and is refused.
            if (stage < 0 || stage > 1e9 || stage != static_cast<double>(static_cast<long>(stage)))
                Fail(at, "must be a whole number from 0");
            c.stage = static_cast<long>(stage);
        } else if (key == "massFlow")
            c.massFlow = Number(*it, at);
        else if (key == "points") {
            const json& points = ArrayAt(*it, at);
            // Code that takes a curve from the loaded case can rely on a first point being there.
            if (points.empty()) Fail(at, "must hold at least one point");
            c.points.reserve(points.size());
            for (size_t i = 0; i < points.size(); ++i)
                c.points.push_back(ReadCurvePoint(points[i], Child(at, i)));
        } else
            Fail(at, "unknown field");
    }
    // Name refuses empty texts, so an empty member means the key was not written. The two being
    // equal covers both faults at once: neither was named, or both were.
    if (c.stream.empty() == c.column.empty()) Fail(place, "must name either a stream or a column");
    if (!c.stream.empty()) {
        // Tested on the document, so that a column field is refused on a stream's curve even when
        // its value equals the member's default.
        for (const char* key : {"phase", "pumpAround", "stage", "massFlow"})
            if (v.contains(key)) Fail(Child(place, key), "belongs to a column's curve");
    } else {
        // "stage" and "pumpAround" stay optional for a column's curve; without them the members
        // keep their defaults, which ReadCurves then compares and indexes like written values.
        RequireField(v, place, "phase");
        RequireField(v, place, "massFlow");
    }
    return c;
}

// The sides of units, found from the stream a curve call names: the unit it feeds, or the unit
// whose first outlet it is.
void IndexSides(CaseData& c) {
    // emplace keeps the first entry, so a stream that feeds units 2 and 5 is found at unit 2. The
    // order of units in the file thus decides, and a repeated stream is no error. A unit without
    // outlets simply adds nothing to the second index.
    for (size_t u = 0; u < c.units.size(); ++u) {
        for (const std::string& in : c.units[u].inlets) c.inletUnitIndex.emplace(in, u);
        if (!c.units[u].outlets.empty()) c.firstOutletUnitIndex.emplace(c.units[u].outlets[0], u);
    }
}

// Runs after the units and streams have been indexed, because each curve's owner is looked up at
// once.
void ReadCurves(const json& v, CaseData& c) {
    const json& curves = ArrayAt(v, "/curves");
    c.curves.reserve(curves.size());
    for (size_t i = 0; i < curves.size(); ++i) {
        const std::string at = Child("/curves", i);
        c.curves.push_back(ReadCurve(curves[i], at));
        const CurveData& curve = c.curves.back();
        if (curve.stream.empty()) {
            if (!c.FindUnit(curve.column))
                Fail(Child(at, "column"), "no unit named " + Quoted(curve.column) + " in the case");
            // Curves of one column, phase and pump-around share a list of positions and differ by
            // stage. Curves for stages 3 and 7 of the same side give one list with two entries.
            std::vector<size_t>& same =
                c.columnCurveIndex[ColumnCurveKey(curve.column, curve.phase, curve.pumpAround)];
            // The curve itself is not yet in the list, so it is compared with earlier ones only.
            // Two curves that both leave out the stage hold the same default and collide as well.
            for (size_t j : same)
                if (c.curves[j].stage == curve.stage) Fail(at, "a second curve for the same column side");
            same.push_back(i);
            continue;
        }
        if (!c.FindStream(curve.stream))
            Fail(Child(at, "stream"), "no stream named " + Quoted(curve.stream) + " in the case");
        // A stream has a single curve, unlike a column side, so the plain name index suffices and
        // a second one fails as a duplicate.
        Index(c.streamCurveIndex, curve.stream, i, Child(at, "stream"), "curve for stream");
    }
}

StreamData ReadStream(const json& v, const std::string& place, size_t components) {
    ObjectAt(v, place);
    RequireField(v, place, "name");
    RequireField(v, place, "class");
    StreamData s;
    for (auto it = v.begin(); it != v.end(); ++it) {
        const std::string at = Child(place, it.key());
        const std::string_view key = it.key();
        // The table goes first and settles its keys completely; only what it does not know reaches
        // the comparisons below.
        if (ReadNumberField(kStreamNumbers, key, *it, s, at)) continue;
        if (key == "name")
            s.name = Name(*it, at);
        else if (key == "class") {
            s.streamClass = Text(*it, at);
            bool known = false;
            // The comparison is exact, so "MaterialStream" is refused. CheckEnergyDuty relies on
            // this spelling when it compares the class again.
            for (std::string_view c : kStreamClasses) known = known || c == s.streamClass;
            if (!known)
                Fail(at,
                     Quoted(s.streamClass) + " is not MATERIALSTREAM, PUREWATER, HEATSTREAM or WORKSTREAM");
        } else if (key == "composition") {
            s.composition = Composition(*it, at, components);
            // Tells a written vector from a missing one. The vector's size cannot do that, because
            // an empty composition is valid in a case without components.
            s.hasComposition = true;
        } else if (key == "liquid" || key == "vapour")
            ReadPhase(*it, at, key == "liquid" ? kLiquidPhase : kVapourPhase, s.phases);
        else if (key == "from")
            s.from = Text(*it, at);
        else if (key == "to")
            s.to = Text(*it, at);
        else
            Fail(at, "unknown field");
    }
    // Must follow the loop: "duty" may be written before "class", and the class has to be known to
    // judge it.
    CheckEnergyDuty(v, s, place);
    return s;
}

// Only the name is required. The mode is taken as any text, without a list of permitted values.
UtilityData ReadUtility(const json& v, const std::string& place) {
    ObjectAt(v, place);
    RequireField(v, place, "name");
    UtilityData u;
    for (auto it = v.begin(); it != v.end(); ++it) {
        const std::string at = Child(place, it.key());
        if (ReadNumberField(kUtilityNumbers, it.key(), *it, u, at)) continue;
        if (it.key() == "name")
            u.name = Name(*it, at);
        else if (it.key() == "mode")
            u.mode = Text(*it, at);
        else
            Fail(at, "unknown field");
    }
    return u;
}

// Keeps the pairs in the order in which the document yields them. Neither side is looked up in the
// case here, and the text may be empty.
std::vector<std::pair<std::string, std::string>> ProductOf(const json& v, const std::string& place) {
    std::vector<std::pair<std::string, std::string>> out;
    for (auto it = ObjectAt(v, place).begin(); it != v.end(); ++it)
        out.emplace_back(it.key(), Text(*it, Child(place, it.key())));
    return out;
}

// Only true and false are accepted; 0, 1 and "true" are wrong types.
bool Flag(const json& v, const std::string& place) {
    if (!v.is_boolean()) WrongType(v, place, "true or false");
    return v.get<bool>();
}

// ---- a unit's energy streams and exchanger data ----
EnergyStreamData ReadEnergyStream(const json& v, const std::string& place) {
    ObjectAt(v, place);
    RequireField(v, place, "name");
    EnergyStreamData e;
    for (auto it = v.begin(); it != v.end(); ++it) {
        const std::string at = Child(place, it.key());
        const std::string_view key = it.key();
        if (key == "name")
            e.name = Name(*it, at);
        else if (key == "type") {
            e.type = Text(*it, at);
            if (e.type != "HEATSTREAM" && e.type != "WORKSTREAM")
                Fail(at, Quoted(e.type) + " is not HEATSTREAM or WORKSTREAM");
        } else if (key == "duty")
            e.duty = Number(*it, at);
        else if (key == "sign") {
            const double sign = Number(*it, at);
            if (sign != static_cast<double>(static_cast<int32_t>(sign))) Fail(at, "must be a whole number");
            e.sign = static_cast<int32_t>(sign);
        } else if (key == "direction") {
            const std::string direction = Text(*it, at);
            // The text is checked before it is reduced to a flag. Without that, a typo such as
            // "inn" would count as "out".
            if (direction != "in" && direction != "out")
                Fail(at, Quoted(direction) + " is not \"in\" or \"out\"");
            e.entersUnit = direction == "in";
        } else
            Fail(at, "unknown field");
    }
    return e;
}

void ReadEnergy(const json& v, const std::string& place, UnitData& u) {
    ObjectAt(v, place);
    for (auto it = v.begin(); it != v.end(); ++it) {
        const std::string at = Child(place, it.key());
        if (it.key() == "fromSimulation")
            u.energyFromSimulation = Flag(*it, at);
        else if (it.key() == "linked")
            u.energyLinked = Flag(*it, at);
        else if (it.key() == "streams") {
            // Lives for this one array, so energy stream names must be unique within a unit, while
            // two units may use the same name.
            NameIndex seen;
            size_t i = 0;
            for (const json& e : ArrayAt(*it, at)) {
                u.energyStreams.push_back(ReadEnergyStream(e, Child(at, i)));
                Index(seen, u.energyStreams.back().name, i, Child(Child(at, i), "name"), "energy stream");
                ++i;
            }
        } else
            Fail(at, "unknown field");
    }
}

const NumberField<ExchangerData> kExchangerNumbers[] = {
    {"shellsInSeries", &ExchangerData::shellsInSeries},
    {"shellsInParallel", &ExchangerData::shellsInParallel},
    {"overallDirtyCoefficient", &ExchangerData::overallDirtyCoefficient},
};

ExchangerData ReadExchanger(const json& v, const std::string& place) {
    ObjectAt(v, place);
    ExchangerData x;
    // The counterpart of the number tables for text members. They are optional, so a key that is
    // not written leaves its member alone and can be told from one written as an empty text.
    const std::pair<std::string_view, std::optional<std::string> ExchangerData::*> texts[] = {
        {"mode", &ExchangerData::mode},
        {"tubeFeed", &ExchangerData::tubeFeed},
        {"tubeProduct", &ExchangerData::tubeProduct},
        {"shellFeed", &ExchangerData::shellFeed},
        {"shellProduct", &ExchangerData::shellProduct}};
    for (auto it = v.begin(); it != v.end(); ++it) {
        const std::string at = Child(place, it.key());
        if (ReadNumberField(kExchangerNumbers, it.key(), *it, x, at)) continue;
        if (it.key() == "oneSided") {
            x.oneSided = Flag(*it, at);
            continue;
        }
        bool known = false;
        // The comma joins the store and the mark into the one statement of the if. The keys are
        // distinct, so at most one entry matches.
        for (const auto& [key, member] : texts)
            if (key == it.key()) x.*member = Text(*it, at), known = true;
        if (!known) Fail(at, "unknown field");
    }
    return x;
}

// Checks a unit by itself only. Its inlets, outlets and utility are not looked up, as ReadCase
// reads the units before the streams and utilities that those names may refer to.
UnitData ReadUnit(const json& v, const std::string& place) {
    ObjectAt(v, place);
    RequireField(v, place, "name");
    RequireField(v, place, "type");
    UnitData u;
    for (auto it = v.begin(); it != v.end(); ++it) {
        const std::string at = Child(place, it.key());
        const std::string_view key = it.key();
        if (key == "name")
            u.name = Name(*it, at);
        else if (key == "type")
            u.type = Name(*it, at);
        else if (key == "duty")
            u.duty = Number(*it, at);
        else if (key == "utility")
            u.utility = Text(*it, at);
        else if (key == "inlets")
            u.inlets = TextList(*it, at);
        else if (key == "outlets")
            u.outlets = TextList(*it, at);
        else if (key == "productOf")
            u.productOf = ProductOf(*it, at);
        else if (key == "energy")
            ReadEnergy(*it, at, u);
        else if (key == "exchanger") {
            // The flag records that the object was written, even when it is empty and
            // ReadExchanger returns nothing but defaults.
            u.exchanger = ReadExchanger(*it, at);
            u.hasExchanger = true;
        } else if (key == "column")
            ObjectAt(*it, at);  // read with the rest of the case (columnloader.cpp)
        else
            Fail(at, "unknown field");
    }
    return u;
}

// A list of names that are unique and, when `universe` is given, members of it.
std::vector<std::string> NameList(const json& v, const std::string& place, const char* kind,
                                  const NameIndex* universe, const char* universeKind) {
    // The whole list is read first, so a wrong type anywhere in it is reported before a duplicate
    // or an unknown name.
    std::vector<std::string> names = TextList(v, place);
    NameIndex seen;
    for (size_t i = 0; i < names.size(); ++i) {
        Index(seen, names[i], i, Child(place, i), kind);
        if (universe && universe->find(names[i]) == universe->end())
            Fail(Child(place, i),
                 "no " + std::string(universeKind) + " named " + Quoted(names[i]) + " in the case");
    }
    return names;
}

// "from" and "to" are optional, and an empty text means that no unit stands at that end. Only a
// written name has to exist.
void CheckUnitReference(const std::string& unit, const CaseData& c, const std::string& place) {
    if (!unit.empty() && !c.FindUnit(unit)) Fail(place, "no unit named " + Quoted(unit) + " in the case");
}

// The case of the document `root`. `fastStreams`, when given, are the document's streams as the
// fast reader read them (the document then lacks its "streams" member): what the fast reader left
// to the case is checked here, and any fault of theirs is thrown as a FileError without its own
// message, for the caller then reads the file the full way.
CaseData ReadCase(const json& root, std::vector<StreamData>* fastStreams = nullptr) {
    // Empty on purpose: Child adds the slash, so a missing format is reported at "/format".
    const std::string top;
    ObjectAt(root, "/");
    CheckFields(root, top,
                {"format", "components", "flowsheets", "streams", "feeds", "products", "utilities", "units",
                 "curves", "curvePoints"});
    RequireField(root, top, "format");
    const json& format = root["format"];
    // Compared as a double, so 1 and 1.0 are both accepted. The type is asked first, since the
    // text "1" must fail here with the message below.
    if (!format.is_number() || format.get<double>() != 1.0)
        Fail("/format", "must be 1, not " + format.dump());

    // The order of the steps from here on matters. Components come before streams, whose
    // compositions need their count; units before streams, which name them in "from" and "to";
    // streams before feeds, products and curves, which look them up.
    CaseData c;
    if (root.contains("components"))
        c.components = NameList(root["components"], "/components", "component", nullptr, nullptr);
    if (root.contains("flowsheets")) {
        c.flowsheets = NameList(root["flowsheets"], "/flowsheets", "flowsheet", nullptr, nullptr);
        // The names are already proved unique by NameList, so this emplace cannot lose one.
        for (size_t i = 0; i < c.flowsheets.size(); ++i) c.flowsheetIndex.emplace(c.flowsheets[i], i);
    }
    if (root.contains("units")) {
        const json& units = ArrayAt(root["units"], "/units");
        c.units.reserve(units.size());
        for (size_t i = 0; i < units.size(); ++i) {
            c.units.push_back(ReadUnit(units[i], Child("/units", i)));
            Index(c.unitIndex, c.units.back().name, i, Child(Child("/units", i), "name"), "unit");
        }
    }
    if (fastStreams) {
        // Takes the streams over without copying and leaves the caller's vector spent. That is
        // harmless, because after a fault ReadCaseFast gives up and the text is read anew.
        c.streams = std::move(*fastStreams);
        for (size_t i = 0; i < c.streams.size(); ++i) {
            const StreamData& s = c.streams[i];
            // The checks double as work: the emplace fills streamIndex while it tests for a
            // duplicate name. The empty message is never shown, as ReadCaseFast drops the error.
            if ((s.hasComposition && s.composition.size() != c.components.size()) ||
                !c.streamIndex.emplace(s.name, i).second || (!s.from.empty() && !c.FindUnit(s.from)) ||
                (!s.to.empty() && !c.FindUnit(s.to)))
                Fail("/streams", "");
        }
    } else if (root.contains("streams")) {
        const json& streams = ArrayAt(root["streams"], "/streams");
        c.streams.reserve(streams.size());
        for (size_t i = 0; i < streams.size(); ++i) {
            const std::string at = Child("/streams", i);
            c.streams.push_back(ReadStream(streams[i], at, c.components.size()));
            const StreamData& s = c.streams.back();
            Index(c.streamIndex, s.name, i, Child(at, "name"), "stream");
            CheckUnitReference(s.from, c, Child(at, "from"));
            CheckUnitReference(s.to, c, Child(at, "to"));
        }
    }
    if (root.contains("feeds")) c.feeds = NameList(root["feeds"], "/feeds", "feed", &c.streamIndex, "stream");
    if (root.contains("products"))
        c.products = NameList(root["products"], "/products", "product", &c.streamIndex, "stream");
    if (root.contains("utilities")) {
        const json& utilities = ArrayAt(root["utilities"], "/utilities");
        c.utilities.reserve(utilities.size());
        for (size_t i = 0; i < utilities.size(); ++i) {
            c.utilities.push_back(ReadUtility(utilities[i], Child("/utilities", i)));
            Index(c.utilityIndex, c.utilities.back().name, i, Child(Child("/utilities", i), "name"),
                  "utility");
        }
    }
    // Waits for the complete list of units, since the indexes hold positions in it.
    IndexSides(c);
    if (root.contains("curves")) ReadCurves(root["curves"], c);
    if (root.contains("curvePoints")) {
        const double points = Number(root["curvePoints"], "/curvePoints");
        // The range comes first, so the cast to int is reached only with a value that fits. A
        // value of 10.5 casts to 10, differs and is refused, as is 1.
        if (!(points >= 2 && points <= kMaxCurvePoints) ||
            points != static_cast<double>(static_cast<int>(points)))
            Fail("/curvePoints", "must be a whole number from 2 to " + std::to_string(kMaxCurvePoints));
        c.curvePoints = static_cast<int>(points);
    }
    // Comes last because it receives the case with everything above already in it. Faults come
    // back as a value, not an exception, and an empty "what" means success; Fail turns the rest
    // into the same error as elsewhere.
    if (ColumnFault f = ReadColumns(root, c); !f.what.empty()) Fail(f.place, f.what);
    return c;
}

// The usual case file read quickly: its streams straight from the text, the rest through the
// document. Null for any fault and for what the fast path does not read; the full reader then
// reads the file.
std::shared_ptr<CaseData> ReadCaseFast(std::string_view text) {
    JsonDoc doc;
    std::vector<StreamData> streams;
    bool hasStreams = false;
    // Called by the parser when it reaches the "streams" member. Returning false ends the fast
    // attempt, and the member's content goes to `streams` instead of into the document.
    const auto read = [&](JsonCursor& in) {
        if (hasStreams) return false;  // a key written twice: the full reader refuses it
        hasStreams = true;
        return ReadStreamsFast(in, streams);
    };
    if (!ParseJsonDocWith(text, doc, "streams", read)) return nullptr;
    try {
        // Without a "streams" member the null pointer sends ReadCase down its usual branch, which
        // finds none either and leaves the case without streams.
        return std::make_shared<CaseData>(ReadCase(doc.Root(), hasStreams ? &streams : nullptr));
    } catch (const FileError&) {
        // The error is dropped because it may lack a place or a message. The full walk meets the
        // fault again and describes it.
        return nullptr;
    }
}

}  // namespace

// A faulty file is read twice, which costs time only where an error is due. Both paths must accept
// the same files with the same result, since a success of the fast one is final.
CaseLoadResult ParseCaseText(std::string_view text, const std::string& fileLabel) {
    CaseLoadResult result;
    if (auto data = ReadCaseFast(text)) {
        data->fileName = fileLabel;
        result.data = std::move(data);
        return result;
    }
    JsonDoc doc;
    // A syntax error ends here with the position the parser found; the walk below needs a complete
    // document.
    if (FileError problem; !ParseJsonDoc(text, doc, problem)) {
        problem.file = fileLabel;
        result.error = problem.Message();
        return result;
    }
    try {
        auto data = std::make_shared<CaseData>(ReadCase(doc.Root()));
        data->fileName = fileLabel;
        result.data = std::move(data);
    } catch (FileError& e) {
        // Caught by reference, so the file name is added to the very error that Fail threw.
        // result.data is still null, as callers expect of a failed load.
        e.file = fileLabel;
        result.error = e.Message();
    }
    return result;
}

CaseLoadResult LoadCaseFile(const std::string& path) {
    std::string text, why;
    // A file that cannot be read has no place inside it, so that part stays empty and the reason
    // and path alone make up the message.
    if (!ReadWholeFile(path, &text, &why)) return {nullptr, FileError{"", why, path}.Message()};
    return ParseCaseText(text, path);
}

}  // namespace extrabridge
