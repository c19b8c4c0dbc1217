// The row loop: one exchanger per workbook row, its inlet and outlet streams on each process side
// and its property table entries; then the network completion and the text handed back.
#include <cstring>
#include <string>
#include <unordered_map>

#include "corvelint/excelbuild/excelbuild.h"
#include "corvelint/excelbuild/excelitems.h"
#include "platform/framework/case.h"
#include "platform/framework/ctitem.h"
#include "platform/framework/errormsg.h"
#include "platform/framework/exceptions.h"
#include "platform/framework/model.h"
#include "platform/spreadsheet/excelwrapper.h"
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
    // A number that no row has supplied yet is 0.
    double duty = 0.0, coldIn = 0.0, coldOut = 0.0, hotIn = 0.0, hotOut = 0.0;
    const RowSide cold{'C', 'D', 'F', 'G', "cooler", &coldIn, &coldOut};
    const RowSide hot{'H', 'I', 'K', 'L', "heater", &hotIn, &hotOut};
    const Side coldSide = ColdSide(), hotSide = HotSide();

    // The rows are the ones just checked: one record for each, and none past them (a record
    // added beyond the room made would move the others).
    m_exchangers.reserve(m_exchangerCount);
    // Room for the items of a usual row (a row makes two to six of them, a row with mixers more).
    constexpr size_t kItemsPerRow = 6;
    m_made.reserve(kItemsPerRow * m_exchangerCount);
    m_names.Reserve(m_exchangerCount + kItemsPerRow * m_exchangerCount);
    // A clash of two objects' item names stops the rows: the workbook is refused.
    for (long row = kFirstExchangerRow;
         !CountsAsEmpty(name) && !Clashed() && m_exchangers.size() < m_exchangerCount;) {
        char type[kTextSize];
        if (!ReadCellText('B', row, type)) type[0] = '\0';  // unreadable: an ordinary exchanger
        ExchangerRecord& exchanger = CreateExchangerRow(name, type, row, pcase, pmodel);
        ReadDuty(exchanger, &duty);
        ReadRowSide(exchanger, type, cold, coldSide, pcase, pmodel);
        ReadRowSide(exchanger, type, hot, hotSide, pcase, pmodel);
        ++row;
        if (!ReadCellText('A', row, name)) name[0] = '\0';
    }

    SettleNames();
    if (m_clash.empty()) BuildHeatExchangerNetwork(pcase, pmodel);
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
    m_exchangers.clear();
    m_names.Clear();
    m_exchangerNames.Clear();
    m_exchangerCount = 0;
    m_made.clear();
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

ExcelBuild::ExchangerRecord& ExcelBuild::CreateExchangerRow(const char* szName, const char* szType, long nRow,
                                                            Case* pcase, Model* pmodel) {
    // The case holds the item; the record points at it.
    const CTRef<CTItem> exchanger = CTRef<CTItem>::Make();
    exchanger->_set_szName(szName);
    exchanger->_set_szClassName(ExchangerClass(szType));
    pcase->Add(exchanger.Get(), 0);
    pmodel->InvokeMethod(exchanger.Get(), "Constructor", nullptr, nullptr);
    SetText(exchanger.Get(), Var::MySubFlowsheet, "Case (Main)");
    ExchangerRecord& record = m_exchangers.emplace_back();
    record.item = exchanger.Get();
    record.row = nRow;
    record.hasTable = Variable(record.item, Var::PropertyTable) != nullptr;
    return record;
}

void ExcelBuild::ReadDuty(ExchangerRecord& exchanger, double* pdDuty) {
    if (ReadNumber('M', exchanger.row, kVarTypeDuty, pdDuty)) dTotalDuty += *pdDuty;
    exchanger.hasDuty = SetNumber(exchanger.item, Var::Duty, *pdDuty, Units::Power);
    exchanger.duty = *pdDuty;
}

void ExcelBuild::ReadRowSide(ExchangerRecord& exchanger, const char* szType, const RowSide& row,
                             const Side& side, Case* pcase, Model* pmodel) {
    CTItem* const pExchanger = exchanger.item;
    const long nRow = exchanger.row;
    SideRecord& record = exchanger.Of(side);
    char stream[kTextSize];
    if (!ReadCellText(row.cStream, nRow, stream)) stream[0] = '\0';
    if (std::strcmp(szType, row.szSkipType) == 0) {
        // A heater's shell side and a cooler's tube side only keep the cell's text.
        SetText(pExchanger, side.feed, stream);
        return;
    }
    auto* exchangers = static_cast<CTList*>(side.dictStreamHXs.FindKeyString(stream));
    if (!exchangers) {
        exchangers = new CTList;
        side.dictStreamHXs.AddKeyString(stream, exchangers);
    }
    exchangers->Add(&exchanger);

    const std::string base = std::string(stream) + "$" + pExchanger->_get_szName();
    const CTRef<CTItem> inlet =
        CreateStream(base + "In", stream, {"the inlet stream", nRow, row.cStream}, pcase, pmodel);
    if (SetText(pExchanger, side.feed, inlet->_get_szName())) {
        record.inlet = inlet.Get();
        record.inletProcess = m_lastProcessStream;  // the inlet's, made last
    }
    Connect(inlet.Get(), pExchanger);
    ReadNumber(row.cIn, nRow, kVarTypeTemperature, row.pdIn);
    record.inletTemperature = {SetNumber(inlet.Get(), Var::Temperature, *row.pdIn, Units::Celsius),
                               *row.pdIn};
    ReadNumber(row.cOut, nRow, kVarTypeTemperature, row.pdOut);

    char destination[kTextSize];
    if (!ReadCellText(row.cDestination, nRow, destination)) destination[0] = '\0';
    const bool streamEnd = std::strcmp(destination, "MIXER") == 0;
    if (streamEnd) CopyBounded(destination, kTextSize, stream);
    if (CountsAsEmpty(destination)) {
        const CTRef<CTItem> outlet =
            CreateStream(base + "Out", stream, {"the outlet stream", nRow, row.cStream}, pcase, pmodel);
        if (SetText(pExchanger, side.product, outlet->_get_szName())) {
            record.outlet = outlet.Get();
            record.outletProcess = m_lastProcessStream;  // the outlet's, made last
        }
        Connect(pExchanger, outlet.Get());
        record.outletTemperature = {SetNumber(outlet.Get(), Var::Temperature, *row.pdOut, Units::Celsius),
                                    *row.pdOut};
    } else {
        RowDestination(exchanger, destination, stream, streamEnd, *row.pdOut, side, pcase, pmodel);
    }
    CTValue* entry = AddPropertyTableEntry(pExchanger, inlet->_get_szName(), *row.pdIn, *row.pdOut);
    // The entry is found through the feed variable's text: without that variable there is none.
    if (record.inlet) record.entry = entry;
    record.in = *row.pdIn;
    record.out = *row.pdOut;
}
