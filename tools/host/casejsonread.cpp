// The reader of the case view, which a refresh uses.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/framework/case.h"
#include "platform/framework/ctitem.h"
#include "platform/framework/ctref.h"
#include "platform/framework/ctvalue.h"
#include "platform/framework/interned.h"
#include "platform/framework/texthash.h"
#include "platform/framework/variablelayout.h"
#include "platform/json/jsoncursor.h"
#include "platform/json/jsontext.h"
#include "platform/win32/fileerror.h"
#include "tools/host/casejson.h"
#include "tools/host/textfile.h"
#include "tools/host/viewpieces.h"

namespace {
using json = nlohmann::ordered_json;

// A problem at a place of the document ("/" for the document as a whole); the file is named
// where the error leaves the reader.
[[noreturn]] void Fail(const std::string& place, const std::string& what) {
    throw FileError{place.empty() ? "/" : place, what, ""};
}

void JsonToValue(const json& j, const std::string& place, CTValue& v) {
    if (!j.is_object()) Fail(place, "a value must be an object");
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        if (k == "name") {
            if (!it->is_string()) Fail(place + "/name", "must be a text");
            v.SetName(it->get<std::string>().c_str());
        } else if (k == "value") {
            if (it->is_number_integer()) {
                int64_t n = 0;
                if (!JsonIntegerIn(*it, std::numeric_limits<long>::min(), std::numeric_limits<long>::max(),
                                   &n))
                    Fail(place + "/value", "the integer " + it->dump() + " is out of range");
                v.SetValue(static_cast<long>(n), 0);
            } else if (it->is_number())
                v.SetValue(it->get<double>());
            else if (it->is_string())
                v.SetValue(it->get<std::string>().c_str());
            else
                Fail(place + "/value", "must be a number or a text");
        } else if (k == "units") {
            if (!it->is_string()) Fail(place + "/units", "must be a text");
            v.AssignUnits(it->get<std::string>().c_str(), 0, 0);
        } else if (k == "subvalues") {
            if (!it->is_array()) Fail(place + "/subvalues", "must be a list");
            for (size_t i = 0; i < it->size(); ++i) {
                CTValue* sub = v.AddSubvalue(CTRef<CTValue>::Make().Get(), nullptr, 0);
                JsonToValue((*it)[i], place + "/subvalues/" + std::to_string(i), *sub);
            }
        } else {
            Fail(place + "/" + k, "unknown field");
        }
    }
}

// Reads every item first, so that a bad document adds nothing to the case.
std::vector<CTRef<CTItem>> ReadItems(const json& doc) {
    if (!doc.is_object()) Fail("", "the document must be one object");
    auto items = doc.find("items");
    if (items == doc.end() || !items->is_array()) Fail("/items", "a list of items is required");
    std::vector<CTRef<CTItem>> out;
    for (size_t i = 0; i < items->size(); ++i) {
        const json& it = (*items)[i];
        std::string place = "/items/" + std::to_string(i);
        if (!it.is_object()) Fail(place, "an item must be an object");
        auto name = it.find("name");
        auto cls = it.find("class");
        if (name == it.end() || !name->is_string()) Fail(place + "/name", "a text is required");
        if (cls == it.end() || !cls->is_string()) Fail(place + "/class", "a text is required");
        out.push_back(CTRef<CTItem>::Make(name->get<std::string>().c_str(), cls->get<std::string>().c_str()));
        CTItem* item = out.back().Get();
        for (auto f = it.begin(); f != it.end(); ++f)
            if (f.key() != "name" && f.key() != "class" && f.key() != "variables")
                Fail(place + "/" + f.key(), "unknown field");
        auto vars = it.find("variables");
        if (vars == it.end()) continue;
        if (!vars->is_object()) Fail(place + "/variables", "must be an object");
        for (auto v = vars->begin(); v != vars->end(); ++v) {
            const CTRef<CTValue> value = CTRef<CTValue>::Make();
            if (!item->AddVariable(v.key().c_str(), value.Get()))
                Fail(place + "/variables/" + v.key(), "the item has this variable twice");
            JsonToValue(*v, place + "/variables/" + v.key(), *value);
        }
    }
    return out;
}
}  // namespace

