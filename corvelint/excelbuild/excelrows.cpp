// The rows: one exchanger per workbook row, its inlet and outlet streams on each process side
// and its property table entries, read in order, made on the builder threads and joined to the
// case in row order; then the network completion and the text handed back.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_map>

#include "corvelint/excelbuild/excelbuild.h"
#include "corvelint/excelbuild/excelitems.h"
#include "platform/framework/builders.h"
#include "platform/framework/case.h"
#include "platform/framework/ctitem.h"
#include "platform/framework/errormsg.h"
#include "platform/framework/exceptions.h"
#include "platform/framework/model.h"
#include "platform/spreadsheet/excelwrapper.h"
#include "platform/win32/freshmemory.h"
#include "platform/win32/utf8.h"

using namespace excelbuild;

namespace {
const char* ExchangerClass(const char* type) {
    if (std::strcmp(type, "heater") == 0) return "htHeater";
    if (std::strcmp(type, "cooler") == 0) return "htCooler";
    return "htHeatExchanger";
}

// The longest text the import adds to an exchanger, stream or destination name to make a
// splitter, mixer or block name: "$Splitter", a number, a side, "In" and "_FeederBlock".
constexpr size_t kNameRoom = 40;
// What an outlet stream's product block adds to "<stream>$<exchanger>": "Out_ProductBlock" and the "$".
constexpr size_t kOutletBlockRoom = 17;

// Writes the texts into `buffer` (kTextSize bytes) from `at` on, as far as they fit, and answers
// where they end.
template <typename... Texts>
size_t Joined(char* buffer, size_t at, const Texts&... texts) {
    for (std::string_view text : {std::string_view(texts)...}) {
        const size_t n = std::min(text.size(), kTextSize - 1 - at);
        std::memcpy(buffer + at, text.data(), n);
        at += n;
    }
    buffer[at] = '\0';
    return at;
}

std::string Cell(char column, long row) {
    return std::string(1, column) + std::to_string(row);
}

void Refuse(const std::string& why) {
    ErrorMsg(kMsgWorkbookError, why.c_str());
}

// The entry of the inlet stream in the exchanger's property table, or null when it has no table.
CTValue* AddPropertyTableEntry(CTItem* exchanger, const char* inlet, double in, double out) {
    CTValue* table = Variable(exchanger, Var::PropertyTable);
    if (!table) return nullptr;
    // The entry is named after its inlet stream, a name no other entry has: it is kept with the
    // entry rather than interned.
    CTValue* entry = table->AddSubvalue(0.0, nullptr, 0);
    entry->SetOwnName(inlet);
    CTValue* temperatures = entry->AddSubvalue(0.0, "prpTemperature", 0);
    temperatures->AddSubvalue(in, nullptr, 0);
    temperatures->AddSubvalue(out, nullptr, 0);
    return entry;
}
}  // namespace

short ExcelBuild::TranslateExcelCaseToTolvan(Case* pcase, Model* pmodel, char* text) {
    if (!pcase) _get_gexeptnsThe()->FailIfNIL("excelbuild", 149, "pcaseThe");
    if (!pmodel) _get_gexeptnsThe()->FailIfNIL("excelbuild", 150, "pmdlThe");
    pcase->Clear(true);
    // The tables of an earlier translation point at items the case has just released.
    ResetTables();

    char name[kTextSize];
    if (!ReadCellText('A', kFirstExchangerRow, name) || CountsAsEmpty(name)) return 0;
    if (!RowsCanBeImported()) return 0;

    dTotalDuty = 0.0;
    ImportRows(pcase, pmodel);

    SettleNames();
    if (m_clash.empty()) BuildHeatExchangerNetwork(pmodel);
    SettleNames();
    dictColdStreamHXs.DestroyAll(itKillsStreamHXLists);
    dictHotStreamHXs.DestroyAll(itKillsStreamHXLists);
    if (!m_clash.empty()) {
        const std::string why = m_clash;
        pcase->Clear(true);
        ResetTables();
        Refuse(why);
        return 0;
    }

    JoinCase(pcase);
    // The case has the items: the tables of the rows are read no more, and the larger ones are
    // freed beside this thread (tens of megabytes for a large network).
    ReleaseBeside(m_exchangers);
    ReleaseBeside(m_made);
    m_names.ReleaseBeside();

    char s2[kTextSize];
    if (ReadCellText('S', 2, s2) && text) CopyBounded(text, kTextSize, CountsAsEmpty(s2) ? "Automatic" : s2);
    return 1;
}

