// The value writer of the case view and the prepared texts of a layout's variables.
#include "tools/host/viewpieces.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "platform/framework/ctvalue.h"
#include "platform/framework/variablelayout.h"

ValueWriter::~ValueWriter() = default;

const ValueWriter::Level& ValueWriter::MakeLevel(size_t at, size_t depth) {
    if (at >= m_levels.size()) m_levels.resize(at + 1);
    auto level = std::make_unique<Level>();
    const std::string colon = m_out.Compact() ? ":" : ": ";
    const std::string member = m_out.Break(depth + 1), element = m_out.Break(depth + 2);
    const char* const keys[] = {"\"name\"", "\"value\"", "\"units\"", "\"subvalues\""};
    // Each run's place in the text, as [from, to) (the text grows as they are added).
    std::vector<std::pair<size_t, size_t>> spans;
    auto add = [&](const std::string& run) {
        spans.emplace_back(level->text.size(), level->text.size() + run.size());
        level->text += run;
    };
    for (int k = 0; k < 4; ++k) {
        const std::string key = keys[k] + colon + (k == Level::kSubvalues ? "[" : "");
        add(member + key);
        add("," + member + key);
    }
    add(element);
    add("," + element);
    add(m_out.Break(depth + 1) + "]");
    add(m_out.Break(depth) + "}");
    level->text.append(kRunPad, '\0');
    std::vector<std::string_view> runs;
    level->room = 1 + JsonOut::kNumberRoom;
    for (const auto& [from, to] : spans) {
        runs.push_back(std::string_view(level->text).substr(from, to - from));
        level->room += std::max(to - from, kRunPad);
    }
    std::copy_n(runs.begin(), 8, level->keys.begin());
    level->elements = {runs[8], runs[9]};
    level->closeList = runs[10];
    level->closeValue = runs[11];
    m_levels[at] = std::move(level);
    return *m_levels[at];
}

std::string_view ValueWriter::Keep(const std::string& interned) {
    Kept& kept = m_kept[(reinterpret_cast<std::uintptr_t>(&interned) >> 4) % m_kept.size()];
    kept.text = &interned;
    kept.quoted.assign(JsonStringRoom(interned.size()) + kRunPad, '\0');
    kept.size = static_cast<size_t>(WriteJsonString(kept.quoted.data(), interned) - kept.quoted.data());
    return std::string_view(kept.quoted.data(), kept.size);
}

namespace {
// The keys of a compact value with their colons, each in a padded block.
constexpr char kCompactKeys[4][16] = {"\"name\":", "\"value\":", "\"units\":", "\"subvalues\":["};
constexpr size_t kCompactKeySizes[4] = {7, 8, 8, 13};
}  // namespace

template <bool kCompact, ValueWriter::Level::Member kMember>
char* ValueWriter::PutKey(char* w, const Level& level, size_t after) {
    if constexpr (kCompact) {
        *w = ',';
        w += after;
        std::memcpy(w, kCompactKeys[kMember], 16);
        return w + kCompactKeySizes[kMember];
    } else {
        return PutRun(w, level.keys[2 * kMember + after]);
    }
}

template <bool kCompact>
void ValueWriter::WriteAs(const CTValue& v, size_t depth) {
    const Level& level = LevelAt(depth);
    const bool named = v.HasName();
    const CTValue::Kind kind = v.GetKind();
    const std::string_view text = v.GetText();  // empty but for a text
    const std::string& units = v.GetUnitsText();
    // Room for every run and text of the value but its sub-values.
    size_t room = level.room + JsonStringRoom(text.size());
    if (named) room += JsonStringRoom(v.GetNameText().size());
    if (!units.empty()) room += JsonStringRoom(units.size()) + kRunPad;
    char* w = m_out.Room(room);
    *w++ = '{';
    size_t after = 0;  // 1 once a member is written: the next one follows a comma
    if (named) {
        w = PutKey<kCompact, Level::kName>(w, level, 0);
        w = WriteJsonString(w, v.GetNameText());
        after = 1;
    }
    if (kind == CTValue::Kind::Number) {
        w = PutKey<kCompact, Level::kValue>(w, level, after);
        w = m_out.PutNumber(w, v.GetAsDouble());
        after = 1;
    } else if (kind == CTValue::Kind::Text) {
        w = PutKey<kCompact, Level::kValue>(w, level, after);
        w = WriteJsonString(w, text);
        after = 1;
    } else if (kind == CTValue::Kind::Integer) {
        w = PutKey<kCompact, Level::kValue>(w, level, after);
        w = std::to_chars(w, w + JsonOut::kNumberRoom, v.GetAsLong()).ptr;
        after = 1;
    }
    if (!units.empty()) {
        w = PutKey<kCompact, Level::kUnits>(w, level, after);
        w = PutRun(w, Quoted(units));
        after = 1;
    }
    if (const long n = v.GetSubvalueCount(); n > 0) {
        w = PutKey<kCompact, Level::kSubvalues>(w, level, after);
        for (long i = 0; i < n; ++i) {
            if constexpr (kCompact) {
                *w = ',';
                m_out.Wrote(w + (i > 0 ? 1 : 0));
            } else {
                m_out.Wrote(PutRun(w, level.elements[i > 0 ? 1 : 0]));
            }
            WriteAs<kCompact>(*v.GetSubvalueByIndex(i), depth + 2);
            w = m_out.Room(level.room);
        }
        if constexpr (kCompact)
            *w++ = ']';
        else
            w = PutRun(w, level.closeList);
        after = 1;
    }
    if (kCompact || !after)
        *w++ = '}';
    else
        w = PutRun(w, level.closeValue);
    m_out.Wrote(w);
}

LayoutTexts::LayoutTexts(const VariableLayout& layout, int indent) : m_colon(indent < 0 ? 1 : 2) {
    JsonOut out(indent);
    ValueWriter values(out);
    const std::string lineBreak = out.Break(kVariableDepth);
    const size_t slots = layout.Size();
    for (std::vector<size_t>* bounds : {&m_start, &m_key, &m_value, &m_end}) bounds->reserve(slots);
    m_unitsAt.reserve(slots + 1);
    for (size_t slot = 0; slot < slots; ++slot) {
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
        m_units.resize(m_units.size() + JsonStringRoom(units.size()));
        m_units.resize(
            static_cast<size_t>(WriteJsonString(m_units.data() + m_unitsAt.back(), units) - m_units.data()));
    }
    m_unitsAt.push_back(m_units.size());
    m_textSize = out.Size();
    m_text = std::move(out.Text());
    m_text.append(kRunPad, '\0');
}

bool LayoutTexts::IsEmptyLike(const CTValue& v, const VariableLayout& layout, size_t slot) {
    return !v.HasValue() && !v.HasName() && v.GetSubvalueCount() == 0 &&
           &v.GetUnitsText() == &layout.Units(slot);
}