namespace {
// The values read for the slots of one item, each held by one reference of the reader until the
// item takes its own (Navigable::TakeVariables); null for a slot that keeps its layout's default.
// Whatever is still held goes with the reader, so that an exception while an item is read (out
// of memory) leaves nothing behind.
class SlotValues {
  public:
    SlotValues() = default;
    SlotValues(const SlotValues&) = delete;
    SlotValues& operator=(const SlotValues&) = delete;
    ~SlotValues() { Clear(); }

    // `n` slots that keep their defaults.
    void AddEmpty(size_t n) { m_values.resize(m_values.size() + n, nullptr); }
    void Add(CTRef<CTValue> value) {
        m_values.push_back(nullptr);  // may throw: the value is still in its handle
        m_values.back() = value.Hand();
    }
    const std::vector<CTValue*>& Slots() const { return m_values; }
    void Clear() {
        for (CTValue* v : m_values)
            if (v) v->Release();
        m_values.clear();
    }

  private:
    std::vector<CTValue*> m_values;
};

// The fast path of the reader: items built straight from the text with a pull reader, with no
// document and no places. It declines (answers false) wherever the full reader below would
// complain, and also where a text is valid but unusual (a key written twice, a byte-order mark);
// the caller then releases what it built and reads the text again with the full reader, which
// finds the place and the reason or reads the unusual text. A case of 100,000 streams is read
// here in one pass at a fraction of the full reader's time and memory.
class FastCaseReader {
  public:
    // `done`, when given, hears after each item how far the text has been read: the text before
    // that offset is not looked at again.
    explicit FastCaseReader(std::string_view text, std::function<void(size_t)> done = nullptr)
        : m_in(text), m_done(std::move(done)) {}

    // The items, each in a handle for the caller, also when the answer is false.
    bool Read(std::vector<CTRef<CTItem>>& out) {
        if (!m_in.EnterObject()) return false;
        bool sawItems = false;
        std::unordered_set<std::string> others;  // the other keys of the view ("source", "file" ...)
        for (;;) {
            std::string_view key;
            const JsonCursor::Step step = m_in.NextKey(key);
            if (step == JsonCursor::Step::End) break;
            if (step == JsonCursor::Step::Error) return false;
            if (key != "items") {
                // A key written twice is the full reader's to refuse.
                if (!others.emplace(key).second) return false;
                if (!m_in.SkipValue()) return false;
                continue;
            }
            if (sawItems || !m_in.EnterArray()) return false;
            sawItems = true;
            for (;;) {
                const JsonCursor::Step next = m_in.NextElement();
                if (next == JsonCursor::Step::End) break;
                if (next == JsonCursor::Step::Error || !ReadItem(out)) return false;
                if (m_done) m_done(m_in.Offset());
            }
        }
        return sawItems && m_in.AtEnd();
    }

  private:
    // What the text of a layout's variables is compared with: the layout's prepared texts
    // (viewpieces.h) and, for each slot, the framing of a value of the item's own that holds a
    // scalar, as this program writes it: the member up to the scalar (`,"T":{"value":`) and the
    // slot's units after it (`,"units":"C"`; nothing for a slot without units). What the last
    // item read with the layout held in a slot is kept as a guess for the next one (the streams
    // of a plant hold values in the same slots, and many the same text in some): whether it was
    // a value of the item's own, and the JSON text of its scalar when that was a text without
    // escapes.
    struct LayoutForms {
        explicit LayoutForms(const VariableLayout& layout) : texts(layout, kCompactJson) {
            own.reserve(layout.Size());
            for (size_t slot = 0; slot < layout.Size(); ++slot) {
                OwnForm form;
                form.open = std::string(texts.Runs()[slot].KeyRun()) + "{\"value\":";
                if (!layout.Units(slot).empty()) form.units = ",\"units\":" + std::string(texts.Units(slot));
                own.push_back(std::move(form));
            }
        }
        struct OwnForm {
            std::string open, units;
            bool wasOwn = false;
            std::string lastText;
        };
        LayoutTexts texts;
        std::vector<OwnForm> own;
    };

    // The keys of an item and of a value, as bits of the keys already read.
    enum : unsigned { kName = 1, kClass = 2, kVariables = 4, kValue = 8, kUnits = 16, kSubvalues = 32 };

    bool Once(unsigned& seen, unsigned key) {
        if (seen & key) return false;
        seen |= key;
        return true;
    }

