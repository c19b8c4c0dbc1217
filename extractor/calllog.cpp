// The component's call log and the answers a test puts in place of its own.
#include "extractor/calllog.h"

#include <cstdio>
#include <map>
#include <utility>

#include "extractor/dispcall.h"

namespace extrabridge {
namespace {

// Shared by the functions below. A record's position in `records` is the index that RecordCall
// hands out. Overrides are keyed by object kind and DISPID together, so one DISPID can have
// different answers on two objects.
struct LogState {
    std::vector<CallRecord> records;
    bool enabled = true;
    std::map<std::pair<Target, DISPID>, OverrideFn> overrides;
};

// The function-local static is built on first use, so a call made during another file's static
// initialisation already finds it constructed.
LogState& State() {
    static LogState state;
    return state;
}

// Reads the first dimension only. For a null array or one of another element type it returns no
// items and leaves `*lowerBound` as the caller set it.
std::vector<std::string> ArrayItems(SAFEARRAY* array, LONG* lowerBound) {
    std::vector<std::string> items;
    VARTYPE vt = VT_EMPTY;
    if (!array || FAILED(SafeArrayGetVartype(array, &vt)) || vt != VT_BSTR) return items;
    // If a bound query fails, these start values make the range empty. Both bounds are inclusive:
    // 1 and 3 give three items.
    LONG lower = 0, upper = -1;
    SafeArrayGetLBound(array, 1, &lower);
    SafeArrayGetUBound(array, 1, &upper);
    *lowerBound = lower;
    for (LONG i = lower; i <= upper; ++i) {
        // SafeArrayGetElement hands out a copy of the string that the caller owns, hence the free
        // in each turn. SysFreeString accepts null, so a failed read needs no branch.
        BSTR element = nullptr;
        if (SUCCEEDED(SafeArrayGetElement(array, &i, &element))) items.push_back(Utf8FromBstr(element));
        SysFreeString(element);
    }
    return items;
}

LoggedArg LogArg(const VARIANT& v) {
    LoggedArg a;
    a.vt = v.vt;
    const bool byref = (v.vt & VT_BYREF) != 0;
    // A null reference is logged by its type alone, since the cases below dereference the pointer.
    if (byref && !v.byref) return a;
    // Only VT_BYREF is masked off. VT_ARRAY stays in the value, so an array of BSTR goes to the
    // default branch and not to VT_BSTR.
    switch (v.vt & ~VT_BYREF) {
        case VT_I4:
            a.number = byref ? *v.plVal : v.lVal;
            break;
        case VT_R8:
            a.number = byref ? *v.pdblVal : v.dblVal;
            break;
        case VT_BOOL:
            a.number = (byref ? *v.pboolVal : v.boolVal) != 0 ? 1.0 : 0.0;
            break;
        // A BSTR slot passed by reference may hold an address that is no BSTR (the in-process
        // array passing), so only a BSTR passed by value is read.
        case VT_BSTR:
            if (!byref) a.text = Utf8FromBstr(v.bstrVal);
            break;
        case VT_DISPATCH:
            a.number = v.pdispVal ? 1.0 : 0.0;
            break;
        case VT_VARIANT:
            if (byref) {
                a.innerVt = v.pvarVal->vt;
                if (v.pvarVal->vt == (VT_ARRAY | VT_BSTR))
                    a.items = ArrayItems(v.pvarVal->parray, &a.lowerBound);
            }
            break;
        default:
            if (v.vt == (VT_ARRAY | VT_BSTR)) a.items = ArrayItems(v.parray, &a.lowerBound);
            break;
    }
    return a;
}

const char* TargetName(Target t) {
    switch (t) {
        case Target::Root:
            return "root";
        case Target::Data:
            return "data";
        case Target::Simulator:
            return "simulator";
    }
    return "?";
}

// The base type comes first, then the array wrapper, then the star: VT_BYREF|VT_ARRAY|VT_BSTR
// reads "ARRAY(BSTR)*". A type without a name here shows its number, so VT_DATE (7) reads "VT7".
std::string TypeText(VARTYPE vt) {
    std::string base;
    switch (vt & VT_TYPEMASK) {
        case VT_EMPTY:
            base = "EMPTY";
            break;
        case VT_I2:
            base = "I2";
            break;
        case VT_I4:
            base = "I4";
            break;
        case VT_R8:
            base = "R8";
            break;
        case VT_BSTR:
            base = "BSTR";
            break;
        case VT_DISPATCH:
            base = "DISPATCH";
            break;
        case VT_BOOL:
            base = "BOOL";
            break;
        case VT_VARIANT:
            base = "VARIANT";
            break;
        case VT_UNKNOWN:
            base = "UNKNOWN";
            break;
        default:
            base = "VT" + std::to_string(vt & VT_TYPEMASK);
            break;
    }
    if (vt & VT_ARRAY) base = "ARRAY(" + base + ")";
    if (vt & VT_BYREF) base += "*";
    return base;
}

std::string ArgText(const LoggedArg& a) {
    if (a.vt == VT_BSTR) return "\"" + a.text + "\"";
    // The comparison is with the exact type, so an I4 slot passed by reference prints as "I4*"
    // without the number it held.
    if (a.vt == VT_I4 || a.vt == VT_R8 || a.vt == VT_BOOL) {
        char buffer[40];
        // 17 significant digits identify a double exactly, at the price of 0.1 showing as
        // 0.10000000000000001.
        std::snprintf(buffer, sizeof buffer, "%s %.17g", TypeText(a.vt).c_str(), a.number);
        return buffer;
    }
    std::string out = TypeText(a.vt);
    // The `innerVt` test lets an empty array in a referenced variant still show its bound. Items A
    // and B from lower bound 1 read `VARIANT*[1: "A", "B"]`.
    if (!a.items.empty() || a.innerVt == (VT_ARRAY | VT_BSTR)) {
        out += "[" + std::to_string(a.lowerBound) + ":";
        for (size_t i = 0; i < a.items.size(); ++i) out += (i ? ", \"" : " \"") + a.items[i] + "\"";
        out += "]";
    }
    return out;
}

}  // namespace

// This is the live list, not a snapshot: a further recorded call may move its elements and
// ClearCallLog destroys them. CallsOf returns copies that outlive both.
const std::vector<CallRecord>& CallLog() {
    return State().records;
}
void ClearCallLog() {
    State().records.clear();
}
void SetCallLogEnabled(bool enabled) {
    State().enabled = enabled;
}

std::vector<CallRecord> CallsOf(DISPID dispid, Target target) {
    std::vector<CallRecord> out;
    for (const CallRecord& r : State().records)
        if (r.dispid == dispid && r.target == target) out.push_back(r);
    return out;
}

size_t CallCount(DISPID dispid, Target target) {
    size_t n = 0;
    for (const CallRecord& r : State().records) n += r.dispid == dispid && r.target == target;
    return n;
}

// Flags can be combined: DISPATCH_METHOD with DISPATCH_PROPERTYGET gives "method|get". A record
// whose result has not been stored yet shows 0x0, the default S_OK.
std::string Describe(const CallRecord& record) {
    std::string kind;
    if (record.flags & DISPATCH_METHOD) kind += "method";
    if (record.flags & DISPATCH_PROPERTYGET) kind += kind.empty() ? "get" : "|get";
    if (record.flags & DISPATCH_PROPERTYPUT) kind += kind.empty() ? "put" : "|put";
    std::string out =
        std::string(TargetName(record.target)) + " " + std::to_string(record.dispid) + " " + kind + " (";
    for (size_t i = 0; i < record.args.size(); ++i) out += (i ? ", " : "") + ArgText(record.args[i]);
    char hr[16];
    std::snprintf(hr, sizeof hr, "0x%X", static_cast<unsigned>(record.hr));
    return out + ") -> " + hr;
}

// A second override for the same key replaces the first.
void SetOverride(DISPID dispid, OverrideFn answer, Target target) {
    State().overrides[{target, dispid}] = std::move(answer);
}
void ClearOverride(DISPID dispid, Target target) {
    State().overrides.erase({target, dispid});
}
void ClearOverrides() {
    State().overrides.clear();
}

// The pointer leads into the map. Adding other overrides leaves it valid, but clearing this one
// ends its life.
const OverrideFn* FindOverride(DISPID dispid, Target target) {
    auto& overrides = State().overrides;
    if (overrides.empty()) return nullptr;
    auto it = overrides.find({target, dispid});
    return it == overrides.end() ? nullptr : &it->second;
}

// In this and the next three makers the comma operator writes the result first and then yields
// S_OK as the lambda's value.
OverrideFn AnswerI4(LONG value) {
    return [value](DISPPARAMS* p, VARIANT* r) { return DispCall(p, r).ReturnI4(value), S_OK; };
}
OverrideFn AnswerR8(double value) {
    return [value](DISPPARAMS* p, VARIANT* r) { return DispCall(p, r).ReturnR8(value), S_OK; };
}
OverrideFn AnswerBool(bool value) {
    return [value](DISPPARAMS* p, VARIANT* r) { return DispCall(p, r).ReturnBool(value), S_OK; };
}
OverrideFn AnswerText(std::string value) {
    return [value = std::move(value)](DISPPARAMS* p, VARIANT* r) {
        return DispCall(p, r).ReturnText(value), S_OK;
    };
}
// Leaves the result variant untouched and answers only with the code.
OverrideFn AnswerHResult(HRESULT hr) {
    return [hr](DISPPARAMS*, VARIANT*) { return hr; };
}

// Runs before the call is answered, so slots passed by reference are read before the answer
// overwrites them. It returns an index, not a pointer, because later records may reallocate the
// list.
long RecordCall(Target target, DISPID dispid, WORD flags, const DISPPARAMS* params) {
    LogState& s = State();
    if (!s.enabled) return -1;
    CallRecord record;
    record.target = target;
    record.dispid = dispid;
    record.flags = flags;
    if (params && params->rgvarg) {
        record.args.reserve(params->cArgs);
        // Walks backwards to restore the caller's order: three arguments are read as rgvarg[2],
        // [1], [0]. The test precedes the decrement, so the unsigned counter never indexes below 0
        // and zero arguments give no turn.
        for (UINT i = params->cArgs; i-- > 0;) record.args.push_back(LogArg(params->rgvarg[i]));
    }
    s.records.push_back(std::move(record));
    return static_cast<long>(s.records.size() - 1);
}

// Completes the record that RecordCall began. The -1 of a switched-off log is ignored, as is an
// index beyond the end after the log was cleared.
void RecordResult(long index, HRESULT hr) {
    auto& records = State().records;
    if (index >= 0 && static_cast<size_t>(index) < records.size()) records[index].hr = hr;
}

}  // namespace extrabridge
