// The root object's calls, one handler each.
#include <string>
#include <vector>

#include "extractor/rootobject.h"
#include "extractor/simulator.h"

namespace extrabridge {
namespace {

using namespace extraction;

// kDispSetUp: search path and case file, remembered for the extraction.
HRESULT SetUp(RootObject& root, const DispCall& call) {
    root.SetFiles(call.Text(0), call.Text(1));
    return S_OK;
}

// kDispExtractAll and kDispExtractProII: extract everything.
HRESULT ExtractAll(RootObject& root, const DispCall& call) {
    call.ReturnBool(root.Extract());
    return S_OK;
}

// The names of a one-dimensional SAFEARRAY of BSTR with lower bound 1.
HRESULT FlowsheetNames(const VARIANT& holder, std::vector<std::string>* names) {
    if (holder.vt != (VT_ARRAY | VT_BSTR) || !holder.parray || SafeArrayGetDim(holder.parray) != 1)
        return DISP_E_TYPEMISMATCH;
    LONG lower = 0, upper = -1;
    if (FAILED(SafeArrayGetLBound(holder.parray, 1, &lower)) ||
        FAILED(SafeArrayGetUBound(holder.parray, 1, &upper)))
        return DISP_E_TYPEMISMATCH;
    if (lower != 1) return DISP_E_BADINDEX;
    for (LONG i = lower; i <= upper; ++i) {
        BSTR element = nullptr;
        HRESULT hr = SafeArrayGetElement(holder.parray, &i, &element);
        if (FAILED(hr)) return hr;
        names->push_back(Utf8FromBstr(element));
        SysFreeString(element);
    }
    return S_OK;
}

// kDispExtractFlowsheets: extract the listed flowsheets. The whole case is loaded (the caller filters by
// flowsheet itself); every listed flowsheet must be one of the case's. The BOOL is recorded in
// the call log and has no effect here.
HRESULT ExtractFlowsheets(RootObject& root, const DispCall& call) {
    std::vector<std::string> names;
    HRESULT hr = FlowsheetNames(*call.Arg(1).pvarVal, &names);
    if (FAILED(hr)) return hr;
    call.ReturnBool(root.Extract(&names));
    return S_OK;
}

// kDispAttach: attach to a running simulator, asking it for its case file through IDispatch.
HRESULT AttachToSimulator(RootObject& root, const DispCall& call) {
    IDispatch* simulator = call.Dispatch(0);
    if (!simulator) {
        root.Attach("", "no simulator was given");
        call.ReturnBool(false);
        return S_OK;
    }
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VARIANT file;
    VariantInit(&file);
    HRESULT hr = simulator->Invoke(kDispSimulatorFileName, IID_NULL, LOCALE_USER_DEFAULT,
                                   DISPATCH_PROPERTYGET, &none, &file, nullptr, nullptr);
    std::string path = SUCCEEDED(hr) && file.vt == VT_BSTR ? Utf8FromBstr(file.bstrVal) : std::string();
    VariantClear(&file);
    root.Attach(path, path.empty() ? "the simulator holds no case file" : "");
    call.ReturnBool(!path.empty());
    return S_OK;
}

HRESULT PutProIIVersion(RootObject& root, const DispCall& call) {
    root.SetProIIVersion(call.Text(0));
    return S_OK;
}

HRESULT PutProIISystemFolder(RootObject& root, const DispCall& call) {
    root.SetProIISystemFolder(call.Text(0));
    return S_OK;
}

// kDispDataObject: the data object; the caller receives a reference of its own.
HRESULT DataObjectCall(RootObject& root, const DispCall& call) {
    call.ReturnDispatch(root.Data());
    return S_OK;
}

HRESULT CloseCall(RootObject& root, const DispCall&) {
    root.Close();
    return S_OK;
}

}  // namespace

const RootTable& RootCalls() {
    static const RootTable table = {
        {kDispSetUp, {DISPATCH_METHOD, {VT_BSTR, VT_BSTR}, SetUp}},
        {kDispExtractAll, {DISPATCH_METHOD, {}, ExtractAll}},
        {kDispExtractFlowsheets, {DISPATCH_METHOD, {VT_BOOL, VT_VARIANT | VT_BYREF}, ExtractFlowsheets}},
        {kDispAttach, {DISPATCH_METHOD, {VT_DISPATCH}, AttachToSimulator}},
        {kDispProIIVersion, {DISPATCH_PROPERTYPUT, {VT_BSTR}, PutProIIVersion}},
        {kDispProIIFolder, {DISPATCH_PROPERTYPUT, {VT_BSTR}, PutProIISystemFolder}},
        {kDispExtractProII, {DISPATCH_METHOD, {}, ExtractAll}},
        {kDispDataObject, {DISPATCH_METHOD, {}, DataObjectCall}},
        {kDispCloseExtraction, {DISPATCH_METHOD, {}, CloseCall}},
    };
    return table;
}

}  // namespace extrabridge
