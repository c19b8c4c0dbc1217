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
// streams holds millions of values, and a document of them would take gigabytes. What repeats
// from item to item is prepared once and copied in as runs (see jsonout.h): the keys of an item,
// the class of an item with the key of its variables, and the keys of a class's variables with
// the text of those that hold nothing of their own (more than a third of them in a large case).
class CaseWriter {
  public:
    explicit CaseWriter(JsonOut& out) : m_out(out), m_values(out) {
        const std::string colon = out.Compact() ? ":" : ": ";
        m_itemOpen = "{" + out.Break(kItemDepth) + "\"name\"" + colon;
        m_variablesClose = out.Break(kItemDepth) + "}" + out.Break(kItemDepth - 1) + "}";
        m_noVariablesClose = "}" + out.Break(kItemDepth - 1) + "}";
        m_ownKey = "," + out.Break(LayoutTexts::kVariableDepth);
        for (std::string* run : {&m_itemOpen, &m_variablesClose, &m_noVariablesClose, &m_ownKey})
            run->append(kRunPad, '\0');
    }

    void Write(const Case& c, const CaseJsonHeader& header) {
        m_out.Open('{');
        m_out.QuotedKey("\"source\""), m_out.String(header.source);
        m_out.QuotedKey("\"file\""), m_out.String(header.file);
        if (header.hasText) m_out.QuotedKey("\"text\""), m_out.String(header.text);
        m_out.QuotedKey("\"items\"");
        m_out.Open('[');
        for (long i = 0; i < c.GetItemCount(); ++i) {
            m_out.Item();
            WriteItem(*c.GetItemByIndex(i));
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
    // The depth of an item's members: the document, "items", the item.
    static constexpr size_t kItemDepth = 3;

    // Everything of an item from its opening bracket on (the writer has put what goes before).
    void WriteItem(const CTItem& item) {
        const std::string_view name = item._get_szName();
        const std::string_view classRun = ClassRun(item._get_szClassName());
        char* w = m_out.Room(Padded(m_itemOpen) + JsonStringRoom(name.size()) + Padded(classRun));
        w = PutRun(w, Run(m_itemOpen));
        w = WriteJsonString(w, name);
        w = PutRun(w, classRun);
        m_out.Wrote(w);

        const VariableLayout* layout = item.GetLayout();
        const LayoutTexts* texts = layout ? &TextsOf(*layout) : nullptr;
        const long slots = layout ? static_cast<long>(layout->Size()) : 0;
        const long count = item.GetVariableCount();
        for (long k = 0; k < count; ++k) {
            const CTValue& v = *item.GetVariableByIndex(k);
            if (k < slots) {
                const size_t slot = static_cast<size_t>(k);
                if (LayoutTexts::IsEmpty(v, *layout, slot)) {
                    const std::string_view run = texts->EmptyRun(slot);
                    m_out.Wrote(PutRun(m_out.Room(Padded(run)), run));
                    continue;
                }
                const std::string_view run = texts->KeyRun(slot);
                m_out.Wrote(PutRun(m_out.Room(Padded(run)), run));
            } else {
                WriteOwnKey(item.GetVariableName(k), k == 0);
            }
            m_values.Write(v, LayoutTexts::kVariableDepth);
        }
        const std::string_view close = Run(count > 0 ? m_variablesClose : m_noVariablesClose);
        m_out.Wrote(PutRun(m_out.Room(Padded(close)), close));
    }

    // The key of a variable that the item's class did not lay out, with what goes before it.
    void WriteOwnKey(std::string_view name, bool first) {
        const std::string_view before = Run(m_ownKey).substr(first ? 1 : 0);
        char* w = m_out.Room(Padded(before) + JsonStringRoom(name.size()) + 2);
        w = PutRun(w, before);
        w = WriteJsonString(w, name);
        if (m_out.Compact()) {
            *w++ = ':';
        } else {
            *w++ = ':';
            *w++ = ' ';
        }
        m_out.Wrote(w);
    }

    // What follows an item's name up to its first variable: its class and the key of its
    // variables, prepared once for each class (class names are interned: kept by address).
    std::string_view ClassRun(const char* className) {
        if (className == m_lastClass) return m_lastClassRun;
        std::string& run = m_classRuns[className];
        if (run.empty()) {
            JsonOut out(m_out.Indent());
            out.Nest(kItemDepth);
            out.QuotedKey("\"class\"");
            out.String(className);
            out.QuotedKey("\"variables\"");
            out.Put('{');
            run = std::move(out.Text());
            run.append(kRunPad, '\0');
        }
        m_lastClass = className;
        m_lastClassRun = Run(run);
        return m_lastClassRun;
    }

    const LayoutTexts& TextsOf(const VariableLayout& layout) {
        if (&layout == m_lastLayout) return *m_lastTexts;
        std::unique_ptr<LayoutTexts>& texts = m_texts[&layout];
        if (!texts) texts = std::make_unique<LayoutTexts>(layout, m_out.Indent());
        m_lastLayout = &layout;
        m_lastTexts = texts.get();
        return *texts;
    }

    // A prepared text without its padding, and the room a run takes at most.
    static std::string_view Run(const std::string& padded) {
        return std::string_view(padded).substr(0, padded.size() - kRunPad);
    }
    static size_t Padded(std::string_view run) { return run.size() + kRunPad; }

    JsonOut& m_out;
    ValueWriter m_values;
    std::string m_itemOpen, m_variablesClose, m_noVariablesClose, m_ownKey;  // each padded
    std::unordered_map<const char*, std::string> m_classRuns;                // each padded
    const char* m_lastClass = nullptr;
    std::string_view m_lastClassRun;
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
