// The workbook import's item helpers: variables read and written by name, items made, streams joined.
#include "corvelint/excelbuild/excelitems.h"

#include <array>
#include <cstring>
#include <iterator>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/framework/builders.h"
#include "platform/framework/ctitem.h"
#include "platform/framework/ctvalue.h"
#include "platform/framework/interned.h"
#include "platform/framework/variablelayout.h"
#include "platform/win32/utf8.h"

namespace excelbuild {

bool CountsAsEmpty(const char* text) {
    return !text || !*text || std::strcmp(text, "\"\"") == 0 || std::strcmp(text, "<empty>") == 0;
}

namespace {

constexpr const char* kVariableNames[] = {
    "MySubFlowsheet",   "Duty",     "TubeSideFeed",      "TubeSideProduct", "ShellSideFeed",
    "ShellSideProduct", "Inlets",   "Outlets",           "PropertyTable",   "Temperature",
    "MolarEnthalpy",    "HeatFlow", "CompMolarFraction", "BriscaName",      "Splits",
};
constexpr size_t kVariableCount = sizeof kVariableNames / sizeof kVariableNames[0];
static_assert(static_cast<size_t>(Var::Splits) + 1 == kVariableCount, "a name for every Var");

// The slot of each of the import's variables in a class layout (-1: the layout has none). Layouts
// are never changed and live as long as the process, so the table may keep them as keys.
using LayoutSlots = std::array<long, kVariableCount>;

struct RecentSlots {
    const VariableLayout* layout = nullptr;
    const LayoutSlots* slots = nullptr;
};

const LayoutSlots& SlotsOf(const VariableLayout* layout) {
    // The import's items are of a few classes, met in turns (an exchanger, its streams, a mixer):
    // a small table of each thread answers them before the map is asked (under its lock while
    // builders run, builders.h). Every entry is looked at: with a slot by the layout's address,
    // two of the few layouts would often share one and send every other call to the lock. It is
    // made before the thread starts, so that asking it costs no check of whether it is made yet.
    static constinit CORVEL_THREAD_LOCAL RecentSlots recentSlots[16];
    static constinit CORVEL_THREAD_LOCAL unsigned replaced = 0;
    for (const RecentSlots& recent : recentSlots)
        if (recent.layout == layout) return *recent.slots;
    static std::mutex lock;
    static std::unordered_map<const VariableLayout*, LayoutSlots> known;
    std::unique_lock<std::mutex> hold(lock, std::defer_lock);
    if (g_buildersRunning.load(std::memory_order_relaxed) > 0) hold.lock();
    auto [it, isNew] = known.try_emplace(layout);
    if (isNew)
        for (size_t i = 0; i < kVariableCount; ++i) it->second[i] = layout->Find(kVariableNames[i]);
    recentSlots[replaced++ % std::size(recentSlots)] = RecentSlots{layout, &it->second};
    return it->second;
}

// The interned texts of the import's units, made once.
const std::string* InternedUnits(Units units) {
    static const std::string* const kInterned[] = {InternText("C"), InternText("kJ*s^-1"),
                                                   InternText("kJ*kgmole^-1")};
    return kInterned[static_cast<size_t>(units)];
}

}  // namespace

CTValue* Variable(CTItem* item, Var var) {
    if (!item) return nullptr;
    if (const VariableLayout* layout = item->GetLayout()) {
        const long slot = SlotsOf(layout)[static_cast<size_t>(var)];
        if (slot >= 0) return item->GetVariableByIndex(slot);
    }
    // Not in the class's layout: a variable the item was given one by one, if any.
    return item->FollowPath(kVariableNames[static_cast<size_t>(var)], 1, 0);
}

bool SetText(CTItem* item, Var var, const char* text) {
    CTValue* v = Variable(item, var);
    if (v) *v = text;
    return v != nullptr;
}

bool SetNumber(CTItem* item, Var var, double number, Units units) {
    CTValue* v = Variable(item, var);
    if (!v) return false;
    *v = number;
    v->AssignInternedUnits(InternedUnits(units));
    return true;
}

void AddEntry(CTItem* item, Var var, const char* text) {
    if (CTValue* v = Variable(item, var)) v->AddSubvalue(text, nullptr, 0);
}

void Connect(CTItem* up, CTItem* down) {
    AddEntry(up, Var::Outlets, down->_get_szName());
    AddEntry(down, Var::Inlets, up->_get_szName());
}

bool Temperature(CTItem* item, double* temperature) {
    CTValue* v = Variable(item, Var::Temperature);
    if (!v || !v->HasValue()) return false;
    *temperature = v->GetAsDouble();
    return true;
}

void SetHeatContent(CTItem* item, double heat) {
    SetNumber(item, Var::MolarEnthalpy, heat, Units::MolarEnthalpy);
    SetNumber(item, Var::HeatFlow, heat, Units::Power);
}

}  // namespace excelbuild

// ---- The importer's item creation and its stream table ----

#include "corvelint/excelbuild/excelbuild.h"
#include "platform/framework/case.h"
#include "platform/framework/model.h"

using namespace excelbuild;

namespace {
std::string Describe(const char* what, long row, char stream) {
    const std::string a = "A" + std::to_string(row);
    if (row <= 0) return what;
    return std::string(what) +
           (stream ? " of cells " + a + " and " + std::string(1, stream) + std::to_string(row)
                   : " of cell " + a);
}
}  // namespace

ExcelBuild::Origin ExcelBuild::OriginAt(size_t position) const {
    if (position == NameIndex::npos) return {"an item", 0, 0};
    if (position < m_exchangerCount)
        return {"the exchanger", kFirstExchangerRow + static_cast<long>(position), 0};
    return m_made[position - m_exchangerCount].origin;
}

