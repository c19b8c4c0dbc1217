// In-process pointer passing between the component and the library.
//
// The component runs in the caller's process and hands out addresses of its own arrays through
// by-reference slots of another automation type. Each passage has one named helper per side, so
// that no call site casts ad hoc; the pointer's bits are copied with memcpy, never converted.
//   - an array of CString through a by-reference BSTR slot;
//   - an array of doubles through a by-reference R8 slot;
//   - an array of CString pointers as the address of a by-reference BSTR argument;
//   - any array through an 8-byte PointerSlot passed as I4 by reference.
// The arrays belong to the component and stay valid until its next call that replaces them;
// the library only reads them, never frees or changes them. A BSTR slot that received an array
// holds no BSTR afterwards: the library must not SysFreeString it (TakeStringArrayFromBstrSlot
// reads it and empties the slot).
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/automation/oleauto.h"
#include "platform/win32/cstring.h"

static_assert(sizeof(void*) == 8, "pointers travel in 8-byte slots");
static_assert(sizeof(double) == sizeof(void*), "an R8 slot holds one pointer");
static_assert(sizeof(BSTR) == sizeof(void*), "a BSTR slot holds one pointer");

// ---- CString array in a BSTR slot ----
// Component side.
inline void PutStringArrayInBstrSlot(BSTR* slot, const CString* array) {
    std::memcpy(slot, &array, sizeof array);
}
// Library side.
inline const CString* GetStringArrayFromBstrSlot(BSTR slot) {
    const CString* array;
    std::memcpy(&array, &slot, sizeof array);
    return array;
}
inline const CString* TakeStringArrayFromBstrSlot(BSTR* slot) {
    const CString* array = GetStringArrayFromBstrSlot(*slot);
    *slot = nullptr;
    return array;
}

// ---- an array of CString pointers passed as the BSTR reference itself ----
// The library's names array (one pointer to a CString per element) travels as the address a
// VT_BSTR|VT_BYREF argument holds; the component reads count elements of it.
// Library side.
inline BSTR* CStringPointersAsBstrRef(CString* const* array) {
    BSTR* ref;
    std::memcpy(&ref, &array, sizeof ref);
    return ref;
}
// Component side.
inline CString* const* CStringPointersFromBstrRef(BSTR* ref) {
    CString* const* array;
    std::memcpy(&array, &ref, sizeof array);
    return array;
}

// ---- double array in an R8 slot ----
// Component side.
inline void PutDoubleArrayInR8Slot(double* slot, const double* array) {
    std::memcpy(slot, &array, sizeof array);
}
// Library side.
inline const double* GetDoubleArrayFromR8Slot(double slot) {
    const double* array;
    std::memcpy(&array, &slot, sizeof array);
    return array;
}

// ---- an 8-byte slot passed as I4 by reference ----
// The library owns the slot and passes AsI4Ref(); the component writes all 8 bytes of it, so
// the slot must be a PointerSlot, never a lone int32_t.
struct PointerSlot {
    union {
        uint64_t bits = 0;
        int32_t i4[2];
    };
    int32_t* AsI4Ref() { return &i4[0]; }
    void Put(const void* address) { std::memcpy(&bits, &address, sizeof address); }
    const void* Get() const {
        const void* address;
        std::memcpy(&address, &bits, sizeof address);
        return address;
    }
    const int32_t* GetInt32Array() const { return static_cast<const int32_t*>(Get()); }
};
static_assert(sizeof(PointerSlot) == 8);

// Component side: `slot` is the I4 reference the library passed, the first half of its
// PointerSlot.
inline void PutPointerInI4Slot(int32_t* slot, const void* address) {
    std::memcpy(slot, &address, sizeof address);
}
