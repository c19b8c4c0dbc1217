// The unit-operation queries served so far: count and names (counting from 0).
#include "extractor/dataobject.h"

namespace extrabridge {
namespace {

HRESULT UnitCount(const DataObject& data, const DispCall& call) {
    call.ReturnI4(CountAsI4(data.Case().units.size()));
    return S_OK;
}

HRESULT UnitName(const DataObject& data, const DispCall& call) {
    const auto& units = data.Case().units;
    LONG index = call.I4(0);
    if (index < 0 || static_cast<size_t>(index) >= units.size()) return DISP_E_BADINDEX;
    call.ReturnText(units[index].name);
    return S_OK;
}

}  // namespace

void AddUnitQueries(DataTable& t) {
    t[14] = {DISPATCH_METHOD, {}, UnitCount};
    t[15] = {DISPATCH_METHOD, {VT_I4}, UnitName};
}

}  // namespace extrabridge