// Before anything is built: every exchanger name once, and every name the import will build from
// a row within 255 bytes, so that no two names are cut to one. The first row that breaks this
// refuses the workbook, with its cells named.
bool ExcelBuild::RowsCanBeImported() {
    char name[kTextSize];
    for (long row = kFirstExchangerRow; ReadCellText('A', row, name) && !CountsAsEmpty(name); ++row) {
        // Row r is position r - kFirstExchangerRow of the index.
        const long first = kFirstExchangerRow + static_cast<long>(m_names.Add(m_exchangerNames.Keep(name)));
        m_exchangerCount = m_names.Size();
        if (first != row) {
            Refuse("rows " + std::to_string(first) + " and " + std::to_string(row) +
                   " both name the exchanger \"" + name + "\" (cells " + Cell('A', first) + " and " +
                   Cell('A', row) + "); a case holds one exchanger of a name");
            return false;
        }
        auto tooLong = [&](char column, size_t length) {
            if (length + kNameRoom <= kMaxNameBytes) return false;
            Refuse("cell " + Cell(column, row) + ": a name of " + std::to_string(length) +
                   " bytes; the import builds names from it with up to " + std::to_string(kNameRoom) +
                   " bytes more, and a name may have 255 bytes");
            return true;
        };
        const size_t nameLength = std::strlen(name);
        if (tooLong('A', nameLength)) return false;
        char type[kTextSize], text[kTextSize];
        if (!ReadCellText('B', row, type)) type[0] = '\0';
        std::string coldStream;
        for (const RowColumns& side : {RowColumns{'C', 'G', "cooler"}, RowColumns{'H', 'L', "heater"}}) {
            if (std::strcmp(type, side.szSkipType) == 0) continue;  // no process stream on this side
            if (ReadCellText(side.cDestination, row, text) && !CountsAsEmpty(text) &&
                std::strcmp(text, "MIXER") != 0 && tooLong(side.cDestination, std::strlen(text)))
                return false;
            if (!ReadCellText(side.cStream, row, text)) text[0] = '\0';
            const size_t streamLength = std::strlen(text);
            if (tooLong(side.cStream, streamLength)) return false;
            if (streamLength + nameLength + kOutletBlockRoom > kMaxNameBytes) {
                Refuse(
                    "cells " + Cell('A', row) + " and " + Cell(side.cStream, row) +
                    ": the exchanger name and the stream name have " +
                    std::to_string(nameLength + streamLength) +
                    " bytes together; the names built from them (\"<stream>$<exchanger>Out_ProductBlock\")" +
                    " would be longer than 255 bytes");
                return false;
            }
            // One stream on both sides would make the two inlets (and outlets) one name.
            if (side.cStream == 'C') {
                coldStream = text;
            } else if (std::strcmp(type, "cooler") != 0 && coldStream == text) {
                Refuse("cells " + Cell('C', row) + " and " + Cell('H', row) +
                       " name the same process stream \"" + coldStream +
                       "\" on both sides of the exchanger \"" + name + "\"");
                return false;
            }
        }
    }
    return true;
}

void ExcelBuild::ResetTables() {
    DropJoining();
    m_exchangers.clear();
    m_names.Clear();
    m_exchangerNames.Clear();
    m_exchangerCount = 0;
    m_made.clear();
    m_streamsMade = 0;
    m_processStreams.Clear();
    m_lastProcessStream = nullptr;
    m_clash.clear();
    for (ColumnUnit& unit : m_columnUnits) unit = ColumnUnit();
    for (CTDictionary* d : {&dictColdDestinations, &dictHotDestinations, &dictColdMixers, &dictHotMixers,
                            &dictColdStreamEnds, &dictHotStreamEnds, &dictColdEndMixers, &dictHotEndMixers})
        d->DestroyAll(nullptr);
    dictColdStreamHXs.DestroyAll(itKillsStreamHXLists);
    dictHotStreamHXs.DestroyAll(itKillsStreamHXLists);
}

