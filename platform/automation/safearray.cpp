// SAFEARRAY: creation, element access, bounds and release.
#include <cstdlib>
#include <cstring>

#include "platform/automation/oleauto.h"
#include "platform/automation/unknwn.h"

// The descriptor and the data are separate C allocations, as COM's are, so that a SAFEARRAY
// passes through the same C-shaped API on both sides of a call.
namespace {

// Builds one-dimensional arrays whose element type, kept in the descriptor, decides how an element
// is sized, copied and freed. SafeArrayCreateVector fixes the type, element size and bounds; put,
// get, copy and destroy then share helpers that duplicate or release BSTRs, interface references
// and variants. SafeArrayAccessData raises the lock count and SafeArrayUnaccessData lowers it, and
// it must be back at zero before SafeArrayDestroy frees anything. A size of 0 marks a type that
// cannot be stored.
ULONG ElementSize(VARTYPE vt) {
    switch (vt) {
        case VT_I2:
            return sizeof(SHORT);
        case VT_BOOL:
            return sizeof(VARIANT_BOOL);
        case VT_I4:
            return sizeof(LONG);
        case VT_ERROR:
            return sizeof(SCODE);
        case VT_R8:
            return sizeof(double);
        case VT_BSTR:
            return sizeof(BSTR);
        case VT_DISPATCH:
        case VT_UNKNOWN:
            return sizeof(IUnknown*);
        case VT_VARIANT:
            return sizeof(VARIANT);
        default:
            return 0;
    }
}

// The address of the element at `indices[0]`, or null when out of bounds.
void* ElementAt(SAFEARRAY* array, const LONG* indices) {
    const SAFEARRAYBOUND& bound = array->rgsabound[0];
    // Widened to 64 bits because the difference of two 32-bit values can overflow. With lower
    // bound 1 and 3 elements, index 3 gives offset 2, while indices 0 and 4 give -1 and 3 and are
    // refused.
    int64_t offset = static_cast<int64_t>(indices[0]) - bound.lLbound;
    if (offset < 0 || offset >= static_cast<int64_t>(bound.cElements)) return nullptr;
    return static_cast<char*>(array->pvData) + offset * array->cbElements;
}

// Releases what one element owns. BSTR and interface slots are nulled afterwards so that no stale
// pointer stays behind; plain numbers own nothing and keep their value.
void ClearElement(VARTYPE vt, void* element) {
    switch (vt) {
        case VT_BSTR: {
            auto* slot = static_cast<BSTR*>(element);
            SysFreeString(*slot);
            *slot = nullptr;
            break;
        }
        case VT_DISPATCH:
        case VT_UNKNOWN: {
            auto* slot = static_cast<IUnknown**>(element);
            if (*slot) (*slot)->Release();
            *slot = nullptr;
            break;
        }
        case VT_VARIANT:
            VariantClear(static_cast<VARIANT*>(element));
            break;
        default:
            break;
    }
}

// Copies `value` (in SafeArrayPutElement's convention) into an empty `element`.
HRESULT CopyIn(VARTYPE vt, ULONG size, void* element, const void* value) {
    switch (vt) {
        case VT_BSTR: {
            auto text = const_cast<BSTR>(static_cast<const char16_t*>(value));
            // The length comes from the BSTR's prefix, so embedded NULs survive; `value` must
            // therefore be a real BSTR, not a bare character pointer. Null is stored as null.
            BSTR copy = text ? SysAllocStringLen(text, SysStringLen(text)) : nullptr;
            if (text && !copy) return E_OUTOFMEMORY;
            *static_cast<BSTR*>(element) = copy;
            return S_OK;
        }
        case VT_DISPATCH:
        case VT_UNKNOWN: {
            auto* unknown = static_cast<IUnknown*>(const_cast<void*>(value));
            if (unknown) unknown->AddRef();
            *static_cast<IUnknown**>(element) = unknown;
            return S_OK;
        }
        case VT_VARIANT:
            // VariantCopy clears its destination first, so raw storage must become a valid empty
            // variant before the call.
            VariantInit(static_cast<VARIANT*>(element));
            return VariantCopy(static_cast<VARIANT*>(element), static_cast<const VARIANT*>(value));
        default:
            std::memcpy(element, value, size);
            return S_OK;
    }
}

// Copies an element out into `out` (in SafeArrayGetElement's convention).
HRESULT CopyOut(VARTYPE vt, ULONG size, const void* element, void* out) {
    switch (vt) {
        case VT_BSTR: {
            BSTR text = *static_cast<const BSTR*>(element);
            BSTR copy = text ? SysAllocStringLen(text, SysStringLen(text)) : nullptr;
            if (text && !copy) return E_OUTOFMEMORY;
            *static_cast<BSTR*>(out) = copy;
            return S_OK;
        }
        case VT_DISPATCH:
        case VT_UNKNOWN: {
            IUnknown* unknown = *static_cast<IUnknown* const*>(element);
            if (unknown) unknown->AddRef();
            *static_cast<IUnknown**>(out) = unknown;
            return S_OK;
        }
        case VT_VARIANT:
            VariantInit(static_cast<VARIANT*>(out));
            return VariantCopy(static_cast<VARIANT*>(out), static_cast<const VARIANT*>(element));
        default:
            std::memcpy(out, element, size);
            return S_OK;
    }
}

// Dimensions count from 1, so for the arrays made here only 1 passes; 0 and 2 give
// DISP_E_BADINDEX.
HRESULT CheckDim(SAFEARRAY* array, UINT dim) {
    if (!array) return E_INVALIDARG;
    if (dim < 1 || dim > array->cDims) return DISP_E_BADINDEX;
    return S_OK;
}

}  // namespace

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG count) {
    ULONG size = ElementSize(vt);
    if (size == 0) return nullptr;
    // Lower bound 1 with 2147483647 elements just fits; lower bound 2 with the same count would
    // end one past INT32_MAX.
    if (static_cast<int64_t>(lowerBound) + count - 1 > INT32_MAX) return nullptr;  // upper bound must fit
    // Keeps the total byte size within 32 bits: for 8-byte elements the largest count is
    // 536870911.
    if (count > UINT32_MAX / size) return nullptr;
    auto* array = static_cast<SAFEARRAY*>(std::calloc(1, sizeof(SAFEARRAY)));
    if (!array) return nullptr;
    // An empty array still gets one element's worth of memory, because calloc may return null for
    // a zero size and that would look like a failed allocation.
    array->pvData = std::calloc(count ? count : 1, size);  // zeroed: null BSTRs, empty variants
    if (!array->pvData) {
        std::free(array);
        return nullptr;
    }
    array->cDims = 1;
    array->cbElements = size;
    array->vt = vt;
    array->rgsabound[0] = {count, lowerBound};
    return array;
}

HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* indices, const void* value) {
    if (!array || !indices) return E_INVALIDARG;
    // For BSTRs and interfaces `value` is the pointer itself, so null is a legal element; for
    // other types it is an address to read from.
    if (!value && array->vt != VT_BSTR && array->vt != VT_DISPATCH && array->vt != VT_UNKNOWN)
        return E_INVALIDARG;
    void* element = ElementAt(array, indices);
    if (!element) return DISP_E_BADINDEX;
    // Copy first, then replace, so that a failed copy leaves the old element in place.
    alignas(VARIANT) unsigned char fresh[sizeof(VARIANT)];
    HRESULT hr = CopyIn(array->vt, array->cbElements, fresh, value);
    if (FAILED(hr)) return hr;
    // Clearing after the copy also lets a caller store an element's own BSTR or interface back
    // into its slot.
    ClearElement(array->vt, element);
    // Moves ownership bytewise: `fresh` is deliberately not cleared, since its BSTR or reference
    // now belongs to the array.
    std::memcpy(element, fresh, array->cbElements);
    return S_OK;
}

// The caller must free or release what it receives, and should pass an `out` that owns nothing, as
// it is overwritten.
HRESULT SafeArrayGetElement(SAFEARRAY* array, const LONG* indices, void* out) {
    if (!array || !indices || !out) return E_INVALIDARG;
    const void* element = ElementAt(array, indices);
    if (!element) return DISP_E_BADINDEX;
    return CopyOut(array->vt, array->cbElements, element, out);
}

HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* out) {
    HRESULT hr = CheckDim(array, dim);
    if (FAILED(hr)) return hr;
    if (!out) return E_INVALIDARG;
    *out = array->rgsabound[0].lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* out) {
    HRESULT hr = CheckDim(array, dim);
    if (FAILED(hr)) return hr;
    if (!out) return E_INVALIDARG;
    // The bound is inclusive: lower bound 0 with 3 elements gives 2, and an empty array gives -1,
    // one below its lower bound, so a loop from lower to upper runs zero times.
    const SAFEARRAYBOUND& bound = array->rgsabound[0];
    *out = static_cast<LONG>(static_cast<int64_t>(bound.lLbound) + bound.cElements - 1);
    return S_OK;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* out) {
    if (!array || !out) return E_INVALIDARG;
    *out = array->vt;
    return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* array) {
    return array ? array->cDims : 0;
}

// Locks are counted, so each successful call needs its own SafeArrayUnaccessData. The pointer
// addresses the array's own storage, and elements read through it stay owned by the array.
HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data) {
    if (!array || !data) return E_INVALIDARG;
    ++array->cLocks;
    *data = array->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* array) {
    if (!array) return E_INVALIDARG;
    // An unmatched unlock is refused, as the unsigned count would otherwise wrap and leave the
    // array locked.
    if (array->cLocks == 0) return E_UNEXPECTED;
    --array->cLocks;
    return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* array, SAFEARRAY** out) {
    if (!array || !out) return E_INVALIDARG;
    *out = nullptr;
    const SAFEARRAYBOUND& bound = array->rgsabound[0];
    // The new array starts with a lock count of 0, whatever locks the source holds.
    SAFEARRAY* copy = SafeArrayCreateVector(array->vt, bound.lLbound, bound.cElements);
    if (!copy) return E_OUTOFMEMORY;
    for (ULONG i = 0; i < bound.cElements; ++i) {
        const char* from =
            static_cast<const char*>(array->pvData) + static_cast<size_t>(i) * array->cbElements;
        char* to = static_cast<char*>(copy->pvData) + static_cast<size_t>(i) * copy->cbElements;
        // The new slots are zeroed and own nothing, which is what CopyOut needs of its
        // destination.
        HRESULT hr = CopyOut(array->vt, array->cbElements, from, to);
        if (FAILED(hr)) {
            // Elements not yet reached are still zero, so destroying the partial copy frees just
            // what was duplicated, and `*out` stays null.
            SafeArrayDestroy(copy);
            return hr;
        }
    }
    *out = copy;
    return S_OK;
}

HRESULT SafeArrayDestroy(SAFEARRAY* array) {
    if (!array) return S_OK;
    // Tested before any element is touched, so a refused call leaves the array whole and it can be
    // destroyed once unlocked.
    if (array->cLocks) return DISP_E_ARRAYISLOCKED;
    // Elements go before the data block, since their pointers are stored in it.
    for (ULONG i = 0; i < array->rgsabound[0].cElements; ++i)
        ClearElement(array->vt,
                     static_cast<char*>(array->pvData) + static_cast<size_t>(i) * array->cbElements);
    std::free(array->pvData);
    std::free(array);
    return S_OK;
}
