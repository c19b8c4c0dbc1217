// HRESULTs as text: the code in hexadecimal and its meaning where it is known.
#include <cstdio>

#include "platform/automation/oleauto.h"

namespace {

// The texts are string literals, so the caller may keep the pointer and must not free it. A code
// added here needs a value of its own, since two equal case labels do not compile.
const char* KnownMeaning(HRESULT hr) {
    switch (hr) {
        case S_OK:
            return "success";
        // A success code too: FAILED does not catch it.
        case S_FALSE:
            return "false";
        case E_NOTIMPL:
            return "not implemented";
        case E_NOINTERFACE:
            return "no such interface";
        case E_POINTER:
            return "null pointer";
        case E_FAIL:
            return "unspecified failure";
        case E_UNEXPECTED:
            return "unexpected failure";
        case E_INVALIDARG:
            return "invalid argument";
        case E_OUTOFMEMORY:
            return "out of memory";
        case DISP_E_UNKNOWNINTERFACE:
            return "unknown interface";
        case DISP_E_MEMBERNOTFOUND:
            return "member not found";
        case DISP_E_PARAMNOTFOUND:
            return "parameter not found";
        case DISP_E_TYPEMISMATCH:
            return "type mismatch";
        case DISP_E_UNKNOWNNAME:
            return "unknown name";
        case DISP_E_NONAMEDARGS:
            return "no named arguments";
        case DISP_E_BADVARTYPE:
            return "bad variant type";
        case DISP_E_EXCEPTION:
            return "exception occurred";
        case DISP_E_OVERFLOW:
            return "out of present range";
        case DISP_E_BADINDEX:
            return "invalid index";
        case DISP_E_ARRAYISLOCKED:
            return "array is locked";
        case DISP_E_BADPARAMCOUNT:
            return "invalid number of parameters";
        case DISP_E_PARAMNOTOPTIONAL:
            return "parameter not optional";
        case CLASS_E_NOAGGREGATION:
            return "class does not support aggregation";
        case CLASS_E_CLASSNOTAVAILABLE:
            return "class not available";
        case REGDB_E_CLASSNOTREG:
            return "class not registered";
        case CO_E_CLASSSTRING:
            return "invalid class string";
        case CO_E_DLLNOTFOUND:
            return "library not found";
        case CO_E_ERRORINDLL:
            return "error in library";
        // Null tells HResultText to give the number alone, so an unknown code still reaches the
        // reader.
        default:
            return nullptr;
    }
}

}  // namespace

std::string HResultText(HRESULT hr) {
    // The text needs 11 bytes: "0x", eight digits and the NUL.
    char buf[16];
    // HRESULT is signed and failures are negative; the cast hands %X the unsigned value it
    // expects, with the same bits.
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<uint32_t>(hr));
    const char* meaning = KnownMeaning(hr);
    // E_FAIL gives "0x80004005 (unspecified failure)". S_OK is spelled out as well, because
    // CoCreateInstance reports it when DllGetClassObject succeeds without giving a factory.
    return meaning ? std::string(buf) + " (" + meaning + ")" : std::string(buf);
}
