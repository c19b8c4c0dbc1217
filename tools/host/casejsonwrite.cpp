// The writer of the case view.
#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <ostream>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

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
        m_itemSeparator = "," + out.Break(kItemDepth - 1);
        for (std::string* run :
             {&m_itemOpen, &m_variablesClose, &m_noVariablesClose, &m_ownKey, &m_itemSeparator})
            run->append(kRunPad, '\0');
    }

    void Write(const Case& c, const CaseJsonHeader& header) {
        m_out.Open('{');
        m_out.QuotedKey("\"source\""), m_out.String(header.source);
        m_out.QuotedKey("\"file\""), m_out.String(header.file);
        if (header.hasText) m_out.QuotedKey("\"text\""), m_out.String(header.text);
        m_out.QuotedKey("\"items\"");
        m_out.Open('[');
        if (m_out.Compact())
            WriteItems<true>(c);
        else
            WriteItems<false>(c);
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

    template <bool kCompact>
    void WriteItems(const Case& c) {
        const long count = c.GetItemCount();
        if (count == 0) return;
        // The first item's separator by the structure (which then knows that the list has
        // members), the others' as a run; the writer keeps its place in a local meanwhile.
        m_out.Item();
        if (count >= 4 * kBatchItems && WriteItemsBeside<kCompact>(c, count)) return;
        m_out.Wrote(PutItems<kCompact>(m_out.Room(0), c, 0, count));
    }

    // The items [from, to) with the separators before them at `w`; answers the end.
    template <bool kCompact>
    char* PutItems(char* w, const Case& c, long from, long to) {
        for (long i = from; i < to; ++i) {
            if (i > 0) {
                w = m_values.Room(w, Padded(m_itemSeparator));
                w = PutRun(w, Run(m_itemSeparator));
            }
            w = PutItem<kCompact>(w, *c.GetItemByIndex(i));
        }
        return w;
    }

    // A large case's items in batches of kBatchItems, each made into text on one of a few threads
    // and put into the text in their order. A batch is made in one of twice as many slots as
    // threads, each with a writer of its own; whichever thread finds the batch in turn made puts
    // it in, and every made batch after it, while the others go on making. A thread waits only
    // for its slot: batch b takes the slot of batch b - slots once that one is in. So at most
    // that many batches are held as text, and the text is the same as one writer's.
    // False (nothing written) when no thread could be started.
    static constexpr long kBatchItems = 128;

    struct Slot {
        explicit Slot(int indent) : text(indent) { writer = std::make_unique<CaseWriter>(text); }
        JsonOut text;
        std::unique_ptr<CaseWriter> writer;
        bool made = false;  // holds its batch's text, not yet put in
    };

    struct Batches {
        Batches(long n, int indent, unsigned threads) : count(n) {
            for (unsigned i = 0; i < 2 * threads; ++i) slots.push_back(std::make_unique<Slot>(indent));
        }
        const long count;
        std::atomic<long> next{0};  // the first batch no thread has taken
        std::atomic<bool> failed{false};
        std::mutex lock;               // for everything below
        std::condition_variable room;  // a slot went free, or a thread failed
        std::vector<std::unique_ptr<Slot>> slots;
        long turn = 0;         // the batch whose text goes in next
        bool putting = false;  // a thread is putting batches in
        std::exception_ptr failure;
    };

    template <bool kCompact>
    bool WriteItemsBeside(const Case& c, long count) {
        const unsigned cores = std::thread::hardware_concurrency();
        const unsigned threads = std::min(9U, cores);  // eight beside this one at most
        if (threads < 2) return false;
        Batches batches((count + kBatchItems - 1) / kBatchItems, m_out.Indent(), threads);
        std::vector<std::thread> started;
        try {
            for (unsigned t = 1; t < threads; ++t)
                started.emplace_back([&] { MakeBatches<kCompact>(c, count, batches); });
        } catch (const std::system_error&) {
            // No more threads: those started do the work, with this one.
            if (started.empty()) return false;
        }
        MakeBatches<kCompact>(c, count, batches);  // this thread is one of them
        for (std::thread& t : started) t.join();
        if (batches.failure) std::rethrow_exception(batches.failure);
        return true;
    }

    template <bool kCompact>
    void MakeBatches(const Case& c, long count, Batches& batches) {
        try {
            const long slots = static_cast<long>(batches.slots.size());
            for (long b; (b = batches.next.fetch_add(1)) < batches.count;) {
                Slot* slot = nullptr;
                {
                    std::unique_lock<std::mutex> hold(batches.lock);
                    batches.room.wait(hold,
                                      [&] { return b - batches.turn < slots || batches.failed.load(); });
                    if (batches.failed.load()) return;
                    slot = batches.slots[static_cast<size_t>(b % slots)].get();
                }
                slot->text.Restart();
                const long from = b * kBatchItems;
                slot->text.Wrote(slot->writer->template PutItems<kCompact>(
                    slot->text.Room(0), c, from, std::min(count, from + kBatchItems)));
                std::unique_lock<std::mutex> hold(batches.lock);
                slot->made = true;
                if (batches.putting) continue;  // the thread putting batches in takes this one too
                batches.putting = true;
                // The slot of the batch in turn holds that batch once it is made (see above).
                for (Slot* next;
                     batches.turn < batches.count &&
                     (next = batches.slots[static_cast<size_t>(batches.turn % slots)].get())->made;) {
                    hold.unlock();
                    m_out.PutBlock(next->text.Written());
                    hold.lock();
                    next->made = false;
                    ++batches.turn;
                    batches.room.notify_all();
                }
                batches.putting = false;
            }
        } catch (...) {
            const std::lock_guard<std::mutex> hold(batches.lock);
            if (!batches.failure) batches.failure = std::current_exception();
            batches.failed.store(true);
            batches.room.notify_all();
        }
    }

    // Everything of an item from its opening bracket on at `w`; answers the end.
    template <bool kCompact>
    char* PutItem(char* w, const CTItem& item) {
        const std::string_view name = item._get_szName();
        const std::string_view classRun = ClassRun(item._get_szClassName());
        w = m_values.Room(w, Padded(m_itemOpen) + JsonStringRoom(name.size()) + Padded(classRun));
        w = PutRun(w, Run(m_itemOpen));
        w = WriteJsonString(w, name);
        w = PutRun(w, classRun);

        const VariableLayout* layout = item.GetLayout();
        const size_t slots = layout ? layout->Size() : 0;
        item.GetVariables(m_variables);
        const size_t count = m_variables.size();
        if (slots > 0) {
            const LayoutTexts::SlotRuns* runs = TextsOf(*layout).Runs();
            for (size_t k = 0; k < slots; ++k) {
                const CTValue& v = *m_variables[k];
                const LayoutTexts::SlotRuns& slot = runs[k];
                if (slot.IsEmpty(v)) {
                    w = m_values.Room(w, Padded(slot.EmptyRun()));
                    w = PutRun(w, slot.EmptyRun());
                } else {
                    w = m_values.Put<kCompact>(w, v, LayoutTexts::kVariableDepth, slot.KeyRun());
                }
            }
        }
        for (size_t k = slots; k < count; ++k) {
            w = PutOwnKey(w, item.GetVariableName(static_cast<long>(k)), k == 0);
            w = m_values.Put<kCompact>(w, *m_variables[k], LayoutTexts::kVariableDepth);
        }
        const std::string_view close = Run(count > 0 ? m_variablesClose : m_noVariablesClose);
        w = m_values.Room(w, Padded(close));
        return PutRun(w, close);
    }

    // The key of a variable that the item's class did not lay out, with what goes before it.
    char* PutOwnKey(char* w, std::string_view name, bool first) {
        const std::string_view before = Run(m_ownKey).substr(first ? 1 : 0);
        w = m_values.Room(w, Padded(before) + JsonStringRoom(name.size()) + 2);
        w = PutRun(w, before);
        w = WriteJsonString(w, name);
        *w++ = ':';
        if (!m_out.Compact()) *w++ = ' ';
        return w;
    }

    // What follows an item's name up to its first variable: its class and the key of its
    // variables, prepared once for each class (class names are interned: kept by address).
    [[gnu::always_inline]] std::string_view ClassRun(const char* className) {
        // The classes of a case are few and come by turns: the last ones met are kept by address.
        const KeptRun& kept =
            m_keptRuns[(reinterpret_cast<std::uintptr_t>(className) >> 4) % m_keptRuns.size()];
        if (kept.className == className) return kept.run;
        return KeepClassRun(className);
    }
    std::string_view KeepClassRun(const char* className) {
        KeptRun& kept = m_keptRuns[(reinterpret_cast<std::uintptr_t>(className) >> 4) % m_keptRuns.size()];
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
        kept = {className, Run(run)};
        return kept.run;
    }

    [[gnu::always_inline]] const LayoutTexts& TextsOf(const VariableLayout& layout) {
        const KeptTexts& kept =
            m_keptTexts[(reinterpret_cast<std::uintptr_t>(&layout) >> 4) % m_keptTexts.size()];
        if (kept.layout == &layout) return *kept.texts;
        return KeepTexts(layout);
    }
    const LayoutTexts& KeepTexts(const VariableLayout& layout) {
        KeptTexts& kept = m_keptTexts[(reinterpret_cast<std::uintptr_t>(&layout) >> 4) % m_keptTexts.size()];
        std::unique_ptr<LayoutTexts>& texts = m_texts[&layout];
        if (!texts) texts = std::make_unique<LayoutTexts>(layout, m_out.Indent());
        kept = {&layout, texts.get()};
        return *texts;
    }

    // A prepared text without its padding, and the room a run takes at most.
    static std::string_view Run(const std::string& padded) {
        return std::string_view(padded).substr(0, padded.size() - kRunPad);
    }
    static size_t Padded(std::string_view run) { return run.size() + kRunPad; }

    JsonOut& m_out;
    ValueWriter m_values;
    std::vector<const CTValue*> m_variables;  // of the item being written
    std::string m_itemOpen, m_variablesClose, m_noVariablesClose, m_ownKey, m_itemSeparator;  // each padded
    std::unordered_map<const char*, std::string> m_classRuns;                                 // each padded
    struct KeptRun {
        const char* className = nullptr;
        std::string_view run;
    };
    std::array<KeptRun, 16> m_keptRuns;
    std::unordered_map<const VariableLayout*, std::unique_ptr<LayoutTexts>> m_texts;
    struct KeptTexts {
        const VariableLayout* layout = nullptr;
        const LayoutTexts* texts = nullptr;
    };
    std::array<KeptTexts, 16> m_keptTexts;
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
