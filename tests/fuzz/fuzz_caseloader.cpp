// Fuzz target: the component's case-file reader on any text. The streams of a usual file are
// read on a fast path; a byte-order mark in front of the same text sends it through the full
// reader, so the two readings must agree: both take the text or neither does, with the same
// streams.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "extractor/caseloader.h"
#include "fuzzsupport.h"

namespace {

bool SameNumber(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameStream(const extrabridge::StreamData& a, const extrabridge::StreamData& b) {
    if (a.name != b.name || a.streamClass != b.streamClass || a.from != b.from || a.to != b.to ||
        a.hasComposition != b.hasComposition || a.composition.size() != b.composition.size())
        return false;
    for (double extrabridge::StreamData::*m :
         {&extrabridge::StreamData::temperature, &extrabridge::StreamData::pressure,
          &extrabridge::StreamData::vapourFraction, &extrabridge::StreamData::molecularWeight,
          &extrabridge::StreamData::massFlow, &extrabridge::StreamData::massEnthalpy,
          &extrabridge::StreamData::duty})
        if (!SameNumber(a.*m, b.*m)) return false;
    for (size_t i = 0; i < a.composition.size(); ++i)
        if (!SameNumber(a.composition[i], b.composition[i])) return false;
    for (int i = 0; i < extrabridge::kPhasePropertyCount; ++i)
        if (!SameNumber(a.phases.values[i], b.phases.values[i])) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::Text(data, size);
    extrabridge::CaseLoadResult result = extrabridge::ParseCaseText(text, "case.json");
    // Exactly one of the two: a case, or one error.
    if ((result.data != nullptr) == !result.error.empty()) __builtin_trap();
    if (text.substr(0, 3) == "\xEF\xBB\xBF") return 0;  // already the full reader's
    extrabridge::CaseLoadResult full =
        extrabridge::ParseCaseText("\xEF\xBB\xBF" + std::string(text), "case.json");
    if ((result.data != nullptr) != (full.data != nullptr)) __builtin_trap();
    if (!result.data) return 0;
    if (result.data->streams.size() != full.data->streams.size()) __builtin_trap();
    for (size_t i = 0; i < result.data->streams.size(); ++i)
        if (!SameStream(result.data->streams[i], full.data->streams[i])) __builtin_trap();
    return 0;
}