    // `text` as a C string (the framework's setters take one).
    const char* CText(std::string_view text) {
        m_text.assign(text.data(), text.size());
        return m_text.c_str();
    }

    // The key of an item or a value (one of the bits above), or 0 for any other key.
    static unsigned KeyOf(std::string_view key) {
        static constexpr std::pair<std::string_view, unsigned> kKeys[] = {
            {"name", kName},   {"class", kClass}, {"variables", kVariables},
            {"value", kValue}, {"units", kUnits}, {"subvalues", kSubvalues}};
        for (const auto& [text, bit] : kKeys)
            if (key == text) return bit;
        return 0;
    }
    static std::string_view Quoted(unsigned key) {
        switch (key) {
            case kName:
                return "\"name\"";
            case kClass:
                return "\"class\"";
            case kVariables:
                return "\"variables\"";
            case kValue:
                return "\"value\"";
            case kUnits:
                return "\"units\"";
            default:
                return "\"subvalues\"";
        }
    }

    // The next key of an object, as KeyOf answers it: `expected` is compared first, since a view
    // this program wrote has its keys in a known order; any other key is read as it is.
    JsonCursor::Step NextKey(unsigned expected, unsigned& key) {
        if (m_in.NextKeyIs(Quoted(expected))) {
            key = expected;
            return JsonCursor::Step::Member;
        }
        std::string_view text;
        const JsonCursor::Step step = m_in.NextKey(text);
        key = KeyOf(text);
        return step;
    }

    bool ReadItem(std::vector<CTRef<CTItem>>& out) {
        if (!m_in.EnterObject()) return false;
        out.push_back(CTRef<CTItem>::Make());
        CTItem* item = out.back().Get();
        unsigned seen = 0;
        for (;;) {
            unsigned key = 0;
            const JsonCursor::Step step = NextKey(!(seen & kName)    ? kName
                                                  : !(seen & kClass) ? kClass
                                                                     : kVariables,
                                                  key);
            if (step == JsonCursor::Step::End) break;
            if (step == JsonCursor::Step::Error) return false;
            std::string_view text;
            if (key == kName) {
                if (!Once(seen, kName) || !m_in.ReadString(text)) return false;
                item->_set_szName(CText(text));
            } else if (key == kClass) {
                if (!Once(seen, kClass) || !m_in.ReadString(text)) return false;
                item->_set_szClassName(CText(text));
            } else if (key == kVariables) {
                if (!Once(seen, kVariables) || !ReadVariables(*item)) return false;
            } else {
                return false;
            }
        }
        return (seen & (kName | kClass)) == (kName | kClass);
    }

    // The variables go into a layout shared by the items that have the same ones in the same
    // order and units (the items of a class, in a view this program wrote). The text is first
    // compared with the prepared text of the layout that the last item of the same class took
    // (see viewpieces.h): its keys, and its empty values, which take no value of their own but
    // read as the layout's defaults, as they did before the view was written. Where the text
    // departs from the layout it is read as it stands, and only a new order of names or units
    // makes a new layout.
    bool ReadVariables(CTItem& item) {
        if (!m_in.EnterObject()) return false;
        m_names.clear();
        m_units.clear();
        m_values.Clear();
        const char* cls = item._get_szClassName();
        const VariableLayout* guess = cls == m_lastClass ? m_lastLayout : nullptr;
        if (cls != m_lastClass) {
            auto found = m_layoutOfClass.find(cls);
            if (found != m_layoutOfClass.end()) guess = found->second;
        }
        bool ok = ReadVariableValues(guess);
        const VariableLayout* layout = ok ? LayoutOfNames(guess) : nullptr;
        ok = layout && item.TakeVariables(layout, m_values.Slots());
        m_values.Clear();  // the item holds them now, or nobody does
        if (ok) {
            m_lastClass = cls;
            m_lastLayout = layout;
            m_layoutOfClass[cls] = layout;
        }
        return ok;
    }