void ExcelBuild::ImportRows(Case* pcase, Model* pmodel) {
    const Side sides[2] = {ColdSide(), HotSide()};
    RowPlan plan;
    // The large tables of the rows are written on this thread: their pages are made ready beside
    // it first (freshmemory.h).
    plan.rows.reserve(m_exchangerCount);
    PrepareRoom(plan.rows);
    plan.rows.resize(m_exchangerCount);
    for (size_t i = 0; i < m_exchangerCount; ++i)
        plan.rows[i].name = m_names.Name(i).data();  // the copy in m_exchangerNames, whole
    // A chunk of rows is a few hundred microseconds of work; below a few chunks the threads would
    // cost more than they save.
    constexpr size_t kRowsAChunk = 64, kChunksBeside = 4;
    const size_t chunks = (m_exchangerCount + kRowsAChunk - 1) / kRowsAChunk;
    const unsigned threads = chunks >= kChunksBeside ? BuilderThreads() : 1;

    // The cells are read in order on a thread of their own, ahead of the builders (the
    // spreadsheet object and the cells' units are that thread's meanwhile); the count of the rows
    // read tells the builders how far they may go.
    constexpr size_t kReadFailed = static_cast<size_t>(-1);
    std::atomic<size_t> rowsRead{0};
    std::exception_ptr readFailure;
    auto readAll = [&] {
        try {
            ReadRows(plan, [&](size_t rows) {
                rowsRead.store(rows, std::memory_order_release);
                rowsRead.notify_all();
            });
        } catch (...) {
            readFailure = std::current_exception();
            rowsRead.store(kReadFailed, std::memory_order_release);
            rowsRead.notify_all();
        }
    };
    std::thread reader;
    if (threads > 1) {
        try {
            reader = std::thread(readAll);
        } catch (...) {
            // No thread for the cells: they are read here first.
        }
    }
    if (!reader.joinable()) readAll();
    auto stopReading = [&] {
        if (reader.joinable()) reader.join();
        if (readFailure) std::rethrow_exception(readFailure);
    };

    size_t added = 0;
    try {
        // Meanwhile the room for the records and the names (tens of megabytes of fresh memory).
        // One record for each row, and none past them: the tables point at the records.
        m_exchangers.reserve(m_exchangerCount);
        PrepareRoom(m_exchangers);
        m_exchangers.resize(m_exchangerCount);
        // Room for the items of a usual row (a row makes two to six of them, a row with mixers more).
        constexpr size_t kItemsPerRow = 6;
        m_made.reserve(kItemsPerRow * m_exchangerCount);
        PrepareRoom(m_made);
        m_names.Reserve(m_exchangerCount + kItemsPerRow * m_exchangerCount);
        // The builders make the rows' items a chunk at a time, ahead of this thread, which joins
        // them in row order as their chunks are ready. A clash of two objects' item names stops
        // the rows: the workbook is refused, and the records of rows not reached go, with the
        // items made for them.
        BuildAhead(
            chunks, threads,
            [&](size_t chunk) {
                const size_t end = std::min(m_exchangerCount, (chunk + 1) * kRowsAChunk);
                for (size_t read; (read = rowsRead.load(std::memory_order_acquire)) < end;)
                    rowsRead.wait(read, std::memory_order_acquire);
                // The reader's own failure is the one reported (stopReading).
                if (rowsRead.load(std::memory_order_acquire) == kReadFailed)
                    throw std::runtime_error("the rows could not be read");
                for (size_t i = chunk * kRowsAChunk; i < end; ++i)
                    MakeRowItems(plan.rows[i], m_exchangers[i], sides, pmodel);
            },
            [&](size_t chunk) {
                const size_t end = std::min(m_exchangerCount, (chunk + 1) * kRowsAChunk);
                for (; added < end; ++added) {
                    if (Clashed()) return false;
                    AddRowItems(plan.rows[added], m_exchangers[added], sides, pmodel);
                }
                // The case gets the chunk's items (a host's progress follows the rows).
                JoinCase(pcase);
                return true;
            });
    } catch (...) {
        stopReading();
        throw;
    }
    stopReading();
    m_exchangers.resize(added);
    if (added == m_exchangerCount) {
        // Every row's items have been handed to the case: the plan holds no reference any more,
        // and its rows (a few hundred bytes each) are freed beside this thread.
        auto* rows = new std::vector<PlannedRow>(std::move(plan.rows));
        ReleaseLater([rows] { delete rows; });
    }
}

