// COleDispatchDriver, the automation driver: one IDispatch pointer and type-safe calls by
// DISPID.
//
// Arguments map by their C++ type, so that no call site builds a VARIANT:
//   int32_t -> VT_I4, double -> VT_R8, bool -> VT_BOOL, const char* / std::string /
//   std::string_view -> a BSTR converted from UTF-8 (freed after the call), IDispatch* ->
//   VT_DISPATCH, int32_t* / double* / VARIANT_BOOL* / BSTR* / VARIANT* -> the VT_BYREF types.
// Any other type does not compile (`long` is 64 bits here and is refused). Results convert to
// void, int32_t (VT_I4; VT_BOOL as 0/1), double (VT_R8 or VT_I4), bool (VT_BOOL or VT_I4,
// nonzero is true), std::string (from a BSTR, freed at once) or IDispatch* (VT_DISPATCH; the
// caller owns the reference). A failed Invoke, a result of another type or a call without an
// interface throws COleDispatchException.
#pragma once

#include <array>
#include <cstddef>
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/automation/oleauto.h"
#include "platform/automation/unknwn.h"

class COleDispatchException : public std::exception {
  public:
    COleDispatchException(HRESULT hr, DISPID dispid, std::string description);
    const char* what() const noexcept override { return m_what.c_str(); }
    HRESULT GetHResult() const { return m_hr; }
    DISPID GetDispid() const { return m_dispid; }
    const std::string& GetDescription() const { return m_description; }

  private:
    HRESULT m_hr;
    DISPID m_dispid;
    std::string m_description;
    std::string m_what;
};

namespace dispatch_detail {

template <class>
inline constexpr bool kUnsupported = false;

// One argument in its VARIANT; frees what it converted (a BSTR) when the call is over.
class Arg {
  public:
    Arg() { VariantInit(&m_v); }
    Arg(const Arg&) = delete;
    Arg& operator=(const Arg&) = delete;
    ~Arg() { VariantClear(&m_v); }
    VARIANT& Get() { return m_v; }

    template <class T>
    void Set(T&& value) {
        using D = std::decay_t<T>;  // string literals and char buffers become pointers
        if constexpr (std::is_same_v<D, bool>) {
            m_v.vt = VT_BOOL, m_v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
        } else if constexpr (std::is_same_v<D, int32_t>) {
            m_v.vt = VT_I4, m_v.lVal = value;
        } else if constexpr (std::is_same_v<D, double>) {
            m_v.vt = VT_R8, m_v.dblVal = value;
        } else if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>) {
            m_v.vt = VT_BSTR, m_v.bstrVal = BstrFromUtf8(value);
        } else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) {
            m_v.vt = VT_BSTR, m_v.bstrVal = BstrFromUtf8(std::string_view(value));
        } else if constexpr (std::is_pointer_v<D> && std::is_convertible_v<D, IDispatch*>) {
            m_v.vt = VT_DISPATCH, m_v.pdispVal = static_cast<IDispatch*>(value);
            if (value) m_v.pdispVal->AddRef();  // the variant's own reference, released with it
        } else if constexpr (std::is_same_v<D, int32_t*>) {
            m_v.vt = VT_I4 | VT_BYREF, m_v.plVal = value;
        } else if constexpr (std::is_same_v<D, double*>) {
            m_v.vt = VT_R8 | VT_BYREF, m_v.pdblVal = value;
        } else if constexpr (std::is_same_v<D, VARIANT_BOOL*>) {
            m_v.vt = VT_BOOL | VT_BYREF, m_v.pboolVal = value;
        } else if constexpr (std::is_same_v<D, BSTR*>) {
            m_v.vt = VT_BSTR | VT_BYREF, m_v.pbstrVal = value;
        } else if constexpr (std::is_same_v<D, VARIANT*>) {
            m_v.vt = VT_VARIANT | VT_BYREF, m_v.pvarVal = value;
        } else {
            static_assert(kUnsupported<D>, "this argument type has no automation type");
        }
    }

  private:
    VARIANT m_v;
};