    bool ReadVariableValues(const VariableLayout* guess) {
        size_t at = 0;
        if (guess) {
            // Runs of empty variables are taken whole where the text agrees with them; each
            // other variable is read after its key.
            LayoutForms& forms = FormsOf(*guess);
            const LayoutTexts& texts = forms.texts;
            const size_t slots = guess->Size();
            while (at < slots) {
                // A slot that held a value of its own in the last item is tried as one first.
                if (forms.own[at].wasOwn && ReadOwnScalar(forms.own[at], *guess, at)) {
                    ++at;
                    continue;
                }
                const size_t agree = m_in.Agreeing(texts.EmptyMembersFrom(at));
                size_t end = at, bytes = 0;
                while (end < slots && texts.MemberEnd(end, at) <= agree) bytes = texts.MemberEnd(end++, at);
                m_in.SkipMembers(bytes);
                if (!m_names.empty()) List(*guess, end);
                m_values.AddEmpty(end - at);
                for (; at < end; ++at) forms.own[at].wasOwn = false;
                if (at == slots) break;
                forms.own[at].wasOwn = ReadOwnScalar(forms.own[at], *guess, at);
                if (forms.own[at].wasOwn) {
                    ++at;
                    continue;
                }
                if (!m_in.NextKeyIs(texts.QuotedName(at))) break;
                const std::string* units = nullptr;
                if (!ReadVariable(&guess->Units(at), texts.Units(at), units)) return false;
                Took(*guess, at, units);
                ++at;
            }
        }
        for (;;) {
            std::string_view key;
            const JsonCursor::Step step = m_in.NextKey(key);
            if (step == JsonCursor::Step::End) return true;
            if (step == JsonCursor::Step::Error) return false;
            const size_t slot = m_values.Slots().size();
            if (guess) List(*guess, slot);
            m_names.push_back(guess && slot < guess->Size() && guess->Name(slot) == key ? &guess->Name(slot)
                                                                                        : InternText(key));
            const std::string* units = nullptr;
            if (!ReadVariable(nullptr, {}, units)) return false;
            m_units.push_back(units);
        }
    }

    // The names and units of the slots read are listed only once the text departs from the
    // guessed layout (most items follow it to the end): until then m_names and m_units are
    // empty, and every slot read has the guess's name and units.
    //
    // Slot `at` of `guess` was read with the guess's name and `units`.
    void Took(const VariableLayout& guess, size_t at, const std::string* units) {
        if (m_names.empty() && units == &guess.Units(at)) return;
        Departed(guess, at, units);
    }
    // The first slot that departs from the guess lists the slots before it (out of line, as few
    // items take it).
    [[gnu::noinline]] void Departed(const VariableLayout& guess, size_t at, const std::string* units) {
        List(guess, at);
        m_names.push_back(&guess.Name(at));
        m_units.push_back(units);
    }
    // Lists the guess's names and units for the slots before `slot` not yet listed.
    void List(const VariableLayout& guess, size_t slot) {
        for (size_t i = m_names.size(); i < slot; ++i) {
            m_names.push_back(&guess.Name(i));
            m_units.push_back(&guess.Units(i));
        }
    }

    // The variable of slot `at` of `guess` where its value is one of the item's own in the form
    // `form` frames (a scalar and the slot's units), with at most sub-values of a scalar and a
    // name each, written as this program writes them: read straight from the text, each scalar
    // and name by a cursor of its own (the same checks as the reader's), the framing compared
    // whole. Answers false, having read nothing, for any other text, which ReadVariable reads.
    bool ReadOwnScalar(LayoutForms::OwnForm& form, const VariableLayout& guess, size_t at) {
        const std::string_view text = m_in.Text();
        size_t p = m_in.Offset();
        if (!Takes(text, p, form.open)) return false;
        CTRef<CTValue> value = CTRef<CTValue>::Make();
        if (!form.lastText.empty() && Takes(text, p, form.lastText)) {
            // The same text as the last item's: a whole JSON text read before, without escapes.
            value->SetValue(std::string_view(form.lastText).substr(1, form.lastText.size() - 2));
        } else {
            const size_t from = p;
            if (!ReadScalarAt(text, p, *value)) return false;
            // A text's JSON text is its own with quotes only when it has no escapes.
            const bool plain = value->GetKind() == CTValue::Kind::Text && text[from] == '"' &&
                               p - from == value->GetText().size() + 2;
            if (plain)
                form.lastText.assign(text.data() + from, p - from);
            else
                form.lastText.clear();
        }
        if (!form.units.empty()) {
            if (!Takes(text, p, form.units)) return false;
            value->AssignInternedUnits(&guess.Units(at));
        }
        if (Takes(text, p, ",\"subvalues\":[") && !ReadScalarSubvalues(text, p, *value)) return false;
        if (!Takes(text, p, "}")) return false;
        m_in.SkipMembers(p - m_in.Offset());
        Took(guess, at, &value->GetUnitsText());
        m_values.Add(std::move(value));
        return true;
    }