void ExcelBuild::ReadRows(RowPlan& plan, const std::function<void(size_t)>& rowsRead) {
    // The cells of a side: the process stream, its temperatures in and out, its destination, and
    // the exchanger type that has no process stream there.
    struct SideCells {
        char cStream, cIn, cOut, cDestination;
        const char* szNoStreamType;
    };
    constexpr SideCells kCells[2] = {{'C', 'D', 'F', 'G', "cooler"}, {'H', 'I', 'K', 'L', "heater"}};
    // A number that no row has supplied yet is 0.
    double duty = 0.0, in[2] = {0.0, 0.0}, out[2] = {0.0, 0.0};
    constexpr size_t kTellEvery = 64;
    for (size_t i = 0; i < m_exchangerCount; ++i) {
        if (i % kTellEvery == 0 && i > 0) rowsRead(i);
        const long nRow = kFirstExchangerRow + static_cast<long>(i);
        PlannedRow& row = plan.rows[i];
        row.nRow = nRow;
        char type[kTextSize], text[kTextSize];
        if (!ReadCellText('B', nRow, type)) type[0] = '\0';  // unreadable: an ordinary exchanger
        row.szClass = ExchangerClass(type);
        if (ReadNumber('M', nRow, kVarTypeDuty, &duty)) dTotalDuty += duty;
        row.duty = duty;
        for (int s = 0; s < 2; ++s) {
            const SideCells& cells = kCells[s];
            PlannedSide& side = row.sides[s];
            if (!ReadCellText(cells.cStream, nRow, text)) text[0] = '\0';
            side.stream = plan.texts.Keep(text);
            // A heater's shell side and a cooler's tube side only keep the stream cell's text.
            side.noStream = std::strcmp(type, cells.szNoStreamType) == 0;
            if (side.noStream) continue;
            ReadNumber(cells.cIn, nRow, kVarTypeTemperature, &in[s]);
            ReadNumber(cells.cOut, nRow, kVarTypeTemperature, &out[s]);
            side.in = in[s];
            side.out = out[s];
            if (!ReadCellText(cells.cDestination, nRow, text)) text[0] = '\0';
            side.streamEnd = std::strcmp(text, "MIXER") == 0;
            // "MIXER" is the end of the process stream, which counts as no destination when the
            // stream cell is empty.
            if (!CountsAsEmpty(side.streamEnd ? side.stream : text))
                side.destination = side.streamEnd ? side.stream : plan.texts.Keep(text);
        }
        const PlannedSide &cold = row.sides[0], &hot = row.sides[1];
        row.hotOutletWaits = cold.destination && !hot.noStream && !hot.destination;
    }
    rowsRead(m_exchangerCount);
}

