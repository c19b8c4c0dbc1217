// One Invoke seen from the component: argument checks and the writers of out-parameters and results.
#include "extractor/dispcall.h"

#include "platform/automation/unknwn.h"

namespace extrabridge {

// Must succeed before a handler reads arguments, because the readers pick a VARIANT member without
// looking at its type.
HRESULT DispCall::Expect(const std::vector<VARTYPE>& types) const {
    if (Count() != types.size()) return DISP_E_BADPARAMCOUNT;
    UINT i = 0;
    for (VARTYPE wanted : types) {
        const VARIANT& v = Arg(i++);
        // Types must match exactly and nothing is converted: an I4 where an R8 is expected is
        // refused.
        if (v.vt != wanted) return DISP_E_TYPEMISMATCH;
        if ((v.vt & VT_BYREF) && !v.byref) return DISP_E_TYPEMISMATCH;
    }
    return S_OK;
}

std::string DispCall::Text(UINT i) const {
    return Utf8FromBstr(Arg(i).bstrVal);
}

void DispCall::OutText(UINT i, std::string_view text) const {
    BSTR* slot = Arg(i).pbstrVal;
    // Frees the old string before its pointer is overwritten, so the slot must come in holding
    // null or a valid BSTR.
    SysFreeString(*slot);
    *slot = BstrFromUtf8(text);
}

void DispCall::ReturnI4(LONG value) const {
    if (!m_result) return;
    // `VariantInit` only marks the result empty and releases nothing it held before.
    VariantInit(m_result);
    m_result->vt = VT_I4;
    m_result->lVal = value;
}

void DispCall::ReturnR8(double value) const {
    if (!m_result) return;
    VariantInit(m_result);
    m_result->vt = VT_R8;
    m_result->dblVal = value;
}

void DispCall::ReturnBool(bool value) const {
    if (!m_result) return;
    VariantInit(m_result);
    m_result->vt = VT_BOOL;
    m_result->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

void DispCall::ReturnText(std::string_view text) const {
    if (!m_result) return;
    VariantInit(m_result);
    m_result->vt = VT_BSTR;
    // The new string passes to the caller, who frees it by clearing the result.
    m_result->bstrVal = BstrFromUtf8(text);
}

void DispCall::ReturnDispatch(IDispatch* dispatch) const {
    if (!m_result) return;
    VariantInit(m_result);
    m_result->vt = VT_DISPATCH;
    m_result->pdispVal = dispatch;
    // This reference is the caller's; one that the handler holds itself remains the handler's to
    // release.
    if (dispatch) dispatch->AddRef();
}

}  // namespace extrabridge
