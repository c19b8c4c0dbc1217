// The value writer of the case view and the prepared texts of a layout's variables.
#include "tools/host/viewpieces.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/framework/ctvalue.h"
#include "platform/framework/variablelayout.h"

ValueWriter::~ValueWriter() = default;

// Called by LevelOf the first time an indented value is written at a depth. The levels are held by
// pointer so that growing the vector doesn't move them: PutTree keeps its level while nested
// values add deeper ones.
const ValueWriter::Level* ValueWriter::MakeLevel(size_t depth) {
    if (depth >= m_levels.size()) m_levels.resize(depth + 1);
    auto level = std::make_unique<Level>();
    const std::string colon = m_out.Compact() ? ":" : ": ";
    // Members stand one level below the value's key and sub-values two below, which is why PutTree
    // passes depth + 2 for each of them.
    const std::string member = m_out.Break(depth + 1), element = m_out.Break(depth + 2);
    const char* const keys[] = {"\"name\"", "\"value\"", "\"units\"", "\"subvalues\""};
    // Each run's place in the text, as [from, to) (the text grows as they are added).
    std::vector<std::pair<size_t, size_t>> spans;
    auto add = [&](const std::string& run) {
        spans.emplace_back(level->text.size(), level->text.size() + run.size());
        level->text += run;
    };
    // The order must follow Level::Member, with the first-member form before the comma form.
    // PutKey indexes by 2 * member + after, so units after another member are run 5.
    for (int k = 0; k < 4; ++k) {
        const std::string key = keys[k] + colon + (k == Level::kSubvalues ? "[" : "");
        add(member + key);
        add("," + member + key);
    }
    add(element);
    add("," + element);
    add(m_out.Break(depth + 1) + "]");
    add(m_out.Break(depth) + "}");
    // With this padding, kRunPad bytes can be read from the start of any run, even the last. It
    // must be added before the views are taken, since appending may move the text.
    level->text.append(kRunPad, '\0');
    std::vector<std::string_view> runs;
    level->room = 1 + JsonOut::kNumberRoom;
    for (const auto& [from, to] : spans) {
        runs.push_back(std::string_view(level->text).substr(from, to - from));
        // A run shorter than kRunPad is counted as kRunPad bytes.
        level->room += std::max(to - from, kRunPad);
    }
    std::copy_n(runs.begin(), 8, level->keys.begin());
    level->elements = {runs[8], runs[9]};
    level->closeList = runs[10];
    level->closeValue = runs[11];
    m_levels[depth] = std::move(level);
    return m_levels[depth].get();
}

// A slot holds one text, and another that falls on it replaces it: addresses 1024 bytes apart
// share a slot. The view returned is therefore good only until the next Keep on that slot, and
// PutScalars copies it at once.
std::string_view ValueWriter::Keep(const std::string& interned) {
    Kept& kept = m_kept[(reinterpret_cast<std::uintptr_t>(&interned) >> 4) % m_kept.size()];
    kept.text = &interned;
    // Sized for the longest quoted form and not shrunk afterwards, so the padding remains behind
    // the text and `size` marks its real end.
    kept.quoted.assign(JsonStringRoom(interned.size()) + kRunPad, '\0');
    kept.size = static_cast<size_t>(WriteJsonString(kept.quoted.data(), interned) - kept.quoted.data());
    return std::string_view(kept.quoted.data(), kept.size);
}

template <bool kCompact>
char* ValueWriter::PutTree(char* w, const CTValue& v, size_t depth, std::string_view before) {
    const Level* level = LevelOf<kCompact>(depth);
    if (kCompact && !v.HasName() && v.GetKind() == CTValue::Kind::None && v.GetUnitsText().empty()) {
        // Most values with sub-values hold nothing else: their start is one constant.
        w = Room(w, kCompactRoom + before.size() + kRunPad);
        if (!before.empty()) w = PutRun(w, before);
        // Copies the whole 16-byte block but advances by 14; what follows overwrites the rest.
        std::memcpy(w, kCompactList, sizeof kCompactList);
        w += kCompactListSize;
    } else {
        size_t after;
        w = PutScalars<kCompact>(w, level, v, before, after);
        w = PutKey<kCompact, Level::kSubvalues>(w, level, after);
    }
    const long n = v.GetSubvalueCount();
    for (long i = 0; i < n; ++i) {
        if constexpr (kCompact) {
            *w = ',';
            // The comma is written every time but kept only from the second sub-value on; before
            // the first, the value's opening bracket overwrites it.
            w += i > 0 ? 1 : 0;
        } else {
            w = PutRun(w, level->elements[i > 0 ? 1 : 0]);
        }
        w = Put<kCompact>(w, *v.GetSubvalueByIndex(i), depth + 2);
        // The nested value may have used up the room and moved the buffer, so room is made again
        // for the next separator or this value's closing runs.
        w = Room(w, RoomOf<kCompact>(level));
    }
    if constexpr (kCompact)
        *w++ = ']';
    else
        w = PutRun(w, level->closeList);
    return PutEnd<kCompact>(w, level, 1);
}

template char* ValueWriter::PutTree<true>(char* w, const CTValue& v, size_t depth, std::string_view before);
template char* ValueWriter::PutTree<false>(char* w, const CTValue& v, size_t depth, std::string_view before);

LayoutTexts::LayoutTexts(const VariableLayout& layout, int indent) : m_colon(indent < 0 ? 1 : 2) {
    JsonOut out(indent);
    ValueWriter values(out);
    const std::string lineBreak = out.Break(kVariableDepth);
    const size_t slots = layout.Size();
    for (std::vector<size_t>* bounds : {&m_start, &m_key, &m_value, &m_end}) bounds->reserve(slots);
    m_unitsAt.reserve(slots + 1);
    for (size_t slot = 0; slot < slots; ++slot) {
        // Taken before the comma, so a slot's run includes its separator. For "Duty" with nothing
        // in its value, the compact key with colon takes 7 bytes and the value {} 2 more.
        m_start.push_back(out.Size());
        if (slot > 0) out.Put(',');
        out.Put(lineBreak);
        m_key.push_back(out.Size());
        out.String(layout.Name(slot));
        out.Colon();
        m_value.push_back(out.Size());
        values.Write(layout.Default(slot), kVariableDepth);
        m_end.push_back(out.Size());

        m_unitsAt.push_back(m_units.size());
        const std::string& units = layout.Units(slot);
        // Grown to the longest possible quoted form, then cut back to what was written, so each
        // slot's units end where the next begin.
        m_units.resize(m_units.size() + JsonStringRoom(units.size()));
        m_units.resize(
            static_cast<size_t>(WriteJsonString(m_units.data() + m_unitsAt.back(), units) - m_units.data()));
    }
    // One extra entry, so that Units can read the end of the last slot.
    m_unitsAt.push_back(m_units.size());
    // Read before the text is moved out and padded, so EmptyMembersFrom stops short of the
    // padding.
    m_textSize = out.Size();
    m_text = std::move(out.Text());
    m_text.append(kRunPad, '\0');
    // The runs point into m_text, so they are made only once its last append is done.
    m_runs.reserve(slots);
    for (size_t slot = 0; slot < slots; ++slot)
        m_runs.push_back({&layout.Default(slot), m_text.data() + m_start[slot],
                          static_cast<std::uint32_t>(m_value[slot] - m_start[slot]),
                          static_cast<std::uint32_t>(m_end[slot] - m_start[slot])});
}