    // After the `[` of the sub-values of `v` at `p`: sub-values {"name"?: text, "value": scalar}
    // up to the closing `]`, for ReadOwnScalar.
    bool ReadScalarSubvalues(std::string_view text, size_t& p, CTValue& v) {
        if (Takes(text, p, "]")) return true;
        for (;;) {
            CTValue* sub = v.AddSubvalue(CTRef<CTValue>::Make().Get(), nullptr, 0);
            if (Takes(text, p, "{\"name\":")) {
                JsonCursor in(text.substr(p));
                std::string_view name;
                if (!in.ReadString(name)) return false;
                sub->SetName(CText(name));
                p += in.Offset();
                if (!Takes(text, p, ",\"value\":")) return false;
            } else if (!Takes(text, p, "{\"value\":")) {
                return false;
            }
            if (!ReadScalarAt(text, p, *sub) || !Takes(text, p, "}")) return false;
            if (Takes(text, p, "]")) return true;
            if (!Takes(text, p, ",")) return false;
        }
    }

    // The scalar at `p` into `v`, by a cursor of its own; `p` moves past it.
    static bool ReadScalarAt(std::string_view text, size_t& p, CTValue& v) {
        JsonCursor in(text.substr(p));
        if (!ReadScalar(in, v)) return false;
        p += in.Offset();
        return true;
    }

    // True, with `p` moved past it, when the text at `p` begins with `expected`.
    static bool Takes(std::string_view text, size_t& p, std::string_view expected) {
        if (text.size() - p < expected.size() ||
            std::memcmp(text.data() + p, expected.data(), expected.size()) != 0)
            return false;
        p += expected.size();
        return true;
    }

    // One variable's value; `units` (interned) and `quotedUnits` (its JSON text) are the units
    // it is expected to have, if any. `read` becomes the units it has.
    bool ReadVariable(const std::string* units, std::string_view quotedUnits, const std::string*& read) {
        CTRef<CTValue> value = CTRef<CTValue>::Make();
        if (!ReadValue(*value, units, quotedUnits)) return false;
        read = &value->GetUnitsText();
        // An empty value (units at most) is the layout's default: the slot keeps none of its own.
        const bool empty = !value->HasValue() && !value->HasName() && value->GetSubvalueCount() == 0;
        m_values.Add(empty ? CTRef<CTValue>() : std::move(value));
        return true;
    }

    // The layout of the names and units just read, or null when a name is there twice.
    const VariableLayout* LayoutOfNames(const VariableLayout* guess) {
        const size_t read = m_values.Slots().size();
        if (guess && m_names.empty() && read == guess->Size()) return guess;  // followed to the end
        if (guess) List(*guess, read);
        if (guess && guess->Size() == m_names.size()) {
            bool same = true;
            for (size_t i = 0; same && i < m_names.size(); ++i)
                same = &guess->Name(i) == m_names[i] && &guess->Units(i) == m_units[i];
            if (same) return guess;
        }
        std::unordered_set<const std::string*> seen;
        std::vector<VariableLayout::Slot> slots;
        slots.reserve(m_names.size());
        for (size_t i = 0; i < m_names.size(); ++i) {
            if (!seen.insert(m_names[i]).second) return nullptr;
            slots.emplace_back(m_names[i], m_units[i]);
        }
        return VariableLayout::Extend(nullptr, slots);
    }

    LayoutForms& FormsOf(const VariableLayout& layout) {
        std::unique_ptr<LayoutForms>& forms = m_forms[&layout];
        if (!forms) forms = std::make_unique<LayoutForms>(layout);
        return *forms;
    }