// The result VARIANT of one call; cleared when the call is over unless its value was taken.
class Result {
  public:
    Result() { VariantInit(&m_v); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    ~Result() { VariantClear(&m_v); }
    VARIANT* Ptr() { return &m_v; }

    // Converts to R; throws COleDispatchException(DISP_E_TYPEMISMATCH) for another type.
    template <class R>
    R Take(DISPID dispid);

  private:
    [[noreturn]] void Mismatch(DISPID dispid, const char* wanted) const;
    VARIANT m_v;
};

template <class R>
R Result::Take(DISPID dispid) {
    if constexpr (std::is_void_v<R>) {
        return;
    } else if constexpr (std::is_same_v<R, int32_t>) {
        if (m_v.vt == VT_I4) return m_v.lVal;
        if (m_v.vt == VT_BOOL) return m_v.boolVal ? 1 : 0;
        Mismatch(dispid, "VT_I4");
    } else if constexpr (std::is_same_v<R, double>) {
        if (m_v.vt == VT_R8) return m_v.dblVal;
        if (m_v.vt == VT_I4) return m_v.lVal;
        Mismatch(dispid, "VT_R8");
    } else if constexpr (std::is_same_v<R, bool>) {
        if (m_v.vt == VT_BOOL) return m_v.boolVal != 0;
        if (m_v.vt == VT_I4) return m_v.lVal != 0;
        Mismatch(dispid, "VT_BOOL");
    } else if constexpr (std::is_same_v<R, std::string>) {
        if (m_v.vt == VT_BSTR) return Utf8FromBstr(m_v.bstrVal);  // freed by the destructor
        Mismatch(dispid, "VT_BSTR");
    } else if constexpr (std::is_same_v<R, IDispatch*>) {
        if (m_v.vt != VT_DISPATCH) Mismatch(dispid, "VT_DISPATCH");
        IDispatch* taken = m_v.pdispVal;
        m_v.vt = VT_EMPTY;  // the reference passes to the caller
        return taken;
    } else {
        static_assert(kUnsupported<R>, "this result type has no automation type");
    }
}

}  // namespace dispatch_detail

class COleDispatchDriver {
  public:
    COleDispatchDriver() = default;
    explicit COleDispatchDriver(IDispatch* dispatch, BOOL autoRelease = TRUE);
    COleDispatchDriver(const COleDispatchDriver&) = delete;
    COleDispatchDriver& operator=(const COleDispatchDriver&) = delete;
    ~COleDispatchDriver();

    // Creates the class registered for `progId` (CLSIDFromProgID, CoCreateInstance for
    // IUnknown, QueryInterface for IDispatch) and attaches it with auto-release. False when
    // any step fails; `result` (when not null) receives the HRESULT of the failing step.
    bool CreateDispatch(const char* progId, HRESULT* result = nullptr);

    // Takes `dispatch` over (its reference becomes the driver's when autoRelease is TRUE),
    // releasing what the driver held before.
    void AttachDispatch(IDispatch* dispatch, BOOL autoRelease = TRUE);
    // Releases the pointer (when auto-release) and forgets it.
    void ReleaseDispatch();

    template <class R = void, class... A>
    R InvokeMethod(DISPID dispid, A&&... args) {
        return Call<R>(dispid, DISPATCH_METHOD, false, std::forward<A>(args)...);
    }
    template <class R>
    R GetProperty(DISPID dispid) {
        return Call<R>(dispid, DISPATCH_PROPERTYGET, false);
    }
    template <class V>
    void SetProperty(DISPID dispid, V value) {
        Call<void>(dispid, DISPATCH_PROPERTYPUT, true, std::move(value));
    }

    // The raw call: `args` in COM's order (last argument first). Throws on failure.
    void InvokeHelper(DISPID dispid, WORD flags, VARIANT* args, UINT count, bool propertyPut,
                      VARIANT* result);

    IDispatch* m_lpDispatch = nullptr;
    BOOL m_bAutoRelease = TRUE;

  private:
    template <class R, class... A>
    R Call(DISPID dispid, WORD flags, bool propertyPut, A&&... args) {
        constexpr size_t n = sizeof...(A);
        std::array<dispatch_detail::Arg, n> slots;
        std::array<VARIANT, n> reversed{};
        if constexpr (n > 0) {
            size_t i = n;
            (slots[--i].Set(std::forward<A>(args)), ...);  // first argument goes last
            for (size_t k = 0; k < n; ++k) reversed[k] = slots[k].Get();
        }
        dispatch_detail::Result result;
        InvokeHelper(dispid, flags, n ? reversed.data() : nullptr, static_cast<UINT>(n), propertyPut,
                     result.Ptr());
        return result.Take<R>(dispid);
    }
};
