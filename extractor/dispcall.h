// One IDispatch::Invoke seen from the component: its arguments in the caller's order, checks of
// their number and types, and the writers of out-parameters and results.
//
// COM passes arguments last first; Arg(0) here is the caller's first argument. Out-parameters
// follow COM's rules: a BSTR written into a BSTR* slot frees what the slot held and becomes the
// caller's. Results are written only when the caller asked for one (result not null).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/oleauto.h"

namespace extrabridge {

// The argument types a query expects, by name: in (by value) and out (by reference).
inline constexpr VARTYPE kText = VT_BSTR;
inline constexpr VARTYPE kI4 = VT_I4;
inline constexpr VARTYPE kR8 = VT_R8;
inline constexpr VARTYPE kBool = VT_BOOL;
inline constexpr VARTYPE kTextOut = VT_BSTR | VT_BYREF;
inline constexpr VARTYPE kI4Out = VT_I4 | VT_BYREF;
inline constexpr VARTYPE kR8Out = VT_R8 | VT_BYREF;
inline constexpr VARTYPE kBoolOut = VT_BOOL | VT_BYREF;

class DispCall {
  public:
    DispCall(DISPPARAMS* params, VARIANT* result) : m_params(params), m_result(result) {}

    UINT Count() const { return m_params ? m_params->cArgs : 0; }
    VARIANT& Arg(UINT i) const { return m_params->rgvarg[Count() - 1 - i]; }

    // S_OK when the arguments are exactly of these types, in order; DISP_E_BADPARAMCOUNT for
    // another count, DISP_E_TYPEMISMATCH for another type or a null by-reference pointer.
    HRESULT Expect(const std::vector<VARTYPE>& types) const;

    std::string Text(UINT i) const;  // a VT_BSTR argument as UTF-8
    LONG I4(UINT i) const { return Arg(i).lVal; }
    double R8(UINT i) const { return Arg(i).dblVal; }
    IDispatch* Dispatch(UINT i) const { return Arg(i).pdispVal; }

    void OutText(UINT i, std::string_view text) const;  // into a BSTR* argument
    void OutR8(UINT i, double value) const { *Arg(i).pdblVal = value; }
    void OutI4(UINT i, LONG value) const { *Arg(i).plVal = value; }
    BSTR* BstrSlot(UINT i) const { return Arg(i).pbstrVal; }
    double* R8Slot(UINT i) const { return Arg(i).pdblVal; }

    void ReturnI4(LONG value) const;
    void ReturnR8(double value) const;
    void ReturnBool(bool value) const;
    void ReturnText(std::string_view text) const;
    void ReturnDispatch(IDispatch* dispatch) const;  // the caller receives one new reference

  private:
    DISPPARAMS* m_params;
    VARIANT* m_result;
};

}  // namespace extrabridge