    // A value; `units` and `quotedUnits` as for ReadVariable.
    bool ReadValue(CTValue& v, const std::string* units, std::string_view quotedUnits) {
        if (!m_in.EnterObject()) return false;
        unsigned seen = 0;
        for (;;) {
            unsigned key = 0;
            const JsonCursor::Step step = NextKey(!(seen & kValue) ? kValue : kUnits, key);
            if (step == JsonCursor::Step::End) return true;
            if (step == JsonCursor::Step::Error) return false;
            std::string_view text;
            if (key == kName) {
                if (!Once(seen, kName) || !m_in.ReadString(text)) return false;
                v.SetName(CText(text));
            } else if (key == kValue) {
                if (!Once(seen, kValue) || !ReadScalar(m_in, v)) return false;
            } else if (key == kUnits) {
                if (!Once(seen, kUnits)) return false;
                if (units && m_in.TakeValue(quotedUnits)) {
                    v.AssignInternedUnits(units);
                } else {
                    if (!m_in.ReadString(text)) return false;
                    v.AssignInternedUnits(UnitsOf(text));
                }
            } else if (key == kSubvalues) {
                if (!Once(seen, kSubvalues) || !m_in.EnterArray()) return false;
                for (;;) {
                    const JsonCursor::Step next = m_in.NextElement();
                    if (next == JsonCursor::Step::End) break;
                    if (next == JsonCursor::Step::Error) return false;
                    CTValue* sub = v.AddSubvalue(CTRef<CTValue>::Make().Get(), nullptr, 0);
                    if (!ReadValue(*sub, nullptr, {})) return false;
                }
            } else {
                return false;
            }
        }
    }

    // The interned units text: a view names a few units over and over, so the last ones are
    // kept by their text.
    const std::string* UnitsOf(std::string_view text) {
        if (text.empty()) return EmptyInternedText();
        for (const std::string* units : m_recentUnits)
            if (units && *units == text) return units;
        const std::string* units = InternText(text);
        m_recentUnits[m_nextUnits++ % m_recentUnits.size()] = units;
        return units;
    }

    static bool ReadScalar(JsonCursor& in, CTValue& v) {
        const JsonCursor::Kind kind = in.Peek();
        if (kind == JsonCursor::Kind::String) {
            std::string_view text;
            if (!in.ReadString(text)) return false;
            v.SetValue(text);
            return true;
        }
        JsonCursor::Number n;
        if (kind != JsonCursor::Kind::Number || !in.ReadNumber(n)) return false;
        switch (n.type) {
            case JsonCursor::Number::Type::Integer:
                if (n.integer < std::numeric_limits<long>::min()) return false;
                v.SetValue(static_cast<long>(n.integer), 0);
                break;
            case JsonCursor::Number::Type::Unsigned:
                if (n.unsigned_ > static_cast<uint64_t>(std::numeric_limits<long>::max())) return false;
                v.SetValue(static_cast<long>(n.unsigned_), 0);
                break;
            case JsonCursor::Number::Type::Float:
                v.SetValue(n.number);
                break;
        }
        return true;
    }

    JsonCursor m_in;
    std::function<void(size_t)> m_done;
    std::string m_text;
    std::vector<const std::string*> m_names;  // of the item being read
    std::vector<const std::string*> m_units;  // of each of its variables
    SlotValues m_values;                      // and their values
    // The layout that the last item of each class took (classes by their interned names).
    std::unordered_map<const char*, const VariableLayout*> m_layoutOfClass;
    const char* m_lastClass = nullptr;
    const VariableLayout* m_lastLayout = nullptr;
    std::unordered_map<const VariableLayout*, std::unique_ptr<LayoutForms>> m_forms;
    std::array<const std::string*, 8> m_recentUnits{};
    size_t m_nextUnits = 0;
};

// The second item of a name and class, which a refresh would take for the first: "/items/N" and
// what is wrong; empty when every item is apart.
std::pair<std::string, std::string> ItemWrittenTwice(const std::vector<CTRef<CTItem>>& items) {
    // One pass in document order through a flat table of the first item of each name and class
    // (classes are interned: one address each), found by a hash of both: the first item met again
    // is the earliest second one. No copy of a name is made, which for a view of 100,000 streams
    // would take megabytes for a moment.
    struct Slot {
        std::uint64_t hash = 0;
        std::uint32_t at = 0;  // the item's position + 1; 0: an empty slot
    };
    std::size_t size = 16;
    while (size < 2 * items.size()) size *= 2;
    std::vector<Slot> slots(size);
    const std::size_t mask = size - 1;
    size_t second = items.size(), first = 0;
    for (size_t i = 0; i < items.size() && second == items.size(); ++i) {
        const CTItem& item = *items[i];
        const std::uint64_t hash =
            TextHash(item._get_szName()) ^
            (reinterpret_cast<std::uintptr_t>(item._get_szClassName()) * 0x9e3779b97f4a7c15ull);
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            Slot& slot = slots[at];
            if (slot.at == 0) {
                slot = {hash, static_cast<std::uint32_t>(i + 1)};
                break;
            }
            const CTItem& earlier = *items[slot.at - 1];
            if (slot.hash == hash && earlier._get_szClassName() == item._get_szClassName() &&
                std::strcmp(earlier._get_szName(), item._get_szName()) == 0) {
                second = i;
                first = slot.at - 1;
                break;
            }
        }
    }
    if (second == items.size()) return {};
    const std::string name = items[second]->_get_szName(), cls = items[second]->_get_szClassName();
    return {"/items/" + std::to_string(second), "the item \"" + name + "\" of class \"" + cls +
                                                    "\" is written twice (first at /items/" +
                                                    std::to_string(first) + ")"};
}

