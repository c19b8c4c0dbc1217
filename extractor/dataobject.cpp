// The data object: the queries on an extracted case, dispatched through its table.
#include "extractor/dataobject.h"

namespace extrabridge {
namespace {

// Built once, on the first call, and shared by all data objects; C++ makes the initialisation of a
// local static safe between threads.
const DataTable& Table() {
    static const DataTable table = [] {
        DataTable t;
        AddStreamQueries(t);
        AddFeedProductQueries(t);
        AddUtilityQueries(t);
        AddUnitQueries(t);
        AddCurveQueries(t);
        AddMixingQueries(t);
        AddColumnQueries(t);
        return t;
    }();
    return table;
}

// Standing in for a null case, this keeps `m_data` non-null, so `Case()` and the lookups
// dereference it without a test.
std::shared_ptr<const CaseData> EmptyCase() {
    static const auto empty = std::make_shared<const CaseData>();
    return empty;
}

std::vector<CString> AsCStrings(const std::vector<std::string>& names) {
    std::vector<CString> out;
    out.reserve(names.size());
    for (const std::string& n : names) out.emplace_back(n);
    return out;
}

}  // namespace

DataObject* DataObject::Create(std::shared_ptr<const CaseData> data) {
    return new DataObject(data ? std::move(data) : EmptyCase());
}

// The handler's table entry must declare a text as first argument, since `bstrVal` is read
// unchecked. `FindStream` must answer an element of `streams` or null, because the cache subtracts
// the list's start from it: after index 4 is found, index 5 is tried first.
const StreamData* DataObject::StreamNamed(const DispCall& call) const {
    return m_lastStream.Get(call.Arg(0).bstrVal, m_data->streams,
                            [this](const std::string& n) { return m_data->FindStream(n); });
}

const UnitData* DataObject::UnitNamed(const DispCall& call) const {
    return m_lastUnit.Get(call.Arg(0).bstrVal, m_data->units,
                          [this](const std::string& n) { return m_data->FindUnit(n); });
}

// `data` is empty once moved from, so the names are read from `m_data`, which is declared first
// and therefore initialised first.
DataObject::DataObject(std::shared_ptr<const CaseData> data)
    : m_data(std::move(data)),
      m_feedNames(AsCStrings(m_data->feeds)),
      m_productNames(AsCStrings(m_data->products)) {}

HRESULT DataObject::Invoke(DISPID dispid, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO*, UINT*) {
    return InvokeFromTable(Target::Data, Table(), static_cast<const DataObject&>(*this), dispid, flags,
                           params, result);
}

}  // namespace extrabridge