void ExcelBuild::MakeRowItems(PlannedRow& row, ExchangerRecord& exchanger, const Side* sides, Model* pmodel) {
    // Nothing here touches the import's tables or another row's objects: the rows are made on
    // several threads at once.
    row.exchanger = CTRef<CTItem>::Make();
    CTItem* const pExchanger = row.exchanger.Get();
    pExchanger->_set_szName(row.name);
    pExchanger->_set_szClassName(row.szClass);
    pmodel->InvokeMethod(pExchanger, "Constructor", nullptr, nullptr);
    SetText(pExchanger, Var::MySubFlowsheet, "Case (Main)");
    exchanger.item = pExchanger;
    exchanger.row = row.nRow;
    exchanger.hasTable = Variable(pExchanger, Var::PropertyTable) != nullptr;
    exchanger.hasDuty = SetNumber(pExchanger, Var::Duty, row.duty, Units::Power);
    exchanger.duty = row.duty;
    for (int s = 0; s < 2; ++s) {
        const Side& side = sides[s];
        PlannedSide& planned = row.sides[s];
        SideRecord& record = exchanger.Of(side);
        if (planned.noStream) {
            SetText(pExchanger, side.feed, planned.stream);
            continue;
        }
        // "<stream>$<exchanger>In" and "...Out" (the rows were checked to fit them), without a
        // heap text: the builders' allocations are what makes them wait for one another.
        char name[kTextSize];
        const size_t base = Joined(name, 0, planned.stream, "$", row.name);
        Joined(name, base, "In");
        planned.inlet = MakeStream(name, pmodel, &planned.inletHash);
        CTItem* const inlet = planned.inlet.Get();
        planned.inletName = inlet->_get_szName();
        if (SetText(pExchanger, side.feed, inlet->_get_szName())) record.inlet = inlet;
        Connect(inlet, pExchanger);
        record.inletTemperature = {SetNumber(inlet, Var::Temperature, planned.in, Units::Celsius),
                                   planned.in};
        if (!planned.destination) {
            Joined(name, base, "Out");
            planned.outlet = MakeStream(name, pmodel, &planned.outletHash);
            CTItem* const outlet = planned.outlet.Get();
            planned.outletName = outlet->_get_szName();
            if (SetText(pExchanger, side.product, outlet->_get_szName())) record.outlet = outlet;
            if (s == 1 && row.hotOutletWaits)
                AddEntry(outlet, Var::Inlets, pExchanger->_get_szName());
            else
                Connect(pExchanger, outlet);
            record.outletTemperature = {SetNumber(outlet, Var::Temperature, planned.out, Units::Celsius),
                                        planned.out};
        }
        CTValue* entry = AddPropertyTableEntry(pExchanger, inlet->_get_szName(), planned.in, planned.out);
        // The entry is found through the feed variable's text: without that variable there is none.
        if (record.inlet) record.entry = entry;
        record.in = planned.in;
        record.out = planned.out;
    }
}

void ExcelBuild::AddRowItems(PlannedRow& row, ExchangerRecord& exchanger, const Side* sides, Model* pmodel) {
    // The items made beside are not touched here: what is needed of them was kept in the plan.
    const long nRow = exchanger.row;
    m_joining.push_back(row.exchanger.Hand());
    for (int s = 0; s < 2; ++s) {
        const Side& side = sides[s];
        PlannedSide& planned = row.sides[s];
        SideRecord& record = exchanger.Of(side);
        if (planned.noStream) continue;
        auto* exchangers = static_cast<CTList*>(side.dictStreamHXs.FindKeyString(planned.stream));
        if (!exchangers) {
            exchangers = new CTList;
            side.dictStreamHXs.AddKeyString(planned.stream, exchangers);
        }
        exchangers->Add(&exchanger);
        JoinStream(planned.inlet.Hand(), planned.inletName, planned.inletHash, planned.stream,
                   {"the inlet stream", nRow, side.cStream});
        if (record.inlet) record.inletProcess = m_lastProcessStream;  // the inlet's, made last
        if (planned.destination) {
            RowDestination(exchanger, planned.destination, planned.stream, planned.streamEnd, planned.out,
                           side, pmodel);
            continue;
        }
        JoinStream(planned.outlet.Hand(), planned.outletName, planned.outletHash, planned.stream,
                   {"the outlet stream", nRow, side.cStream});
        if (record.outlet) record.outletProcess = m_lastProcessStream;  // the outlet's, made last
        if (s == 1 && row.hotOutletWaits) AddEntry(exchanger.item, Var::Outlets, planned.outletName.data());
    }
}
