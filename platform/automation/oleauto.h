// The basic types of COM and OLE Automation: HRESULT, BSTR, VARIANT, SAFEARRAY, GUID and the
// argument block of IDispatch::Invoke.
//
// Shapes follow COM. A BSTR is a length-prefixed UTF-16 string (4 bytes of byte length before
// the characters, NUL-terminated), made and freed with SysAllocString/SysFreeString. A VARIANT
// is a tagged union; VariantClear frees what the variant owns (a BSTR, an interface reference,
// a SAFEARRAY) and never what a by-reference variant points at. DISPPARAMS carries arguments in
// reverse order, as COM does: rgvarg[0] is the last argument.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win32/wintypes.h"

// ---- HRESULT -----------------------------------------------------------------------------------
using HRESULT = int32_t;
using SCODE = HRESULT;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = static_cast<HRESULT>(0x80020001u);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003u);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = static_cast<HRESULT>(0x80020004u);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006u);
inline constexpr HRESULT DISP_E_NONAMEDARGS = static_cast<HRESULT>(0x80020007u);
inline constexpr HRESULT DISP_E_BADVARTYPE = static_cast<HRESULT>(0x80020008u);
inline constexpr HRESULT DISP_E_EXCEPTION = static_cast<HRESULT>(0x80020009u);
inline constexpr HRESULT DISP_E_OVERFLOW = static_cast<HRESULT>(0x8002000Au);
inline constexpr HRESULT DISP_E_BADINDEX = static_cast<HRESULT>(0x8002000Bu);
inline constexpr HRESULT DISP_E_ARRAYISLOCKED = static_cast<HRESULT>(0x8002000Du);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000Eu);
inline constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = static_cast<HRESULT>(0x8002000Fu);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
inline constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3u);
inline constexpr HRESULT CO_E_DLLNOTFOUND = static_cast<HRESULT>(0x800401F8u);
inline constexpr HRESULT CO_E_ERRORINDLL = static_cast<HRESULT>(0x800401F9u);

constexpr bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr) {
    return hr < 0;
}

// A short readable text for an HRESULT: "0x80020003 (member not found)".
std::string HResultText(HRESULT hr);

// ---- scalar types ------------------------------------------------------------------------------
using DISPID = int32_t;
using VARIANT_BOOL = int16_t;
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// ---- BSTR --------------------------------------------------------------------------------------
using OLECHAR = char16_t;
using BSTR = char16_t*;

BSTR SysAllocString(const char16_t* text);               // null gives null
BSTR SysAllocStringLen(const char16_t* text, UINT len);  // null text: len zeroed characters
void SysFreeString(BSTR text);                           // null is fine
UINT SysStringLen(BSTR text);                            // characters; 0 for null
UINT SysStringByteLen(BSTR text);                        // bytes; 0 for null

// A new BSTR from UTF-8 text (null gives an empty BSTR); invalid UTF-8 becomes U+FFFD.
BSTR BstrFromUtf8(const char* text);
BSTR BstrFromUtf8(std::string_view text);
// The UTF-8 form of a BSTR (null gives ""); the BSTR is not freed.
std::string Utf8FromBstr(BSTR text);

// ---- GUID --------------------------------------------------------------------------------------
struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

constexpr bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i]) return false;
    return true;
}

inline constexpr IID IID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
#define GUID_NULL IID_NULL
#define CLSID_NULL IID_NULL

// Reads "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (hex digits in either case, nothing else
// around it). False, leaving *out alone, for anything else.
bool GuidFromString(std::string_view text, GUID* out);
// The same form with upper-case digits.
std::string GuidToString(const GUID& guid);

// ---- SAFEARRAY ---------------------------------------------------------------------------------
struct SAFEARRAYBOUND {
    ULONG cElements;
    LONG lLbound;
};

