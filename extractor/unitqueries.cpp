// The unit-operation queries served so far: count and names (counting from 0).
#include "extractor/dataobject.h"

namespace extrabridge {
namespace {

HRESULT UnitCount(const DataObject& data, const DispCall& call) { return AnswerCount(data.Case().units, call); }

HRESULT UnitName(const DataObject& data, const DispCall& call) { return AnswerNameAt(data.Case().units, 0, call); }

}  // namespace

void AddUnitQueries(DataTable& t) {
    t[14] = {DISPATCH_METHOD, {}, UnitCount};
    t[15] = {DISPATCH_METHOD, {VT_I4}, UnitName};
}

}  // namespace extrabridge
