// COleDispatchDriver: one IDispatch pointer and its type-safe calls by DISPID.
#include "platform/automation/oledispatchdriver.h"

#include "platform/automation/com.h"
#include "platform/win32/w32string.h"

// Holds at most one IDispatch pointer and turns a call through it into a result or a thrown
// COleDispatchException. The pointer arrives through the constructor, AttachDispatch or
// CreateDispatch; ReleaseDispatch gives it up, calling Release only when the auto-release flag is
// set. The header's typed templates build the argument VARIANTs and end in InvokeHelper, which
// makes the call and builds the error text.
COleDispatchException::COleDispatchException(HRESULT hr, DISPID dispid, std::string description)
    : m_hr(hr), m_dispid(dispid), m_description(std::move(description)) {
    m_what = "DISPID " + std::to_string(dispid) + ": " + HResultText(hr);
    if (!m_description.empty()) m_what += ": " + m_description;
}

// Take calls this when the tag fits no accepted conversion; a BSTR where int32_t was wanted reads
// "expected a result of type VT_I4, got VARTYPE 8".
void dispatch_detail::Result::Mismatch(DISPID dispid, const char* wanted) const {
    throw COleDispatchException(
        DISP_E_TYPEMISMATCH, dispid,
        std::string("expected a result of type ") + wanted + ", got VARTYPE " + std::to_string(m_v.vt));
}

namespace {

// The server's description of a DISP_E_EXCEPTION; the EXCEPINFO's texts are freed.
std::string TakeExceptionText(EXCEPINFO& info) {
    // A server may postpone its texts, so the callback has to run before any field is read.
    if (info.pfnDeferredFillIn) info.pfnDeferredFillIn(&info);
    std::string text = Utf8FromBstr(info.bstrDescription);
    std::string source = Utf8FromBstr(info.bstrSource);
    if (!source.empty()) text = text.empty() ? source : source + ": " + text;
    // Source "Server", description "bad row" and scode E_FAIL give "Server: bad row [...]", with
    // the HRESULT text in the brackets.
    if (info.scode) text += (text.empty() ? "" : " ") + std::string("[") + HResultText(info.scode) + "]";
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
    info = EXCEPINFO{};
    return text;
}

}  // namespace

COleDispatchDriver::COleDispatchDriver(IDispatch* dispatch, BOOL autoRelease)
    : m_lpDispatch(dispatch), m_bAutoRelease(autoRelease) {}

COleDispatchDriver::~COleDispatchDriver() {
    ReleaseDispatch();
}

bool COleDispatchDriver::CreateDispatch(const char* progId, HRESULT* result) {
    // The old object goes first, so a failed creation leaves the driver empty.
    ReleaseDispatch();
    HRESULT hr = E_INVALIDARG;
    CLSID clsid{};
    IUnknown* unknown = nullptr;
    if (progId) {
        W32String wide(progId);
        hr = CLSIDFromProgID(wide.c_str(), &clsid);
    }
    if (SUCCEEDED(hr))
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&unknown));
    if (SUCCEEDED(hr) && !unknown) hr = E_NOINTERFACE;
    IDispatch* dispatch = nullptr;
    if (SUCCEEDED(hr)) {
        hr = unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
        // Dropped whether or not the query succeeded; on success `dispatch` carries its own
        // reference, which AttachDispatch takes over.
        unknown->Release();
        if (SUCCEEDED(hr) && !dispatch) hr = E_NOINTERFACE;
    }
    if (result) *result = hr;
    if (FAILED(hr)) return false;
    AttachDispatch(dispatch, TRUE);
    return true;
}

void COleDispatchDriver::AttachDispatch(IDispatch* dispatch, BOOL autoRelease) {
    if (dispatch == m_lpDispatch) {
        // Attaching the held pointer again must not release it under the caller.
        m_bAutoRelease = autoRelease;
        return;
    }
    ReleaseDispatch();
    m_lpDispatch = dispatch;
    m_bAutoRelease = autoRelease;
}

void COleDispatchDriver::ReleaseDispatch() {
    if (m_lpDispatch && m_bAutoRelease) m_lpDispatch->Release();
    m_lpDispatch = nullptr;
}

void COleDispatchDriver::InvokeHelper(DISPID dispid, WORD flags, VARIANT* args, UINT count, bool propertyPut,
                                      VARIANT* result) {
    if (!m_lpDispatch) throw COleDispatchException(E_POINTER, dispid, "no automation object attached");
    DISPID putId = DISPID_PROPERTYPUT;
    // A property put passes its value as a named argument, so args[0] is labelled
    // DISPID_PROPERTYPUT.
    DISPPARAMS params{args, propertyPut ? &putId : nullptr, count, propertyPut ? 1u : 0u};
    // Zeroed so that texts the server leaves unset are null when read and freed.
    EXCEPINFO info{};
    UINT argErr = 0;
    HRESULT hr =
        m_lpDispatch->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, &info, &argErr);
    if (SUCCEEDED(hr)) return;
    std::string description;
    if (hr == DISP_E_EXCEPTION) {
        description = TakeExceptionText(info);
    } else if (hr == DISP_E_TYPEMISMATCH || hr == DISP_E_PARAMNOTFOUND) {
        // argErr indexes the reversed array: with 3 arguments, argErr 2 is the first, reported as
        // "argument 1 of 3".
        description = "argument " + std::to_string(count - argErr) + " of " + std::to_string(count);
    }
    throw COleDispatchException(hr, dispid, description);
}