CTRef<CTItem> ExcelBuild::CreateItem(const char* szName, const char* szClass, const Origin& origin,
                                     Model* pmodel) {
    std::uint64_t hash = 0;
    CTRef<CTItem> item = MakeItem(szName, szClass, pmodel, &hash);
    item->AddRef();  // the case's, handed over
    JoinItem(item.Get(), item->_get_szName(), hash, origin);
    return item;
}

CTRef<CTItem> ExcelBuild::MakeItem(const char* szName, const char* szClass, Model* pmodel,
                                   std::uint64_t* hash) {
    char name[kTextSize];
    CopyBounded(name, sizeof name, szName ? szName : "");
    *hash = NameIndex::Hash(name);
    CTRef<CTItem> item = CTRef<CTItem>::Make();
    item->_set_szName(name);
    item->_set_szClassName(szClass);
    pmodel->InvokeMethod(item.Get(), "Constructor", nullptr, nullptr);
    SetText(item.Get(), Var::MySubFlowsheet, "Case (Main)");
    return item;
}

void ExcelBuild::JoinItem(CTItem* item, std::string_view name, std::uint64_t hash, const Origin& origin) {
    // The index registers the name (in its next batch) and keeps the first one that an object had
    // before: a mixer is made while the rows are read, and a stream may be named like the
    // exchanger of a later row, so the names of all exchangers of the workbook count as taken
    // from the start. The index views the name the item holds.
    m_names.AddLater(name, hash);
    m_made.push_back(MadeItem{origin});
    m_joining.push_back(item);
}

void ExcelBuild::JoinCase(Case* pcase) {
    // Their references go to the case: the items made on the builder threads are not touched.
    pcase->AddHandedOver(m_joining);
    m_joining.clear();
}

void ExcelBuild::DropJoining() {
    for (CTItem* item : m_joining) item->Release();
    m_joining.clear();
}

CTRef<CTItem> ExcelBuild::CreateStream(const std::string& name, const char* szProcessStream,
                                       const Origin& origin, Model* pmodel) {
    std::uint64_t hash = 0;
    CTRef<CTItem> stream = MakeStream(name.c_str(), pmodel, &hash);
    stream->AddRef();  // the case's, handed over
    JoinStream(stream.Get(), stream->_get_szName(), hash, szProcessStream, origin);
    return stream;
}

CTRef<CTItem> ExcelBuild::MakeStream(const char* szName, Model* pmodel, std::uint64_t* hash) {
    CTRef<CTItem> stream = MakeItem(szName, "ppMaterialStream", pmodel, hash);
    SetText(stream.Get(), Var::BriscaName, stream->_get_szName());
    if (CTValue* v = Variable(stream.Get(), Var::CompMolarFraction)) v->AddSubvalue(1.0, nullptr, 0);
    return stream;
}

void ExcelBuild::JoinStream(CTItem* stream, std::string_view name, std::uint64_t hash,
                            const char* szProcessStream, const Origin& origin) {
    JoinItem(stream, name, hash, origin);
    // The streams of a process stream are mostly made one after the other: they share one copy of its name.
    const std::string_view process = szProcessStream;
    if (!m_lastProcessStream || process != m_lastProcessStream)
        m_lastProcessStream = m_processStreams.Keep(process);
    m_made.back().stream = stream;
    ++m_streamsMade;
}

CTRef<CTItem> ExcelBuild::CreateBlock(const std::string& base, const char* szClass, const Side& side,
                                      const Origin& origin, Model* pmodel, const char* szInletSuffix) {
    // Splitters and mixers are named after exchangers, destinations and streams, which two sides
    // (or another item) may share; the later one takes its side, and a number if need be.
    auto taken = [&](const std::string& n) {
        return NameTaken(n) || (szInletSuffix && NameTaken(n + szInletSuffix));
    };
    std::string name = base;
    if (taken(name)) name = base + side.szSide;
    for (int n = 2; taken(name); ++n) name = base + side.szSide + std::to_string(n);
    return CreateItem(name.c_str(), szClass, origin, pmodel);
}

bool ExcelBuild::NameTaken(std::string_view name) {
    m_names.Settle();
    return m_names.Find(name) != NameIndex::npos;
}

bool ExcelBuild::Clashed() {
    NoteClash();
    return !m_clash.empty();
}

void ExcelBuild::SettleNames() {
    m_names.Settle();
    NoteClash();
}

void ExcelBuild::NoteClash() {
    // Two objects of the workbook would be one item of the case: the first such name is kept and
    // refuses the workbook once the import has stopped.
    const auto [position, earlier] = m_names.FirstTaken();
    if (position == NameIndex::npos || !m_clash.empty()) return;
    const std::string name(m_names.Name(position));
    Origin first = OriginAt(earlier), second = OriginAt(position);
    if (second.nRow < first.nRow) std::swap(first, second);
    const std::string rows = first.nRow == second.nRow
                                 ? "row " + std::to_string(first.nRow) + " makes two items"
                                 : "rows " + std::to_string(first.nRow) + " and " +
                                       std::to_string(second.nRow) + " both make an item";
    m_clash = rows + " named \"" + name + "\" (" + Describe(first.szWhat, first.nRow, first.cStream) + ", " +
              Describe(second.szWhat, second.nRow, second.cStream) + "); a case holds one item of a name";
}

CTItem* ExcelBuild::FindStream(const char* szName) const {
    const size_t position = m_names.Find(szName ? szName : "");
    return position == NameIndex::npos || position < m_exchangerCount
               ? nullptr
               : m_made[position - m_exchangerCount].stream;
}
