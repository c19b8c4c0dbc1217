// The value writer of the case view and the prepared texts of a layout's variables.
#include "tools/host/viewpieces.h"

#include <cstdint>

#include "platform/framework/ctvalue.h"
#include "platform/framework/variablelayout.h"

std::string_view ValueWriter::Quoted(const std::string& interned) {
    // Interned texts live as long as the process, so an address once seen stays that text's.
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(&interned);
    Kept& kept = m_kept[(address >> 4) % m_kept.size()];
    if (kept.text != &interned) {
        kept.text = &interned;
        kept.quoted.resize(6 * interned.size() + 2);
        kept.quoted.resize(
            static_cast<size_t>(WriteJsonString(kept.quoted.data(), interned) - kept.quoted.data()));
    }
    return kept.quoted;
}

void ValueWriter::Write(const CTValue& v) {
    m_out.Open('{');
    if (v.HasName()) {
        m_out.QuotedKey("\"name\"");
        m_out.Put(Quoted(v.GetNameText()));
    }
    switch (v.GetKind()) {
        case CTValue::Kind::Number:
            m_out.QuotedKey("\"value\"");
            m_out.Number(v.GetAsDouble());
            break;
        case CTValue::Kind::Integer:
            m_out.QuotedKey("\"value\"");
            m_out.Integer(v.GetAsLong());
            break;
        case CTValue::Kind::Text:
            m_out.QuotedKey("\"value\"");
            m_out.String(v.GetText());
            break;
        case CTValue::Kind::None:
            break;
    }
    if (const std::string& units = v.GetUnitsText(); !units.empty()) {
        m_out.QuotedKey("\"units\"");
        m_out.Put(Quoted(units));
    }
    if (const long n = v.GetSubvalueCount(); n > 0) {
        m_out.QuotedKey("\"subvalues\"");
        m_out.Open('[');
        for (long i = 0; i < n; ++i) {
            m_out.Item();
            Write(*v.GetSubvalueByIndex(i));
        }
        m_out.Close(']');
    }
    m_out.Close('}');
}

LayoutTexts::LayoutTexts(const VariableLayout& layout, int indent) : m_colon(indent < 0 ? 1 : 2) {
    JsonOut out(indent);
    out.Nest(kVariableDepth);
    ValueWriter values(out);
    m_bounds.reserve(3 * layout.Size() + 1);
    for (size_t slot = 0; slot < layout.Size(); ++slot) {
        m_bounds.push_back(out.Size());
        out.String(layout.Name(slot));
        out.Colon();
        m_bounds.push_back(out.Size());
        values.Write(layout.Default(slot));
        m_bounds.push_back(out.Size());
        out.String(layout.Units(slot));
    }
    m_bounds.push_back(out.Size());
    m_text = std::move(out.Text());
    for (size_t slot = 0; slot < layout.Size(); ++slot) {
        if (slot > 0) m_members += ',';
        m_members += Empty(slot);
        m_memberEnds.push_back(m_members.size());
    }
}

bool LayoutTexts::IsEmpty(const CTValue& v, const VariableLayout& layout, size_t slot) {
    return &v == &layout.Default(slot) || (!v.HasValue() && !v.HasName() && v.GetSubvalueCount() == 0 &&
                                           &v.GetUnitsText() == &layout.Units(slot));
}
