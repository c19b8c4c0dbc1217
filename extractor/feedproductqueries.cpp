// The feed and product queries: each writes the address of the data object's own CString array
// of names into the caller's BSTR slot and answers the count. The array lives as long as the
// data object.
#include "extractor/dataobject.h"
#include "platform/automation/inproc.h"

namespace extrabridge {

using namespace extraction;

namespace {

HRESULT HandOut(const std::vector<CString>& names, const DispCall& call) {
    PutStringArrayInBstrSlot(call.BstrSlot(0), names.empty() ? nullptr : names.data());
    call.ReturnI4(CountAsI4(names.size()));
    return S_OK;
}

HRESULT Feeds(const DataObject& data, const DispCall& call) {
    return HandOut(data.FeedNames(), call);
}
HRESULT Products(const DataObject& data, const DispCall& call) {
    return HandOut(data.ProductNames(), call);
}

}  // namespace

void AddFeedProductQueries(DataTable& t) {
    t[kDispFeedNames] = {DISPATCH_METHOD, {VT_BSTR | VT_BYREF}, Feeds};
    t[kDispProductNames] = {DISPATCH_METHOD, {VT_BSTR | VT_BYREF}, Products};
}

}  // namespace extrabridge
