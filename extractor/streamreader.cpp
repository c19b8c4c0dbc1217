// The fast reader of a case file's streams: the pull reader's values straight into StreamData.
#include "extractor/streamreader.h"

#include <cstdint>
#include <string_view>

#include "extractor/casefields.h"
#include "platform/json/jsoncursor.h"
#include "platform/win32/utf8.h"

namespace extrabridge {
namespace {

using Kind = JsonCursor::Kind;
using Step = JsonCursor::Step;

// A number as the full reader's document answers it as a double.
bool Number(JsonCursor& in, double& out) {
    if (in.Peek() != Kind::Number) return false;
    JsonCursor::Number n;
    if (!in.ReadNumber(n)) return false;
    out = n.number;
    return true;
}

bool Text(JsonCursor& in, std::string& out) {
    std::string_view text;
    if (in.Peek() != Kind::String || !in.ReadString(text)) return false;
    out.assign(text);
    return true;
}

// The limit counts the bytes of the text, not its characters, and an empty name is declined.
bool Name(JsonCursor& in, std::string& out) {
    return Text(in, out) && !out.empty() && out.size() <= kMaxNameBytes;
}

// Each key once: `seen` has one bit per known key.
bool FirstTime(std::uint32_t& seen, int bit) {
    const std::uint32_t mask = std::uint32_t{1} << bit;
    if (seen & mask) return false;
    seen |= mask;
    return true;
}

// Both phases share out.values, interleaved by key: key k of a phase goes to phase + 2 * k, so
// phase 1 with k = 2 fills place 5. Keys that are absent leave their places untouched, and an
// empty object is accepted.
bool Phase(JsonCursor& in, int phase, PhaseProperties& out) {
    if (in.Peek() != Kind::Object || !in.EnterObject()) return false;
    std::uint32_t seen = 0;
    for (;;) {
        std::string_view key;
        const Step step = in.NextKey(key);
        if (step == Step::End) return true;
        if (step == Step::Error) return false;
        int k = 0;
        while (k < 3 && kPhaseKeys[k] != key) ++k;
        // FirstTime() runs before Number(), so a repeated key is declined before it can overwrite
        // the first value.
        if (k == 3 || !FirstTime(seen, k) || !Number(in, out.values[phase + 2 * k])) return false;
    }
}

// An empty array succeeds and leaves `out` as it was.
bool Composition(JsonCursor& in, std::vector<double>& out) {
    if (in.Peek() != Kind::Array || !in.EnterArray()) return false;
    for (;;) {
        const Step step = in.NextElement();
        if (step == Step::End) return true;
        double value = 0;
        if (step == Step::Error || !Number(in, value)) return false;
        out.push_back(value);
    }
}

// The bits of the keys that are not number fields, after those.
constexpr int kNumberFields = static_cast<int>(std::size(kStreamNumbers));
// Numbering goes on from the number fields so that one 32-bit mask covers both groups. kTo is the
// highest bit and must stay below 32, or the shift in FirstTime() is undefined.
enum Bit { kName = kNumberFields, kClass, kComposition, kLiquid, kVapour, kFrom, kTo };

// Fills `s` key by key, in whatever order the text has them, and checks rules between keys only
// after the object ends. On false `s` may be partly filled.
bool Stream(JsonCursor& in, StreamData& s) {
    if (in.Peek() != Kind::Object || !in.EnterObject()) return false;
    std::uint32_t seen = 0;
    for (;;) {
        std::string_view key;
        const Step step = in.NextKey(key);
        if (step == Step::End) break;
        if (step == Step::Error) return false;
        // The index found here serves twice: as the member to fill and as the key's bit in `seen`.
        int number = 0;
        while (number < kNumberFields && kStreamNumbers[number].key != key) ++number;
        bool read;
        if (number < kNumberFields)
            read = FirstTime(seen, number) && Number(in, s.*kStreamNumbers[number].member);
        else if (key == "name")
            read = FirstTime(seen, kName) && Name(in, s.name);
        else if (key == "class") {
            read = FirstTime(seen, kClass) && Text(in, s.streamClass);
            bool known = false;
            // The class must equal a listed one exactly, case included.
            for (std::string_view c : kStreamClasses) known = known || c == s.streamClass;
            read = read && known;
        } else if (key == "composition")
            read = FirstTime(seen, kComposition) && Composition(in, s.composition);
        else if (key == "liquid")
            read = FirstTime(seen, kLiquid) && Phase(in, kLiquidPhase, s.phases);
        else if (key == "vapour")
            read = FirstTime(seen, kVapour) && Phase(in, kVapourPhase, s.phases);
        else if (key == "from")
            read = FirstTime(seen, kFrom) && Text(in, s.from);
        else if (key == "to")
            read = FirstTime(seen, kTo) && Text(in, s.to);
        else
            read = false;
        if (!read) return false;
    }
    auto has = [&](int bit) { return (seen >> bit) & 1u; };
    // Only name and class are required; other absent keys leave the defaults of StreamData.
    if (!has(kName) || !has(kClass)) return false;
    // Set by the key's presence, so a composition written as an empty array still counts as one.
    s.hasComposition = has(kComposition);
    // A duty belongs to a heat or work stream, which has no mass flow or enthalpy of its own.
    constexpr int kDuty = kNumberFields - 1;
    // The bit tests below rely on positions in kStreamNumbers. These assertions stop the build if
    // the table is reordered, where otherwise the wrong keys would be tested.
    static_assert(kStreamNumbers[kDuty].key == "duty");
    constexpr int kMassFlow = 4, kMassEnthalpy = 5;
    static_assert(kStreamNumbers[kMassFlow].key == "massFlow" &&
                  kStreamNumbers[kMassEnthalpy].key == "massEnthalpy");
    // A HEATSTREAM with duty and massFlow is declined. Without a duty, neither its class nor its
    // flow matters here.
    if (has(kDuty) && ((s.streamClass != "HEATSTREAM" && s.streamClass != "WORKSTREAM") || has(kMassFlow) ||
                       has(kMassEnthalpy)))
        return false;
    return true;
}

}  // namespace

bool ReadStreamsFast(JsonCursor& in, std::vector<StreamData>& streams) {
    if (in.Peek() != Kind::Array || !in.EnterArray()) return false;
    for (;;) {
        const Step step = in.NextElement();
        if (step == Step::End) return true;
        if (step == Step::Error) return false;
        // Added before it is read, so that it is filled in place. When Stream() declines, the
        // partial entry and those before it stay in `streams`, and the caller must discard them
        // before reading the full way.
        streams.emplace_back();
        if (!Stream(in, streams.back())) return false;
    }
}

}  // namespace extrabridge
