// The component's record of every call it answers, and the answers a test puts in its place.
//
// Each Invoke on the root, data or simulator object is recorded with its DISPID, its invoke
// flags and its arguments in the order the caller wrote them (COM passes them reversed; the
// record does not). A test reads and clears the log, and can override the answer of any DISPID
// of an object kind: the override receives the call's DISPPARAMS and result and answers in place
// of the component, also for DISPIDs the component does not serve. The log and the overrides are
// process-wide and belong to one copy of the component (the loadable module has its own).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/automation/oleauto.h"

namespace extrabridge {

enum class Target { Root, Data, Simulator };

// One argument as the caller passed it.
struct LoggedArg {
    VARTYPE vt = VT_EMPTY;           // the variant type, VT_BYREF included
    VARTYPE innerVt = VT_EMPTY;      // for VT_BYREF|VT_VARIANT: the type of the variant pointed at
    std::string text;                // a BSTR passed by value, as UTF-8
    double number = 0.0;             // VT_I4, VT_R8, VT_BOOL (nonzero is true), and what an I4, R8 or
                                     // BOOL slot passed by reference held on entry; 1 for a non-null
                                     // VT_DISPATCH, 0 for a null one
    std::vector<std::string> items;  // a SAFEARRAY of BSTR (by value or in a referenced variant)
    LONG lowerBound = 0;             // that array's lower bound
};

struct CallRecord {
    Target target = Target::Data;
    DISPID dispid = 0;
    WORD flags = 0;
    std::vector<LoggedArg> args;  // first argument first
    HRESULT hr = S_OK;            // what the call answered
};

// The calls recorded since the last ClearCallLog, oldest first.
const std::vector<CallRecord>& CallLog();
void ClearCallLog();
// Recording is on at start; a benchmark over a large case may switch it off.
void SetCallLogEnabled(bool enabled);

// The records for one DISPID of one object kind, oldest first.
std::vector<CallRecord> CallsOf(DISPID dispid, Target target = Target::Data);
size_t CallCount(DISPID dispid, Target target = Target::Data);

// A readable one-line form, e.g. `data 86 method ("S1", BSTR*, BSTR*, BSTR*, R8*, ...) -> 0x0`.
std::string Describe(const CallRecord& record);

// An answer in place of the component's. `params` holds the arguments as COM passes them (last
// argument first; DispCall reads them in the caller's order); `result` may be null.
using OverrideFn = std::function<HRESULT(DISPPARAMS* params, VARIANT* result)>;

void SetOverride(DISPID dispid, OverrideFn answer, Target target = Target::Data);
void ClearOverride(DISPID dispid, Target target = Target::Data);
void ClearOverrides();

// Ready-made overrides that answer a fixed result (and S_OK), or fail with `hr`.
OverrideFn AnswerI4(LONG value);
OverrideFn AnswerR8(double value);
OverrideFn AnswerBool(bool value);
OverrideFn AnswerText(std::string value);
OverrideFn AnswerHResult(HRESULT hr);

// ---- used by the objects' Invoke ----
// Records the call (when recording is on) and returns its index in the log, or -1.
long RecordCall(Target target, DISPID dispid, WORD flags, const DISPPARAMS* params);
void RecordResult(long index, HRESULT hr);
// The override for the DISPID, or null.
const OverrideFn* FindOverride(DISPID dispid, Target target);

}  // namespace extrabridge
