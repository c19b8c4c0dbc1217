// The writer of the case view.
#include <memory>
#include <ostream>
#include <unordered_map>

#include "platform/framework/case.h"
#include "platform/framework/ctitem.h"
#include "platform/framework/ctvalue.h"
#include "platform/framework/variablelayout.h"
#include "tools/host/casejson.h"
#include "tools/host/jsonout.h"
#include "tools/host/viewpieces.h"

namespace {
// The writer streams the text out instead of building a document first: a case of 100,000
// streams holds millions of values, and a document of them would take gigabytes. The variables
// of a class that hold nothing of their own (more than half of them in a large case) are copied
// from text prepared once for the class's layout.
class CaseWriter {
  public:
    explicit CaseWriter(JsonOut& out) : m_out(out), m_values(out) {}

    void Write(const Case& c, const CaseJsonHeader& header) {
        m_out.Open('{');
        m_out.QuotedKey("\"source\""), m_out.String(header.source);
        m_out.QuotedKey("\"file\""), m_out.String(header.file);
        if (header.hasText) m_out.QuotedKey("\"text\""), m_out.String(header.text);
        m_out.QuotedKey("\"items\"");
        m_out.Open('[');
        for (long i = 0; i < c.GetItemCount(); ++i) {
            WriteItem(*c.GetItemByIndex(i));
            m_out.FlushIfLarge();
        }
        m_out.Close(']');
        m_out.QuotedKey("\"failed\"");
        m_out.Open('[');
        for (const std::string& f : header.failed) m_out.Item(), m_out.String(f);
        m_out.Close(']');
        m_out.Close('}');
        m_out.Put('\n');
    }

  private:
    void WriteItem(const CTItem& item) {
        m_out.Item();
        m_out.Open('{');
        m_out.QuotedKey("\"name\""), m_out.String(item._get_szName());
        m_out.QuotedKey("\"class\""), m_out.String(item._get_szClassName());
        m_out.QuotedKey("\"variables\"");
        m_out.Open('{');
        const VariableLayout* layout = item.GetLayout();
        const LayoutTexts* texts = layout ? &TextsOf(*layout) : nullptr;
        const long slots = layout ? static_cast<long>(layout->Size()) : 0;
        const long count = item.GetVariableCount();
        for (long k = 0; k < count; ++k) {
            const CTValue& v = *item.GetVariableByIndex(k);
            if (k < slots) {
                const size_t slot = static_cast<size_t>(k);
                if (LayoutTexts::IsEmpty(v, *layout, slot)) {
                    m_out.Member(texts->Empty(slot));
                    continue;
                }
                m_out.Member(texts->Key(slot));
            } else {
                m_out.Key(item.GetVariableName(k));
            }
            m_values.Write(v);
        }
        m_out.Close('}');
        m_out.Close('}');
    }

    const LayoutTexts& TextsOf(const VariableLayout& layout) {
        if (&layout == m_lastLayout) return *m_lastTexts;
        std::unique_ptr<LayoutTexts>& texts = m_texts[&layout];
        if (!texts) texts = std::make_unique<LayoutTexts>(layout, m_out.Indent());
        m_lastLayout = &layout;
        m_lastTexts = texts.get();
        return *texts;
    }

    JsonOut& m_out;
    ValueWriter m_values;
    std::unordered_map<const VariableLayout*, std::unique_ptr<LayoutTexts>> m_texts;
    const VariableLayout* m_lastLayout = nullptr;
    const LayoutTexts* m_lastTexts = nullptr;
};
}  // namespace

std::string WriteCaseJson(const Case& c, const CaseJsonHeader& header, int indent) {
    JsonOut out(indent);
    CaseWriter(out).Write(c, header);
    return std::move(out.Text());
}

bool WriteCaseJson(const Case& c, const CaseJsonHeader& header, std::ostream& sink, int indent) {
    JsonOut out(indent, &sink);
    CaseWriter(out).Write(c, header);
    out.Flush();
    return static_cast<bool>(sink);
}