// One dimension is all that is made here; the shape keeps cDims and rgsabound as COM has them.
// Elements are owned: BSTRs, interface references and variants in the array are freed with it.
struct SAFEARRAY {
    USHORT cDims;
    USHORT fFeatures;
    ULONG cbElements;
    ULONG cLocks;
    uint16_t vt;  // the element type (COM keeps it beside the descriptor)
    void* pvData;
    SAFEARRAYBOUND rgsabound[1];
};

// ---- VARIANT -----------------------------------------------------------------------------------
using VARTYPE = uint16_t;
enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R8 = 5,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0x0FFF,
};

struct IUnknown;
struct IDispatch;

struct VARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONG lVal;
        SHORT iVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        SAFEARRAY* parray;
        LONG* plVal;
        SHORT* piVal;
        double* pdblVal;
        VARIANT_BOOL* pboolVal;
        BSTR* pbstrVal;
        IUnknown** ppunkVal;
        IDispatch** ppdispVal;
        VARIANT* pvarVal;
        SAFEARRAY** pparray;
        void* byref;
    };
};
using VARIANTARG = VARIANT;

void VariantInit(VARIANT* v);
// Frees what the variant owns and leaves it VT_EMPTY. A by-reference variant owns nothing.
HRESULT VariantClear(VARIANT* v);
// Clears `dest`, then makes it a deep copy of `src` (a new BSTR, an added reference, a copied
// array; a by-reference variant copies the reference).
HRESULT VariantCopy(VARIANT* dest, const VARIANT* src);

// ---- SAFEARRAY functions -----------------------------------------------------------------------
// Element types: VT_I2, VT_I4, VT_R8, VT_BOOL, VT_ERROR, VT_BSTR, VT_VARIANT, VT_DISPATCH,
// VT_UNKNOWN. Null for any other type or on overflow. Elements start empty/zero.
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG count);
// Stores a copy: for VT_BSTR `value` is the BSTR itself, for VT_VARIANT a VARIANT*, for
// interfaces the interface pointer (a reference is added), else the address of the element.
HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* indices, const void* value);
// Gives a copy into `out` (a BSTR*, VARIANT*, interface pointer slot or element), which the
// caller owns.
HRESULT SafeArrayGetElement(SAFEARRAY* array, const LONG* indices, void* out);
HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* out);  // dim counts from 1
HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* out);
HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* out);
UINT SafeArrayGetDim(SAFEARRAY* array);
// Pins the data while a caller reads it in place; a locked array cannot be destroyed.
HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data);
HRESULT SafeArrayUnaccessData(SAFEARRAY* array);
HRESULT SafeArrayCopy(SAFEARRAY* array, SAFEARRAY** out);
// Frees the array and its elements. Null is fine; a locked array gives DISP_E_ARRAYISLOCKED.
HRESULT SafeArrayDestroy(SAFEARRAY* array);

// ---- Invoke's argument block -------------------------------------------------------------------
struct DISPPARAMS {
    VARIANTARG* rgvarg;         // arguments, last one first
    DISPID* rgdispidNamedArgs;  // DISPIDs of the named arguments (DISPID_PROPERTYPUT for a put)
    UINT cArgs;
    UINT cNamedArgs;
};

inline constexpr WORD DISPATCH_METHOD = 1;
inline constexpr WORD DISPATCH_PROPERTYGET = 2;
inline constexpr WORD DISPATCH_PROPERTYPUT = 4;
inline constexpr WORD DISPATCH_PROPERTYPUTREF = 8;
inline constexpr DISPID DISPID_UNKNOWN = -1;
inline constexpr DISPID DISPID_VALUE = 0;
inline constexpr DISPID DISPID_PROPERTYPUT = -3;
inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
inline constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;

// What a server fills in when Invoke answers DISP_E_EXCEPTION. The caller frees the BSTRs.
struct EXCEPINFO {
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    void* pvReserved;
    HRESULT (*pfnDeferredFillIn)(EXCEPINFO*);
    SCODE scode;
};