// Adds the items to `target` unless two of them are one item; the handles go with the call.
bool AddItems(std::vector<CTRef<CTItem>> items, const std::string& origin, Case& target, std::string* error) {
    const auto [place, what] = ItemWrittenTwice(items);
    if (place.empty()) {
        for (const CTRef<CTItem>& item : items) target.Add(item.Get(), 0);
        return true;
    }
    if (error) *error = FileError{place, what, origin}.Message();
    return false;
}

// The fast path over `text`: nothing when it leaves the text to the full reader, else whether
// the items went into `target`.
std::optional<bool> ReadFast(std::string_view text, const std::string& origin, Case& target,
                             std::string* error, std::function<void(size_t)> done = nullptr) {
    std::vector<CTRef<CTItem>> items;
    if (FastCaseReader(text, std::move(done)).Read(items))
        return AddItems(std::move(items), origin, target, error);
    return std::nullopt;
}

// A file mapped for one pass from its start to its end: the pages behind the reader are given
// back as it moves on, so that a view of 100,000 streams is never held whole in memory.
class OnePassFile {
  public:
    explicit OnePassFile(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
            void* p = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (p != MAP_FAILED) {
                m_data = static_cast<const char*>(p);
                m_size = static_cast<size_t>(st.st_size);
                ::madvise(p, m_size, MADV_SEQUENTIAL);
            }
        }
        ::close(fd);
    }
    ~OnePassFile() {
        if (m_data) ::munmap(const_cast<char*>(m_data), m_size);
    }
    OnePassFile(const OnePassFile&) = delete;
    OnePassFile& operator=(const OnePassFile&) = delete;

    bool Mapped() const { return m_data != nullptr; }
    std::string_view Text() const { return {m_data, m_size}; }
    // The bytes before `offset` are read: whole pages of them are given back now and then. (They
    // come back from the file, should anything look at them again.)
    void ReadUpTo(size_t offset) {
        static const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
        if (offset < m_released + kStep) return;
        const size_t end = offset / page * page;
        ::madvise(const_cast<char*>(m_data) + m_released, end - m_released, MADV_DONTNEED);
        m_released = end;
    }

  private:
    static constexpr size_t kStep = size_t{16} << 20;
    const char* m_data = nullptr;
    size_t m_size = 0;
    size_t m_released = 0;
};
}  // namespace

bool ReadCaseJsonText(const std::string& text, const std::string& origin, Case& target, std::string* error) {
    if (std::optional<bool> added = ReadFast(text, origin, target, error)) return *added;
    json doc;
    FileError problem;
    if (ParseJsonText(text, doc, problem)) {
        try {
            return AddItems(ReadItems(doc), origin, target, error);
        } catch (FileError& e) {
            problem = std::move(e);
        }
    }
    problem.file = origin;
    if (error) *error = problem.Message();
    return false;
}

bool ReadCaseJson(const std::string& path, Case& target, std::string* error) {
    {
        OnePassFile file(path);
        if (file.Mapped())
            if (std::optional<bool> added = ReadFast(file.Text(), path, target, error,
                                                     [&file](size_t offset) { file.ReadUpTo(offset); }))
                return *added;
    }
    // Not a plain file, or a text the fast path leaves alone: read whole, with the full reader's
    // messages.
    std::string text;
    if (!ReadTextFile(path, "case file", &text, error)) return false;
    return ReadCaseJsonText(text, path, target, error);
}
