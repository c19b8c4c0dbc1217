// Answering Invoke from a table of small handlers, one per DISPID.
//
// Each entry names the invoke kind it serves and the exact argument types it takes; the table
// checks both before the handler runs, so a handler reads its arguments without further tests.
// Every call is recorded in the call log first, and a test's override answers in place of the
// table. Unknown DISPIDs and other invoke kinds answer DISP_E_MEMBERNOTFOUND, another argument
// count DISP_E_BADPARAMCOUNT, another type DISP_E_TYPEMISMATCH. No exception leaves Invoke.
#pragma once

#include <new>
#include <unordered_map>
#include <vector>

#include "extractor/calllog.h"
#include "extractor/dispcall.h"

namespace extrabridge {

template <class Obj>
struct DispEntry {
    WORD kind;                  // DISPATCH_METHOD, DISPATCH_PROPERTYGET or DISPATCH_PROPERTYPUT
    std::vector<VARTYPE> args;  // the caller's argument types, first argument first
    HRESULT (*answer)(Obj& object, const DispCall& call);
};

template <class Obj>
using DispatchTable = std::unordered_map<DISPID, DispEntry<Obj>>;

// S_OK when the invoke flags and named arguments fit an entry of `kind`.
HRESULT CheckInvokeKind(WORD kind, WORD flags, const DISPPARAMS* params);

template <class Obj>
HRESULT AnswerFromTable(const DispatchTable<Obj>& table, Obj& object, DISPID dispid, WORD flags,
                        DISPPARAMS* params, VARIANT* result) {
    auto it = table.find(dispid);
    if (it == table.end()) return DISP_E_MEMBERNOTFOUND;
    const DispEntry<Obj>& entry = it->second;
    HRESULT hr = CheckInvokeKind(entry.kind, flags, params);
    if (FAILED(hr)) return hr;
    DispCall call(params, result);
    hr = call.Expect(entry.args);
    if (FAILED(hr)) return hr;
    return entry.answer(object, call);
}

template <class Obj>
HRESULT InvokeFromTable(Target target, const DispatchTable<Obj>& table, Obj& object, DISPID dispid,
                        WORD flags, DISPPARAMS* params, VARIANT* result) {
    if (params && params->cArgs && !params->rgvarg) return E_INVALIDARG;
    long logIndex = RecordCall(target, dispid, flags, params);
    HRESULT hr;
    try {
        if (const OverrideFn* answer = FindOverride(dispid, target))
            hr = (*answer)(params, result);
        else
            hr = AnswerFromTable(table, object, dispid, flags, params, result);
    } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
    } catch (...) {
        hr = E_FAIL;
    }
    RecordResult(logIndex, hr);
    return hr;
}

}  // namespace extrabridge
