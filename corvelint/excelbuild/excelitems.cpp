#include "corvelint/excelbuild/excelitems.h"

#include <cstring>

#include "platform/framework/ctitem.h"
#include "platform/framework/ctvalue.h"
#include "platform/win32/utf8.h"

namespace excelbuild {

bool CountsAsEmpty(const char* text) {
    return !text || !*text || std::strcmp(text, "\"\"") == 0 || std::strcmp(text, "<empty>") == 0;
}

CTValue* Variable(CTItem* item, const char* name) {
    return item ? item->FollowPath(name, 1, 0) : nullptr;
}

bool VariableText(CTItem* item, const char* name, char* text) {
    CTValue* v = Variable(item, name);
    if (!v) return false;
    v->GetAsString(text, 6, kTextSize);
    return true;
}

bool VariableValueText(CTItem* item, const char* name, char* text) {
    CTValue* v = Variable(item, name);
    if (!v || !v->HasValue()) return false;
    v->GetAsString(text, 6, kTextSize);
    return true;
}

void SetText(CTItem* item, const char* name, const char* text) {
    if (CTValue* v = Variable(item, name)) *v = text;
}

void SetNumber(CTItem* item, const char* name, double number, const char* units) {
    if (CTValue* v = Variable(item, name)) {
        *v = number;
        v->AssignUnits(units, 0, 0);
    }
}

void AddEntry(CTItem* item, const char* name, const char* text) {
    if (CTValue* v = Variable(item, name)) v->AddSubvalue(text, nullptr, 0);
}

void Connect(CTItem* up, CTItem* down) {
    AddEntry(up, "Outlets", down->_get_szName());
    AddEntry(down, "Inlets", up->_get_szName());
}

bool Temperature(CTItem* item, double* temperature) {
    CTValue* v = Variable(item, "Temperature");
    if (!v || !v->HasValue()) return false;
    *temperature = v->GetAsDouble();
    return true;
}

void SetHeatContent(CTItem* item, double heat) {
    SetNumber(item, "MolarEnthalpy", heat, "kJ*kgmole^-1");
    SetNumber(item, "HeatFlow", heat, "kJ*s^-1");
}

bool PropertyTemperature(CTItem* exchanger, const char* feed, long index, double* temperature) {
    char feedText[kTextSize];
    if (!VariableText(exchanger, feed, feedText)) return false;
    CTValue* table = Variable(exchanger, "PropertyTable");
    CTValue* entry = table ? table->GetSubvalueByName(feedText) : nullptr;
    CTValue* temperatures = entry ? entry->GetSubvalueByName("prpTemperature") : nullptr;
    CTValue* t = temperatures ? temperatures->GetSubvalueByIndex(index) : nullptr;
    if (!t) return false;
    *temperature = t->GetAsDouble();
    return true;
}

}  // namespace excelbuild

// ---- The importer's item creation and its stream table ----

#include "corvelint/excelbuild/excelbuild.h"
#include "platform/framework/case.h"
#include "platform/framework/model.h"

using namespace excelbuild;

CTItem* ExcelBuild::CreateItem(const char* szName, const char* szClass, Case* pcase, Model* pmodel) {
    char name[kTextSize];
    CopyBounded(name, sizeof name, szName ? szName : "");
    CTItem* item = new CTItem;
    item->AddRef();
    item->_set_szName(name);
    item->_set_szClassName(szClass);
    pcase->Add(item, 0);
    if (std::strcmp(szClass, "ppMaterialStream") == 0) AddStream(item);
    pmodel->InvokeMethod(item, "Constructor", nullptr, nullptr);
    SetText(item, "MySubFlowsheet", "Case (Main)");
    return item;
}

CTItem* ExcelBuild::CreateStream(const std::string& name, const char* szProcessStream, Case* pcase,
                                 Model* pmodel) {
    CTItem* stream = CreateItem(name.c_str(), "ppMaterialStream", pcase, pmodel);
    StreamEntry& entry = m_streamIndex.at(stream->_get_szName());
    if (entry.index == lstStreams.Length() - 1) entry.processStream = szProcessStream;
    return stream;
}

CTItem* ExcelBuild::CreateBlock(const std::string& base, const char* szClass, const Side& side, Case* pcase,
                                Model* pmodel) {
    // Splitters and mixers are named after exchangers, destinations and streams, which two sides
    // (or another item) may share; the later one takes its side, and a number if need be. A mixer
    // is made while the rows are read, so the names of the exchangers of later rows count as taken.
    auto taken = [&](const std::string& n) {
        return pcase->FindByName(n.c_str()) || m_exchangerRows.count(n) != 0;
    };
    std::string name = base;
    if (taken(name)) name = base + side.szSide;
    for (int n = 2; taken(name); ++n) name = base + side.szSide + std::to_string(n);
    return CreateItem(name.c_str(), szClass, pcase, pmodel);
}

void ExcelBuild::AddStream(CTItem* pstream) {
    lstStreams.Add(pstream);
    m_streamIndex.try_emplace(pstream->_get_szName(), StreamEntry{lstStreams.Length() - 1, {}});
}

CTItem* ExcelBuild::FindStream(const char* szName) const {
    auto it = m_streamIndex.find(szName ? szName : "");
    return it == m_streamIndex.end() ? nullptr
                                     : static_cast<CTItem*>(lstStreams.RetrieveIDX(it->second.index));
}

const char* ExcelBuild::ProcessStreamOf(const char* szStream) const {
    auto it = m_streamIndex.find(szStream ? szStream : "");
    return it == m_streamIndex.end() ? nullptr : it->second.processStream.c_str();
}
