// VARIANT and SAFEARRAY ownership and bounds.
#include <gtest/gtest.h>

#include "platform/automation/oleauto.h"
#include "platform/automation/unknwn.h"

namespace {

// Checks who owns what once a text, an array or an object has been put into a SAFEARRAY or a
// VARIANT, and which calls are refused for a bad index, a bad type or a lock. The tests free or
// clear the source first and then read the copy, so shared storage would show. Counted only makes
// DispatchObject concrete, so that reference counts and ComObjectsAlive can reveal a missing or
// surplus Release. A last test covers reading and printing GUIDs.
class Counted : public DispatchObject {
  public:
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return DISP_E_MEMBERNOTFOUND;
    }
};

TEST(SafeArray, BstrVectorWithLowerBoundOneOwnsCopies) {
    // The arguments are the lower bound and the element count, so 1 and 2 give the valid indexes 1
    // and 2.
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 1, 2);
    ASSERT_NE(array, nullptr);
    LONG lb = 0, ub = 0;
    EXPECT_EQ(SafeArrayGetLBound(array, 1, &lb), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(array, 1, &ub), S_OK);
    EXPECT_EQ(lb, 1);
    EXPECT_EQ(ub, 2);
    VARTYPE vt = VT_EMPTY;
    EXPECT_EQ(SafeArrayGetVartype(array, &vt), S_OK);
    EXPECT_EQ(vt, VT_BSTR);
    EXPECT_EQ(SafeArrayGetDim(array), 1u);

    BSTR mine = BstrFromUtf8("Main");
    LONG index = 1;
    // A BSTR element is passed as the BSTR itself, while SafeArrayGetElement takes the address of
    // a variable to fill.
    EXPECT_EQ(SafeArrayPutElement(array, &index, mine), S_OK);
    SysFreeString(mine);  // the array stored its own copy
    index = 2;
    BSTR second = BstrFromUtf8("Sub-1");
    EXPECT_EQ(SafeArrayPutElement(array, &index, second), S_OK);
    EXPECT_EQ(SafeArrayPutElement(array, &index, second), S_OK);  // replacing frees the old copy
    SysFreeString(second);

    BSTR got = nullptr;
    index = 1;
    // The caller receives its own copy and has to free it; the array keeps the stored one.
    ASSERT_EQ(SafeArrayGetElement(array, &index, &got), S_OK);
    EXPECT_EQ(Utf8FromBstr(got), "Main");
    SysFreeString(got);

    // Element i+1 is entry i: index 0 and 3 are outside a lower bound of 1 and 2 elements.
    for (LONG bad : {0, 3, -1}) {
        BSTR none = nullptr;
        EXPECT_EQ(SafeArrayGetElement(array, &bad, &none), DISP_E_BADINDEX) << bad;
        EXPECT_EQ(SafeArrayPutElement(array, &bad, got), DISP_E_BADINDEX) << bad;
        EXPECT_EQ(none, nullptr);
    }
    // Dimensions are counted from 1 and a vector has just one, so asking for 2 is refused.
    EXPECT_EQ(SafeArrayGetLBound(array, 2, &lb), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);  // frees both BSTRs (ASan would see a leak)
}

TEST(SafeArray, RefusesWhatItCannotHold) {
    EXPECT_EQ(SafeArrayCreateVector(VT_EMPTY, 0, 1), nullptr);
    // The upper bound is lower bound + count - 1, here 2147483647 + 2 - 1 = 2147483648, one more
    // than a LONG holds.
    EXPECT_EQ(SafeArrayCreateVector(VT_I4, INT32_MAX, 2), nullptr);  // upper bound would not fit
    EXPECT_EQ(SafeArrayDestroy(nullptr), S_OK);
    SAFEARRAY* array = SafeArrayCreateVector(VT_R8, 0, 3);
    void* data = nullptr;
    // Access locks the array until the matching SafeArrayUnaccessData. A destroy in between is
    // refused and leaves the contents intact, which the later read of 42.5 confirms.
    ASSERT_EQ(SafeArrayAccessData(array, &data), S_OK);
    static_cast<double*>(data)[2] = 42.5;
    EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(SafeArrayUnaccessData(array), S_OK);
    double value = 0;
    LONG index = 2;
    EXPECT_EQ(SafeArrayGetElement(array, &index, &value), S_OK);
    EXPECT_EQ(value, 42.5);
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(Variant, ClearFreesWhatItOwnsAndNothingByReference) {
    // Taken as a baseline, so the checks below depend only on the object made here.
    LONG alive = ComObjectsAlive();
    auto* object = new Counted;  // one reference: ours
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DISPATCH;
    v.pdispVal = object;
    object->AddRef();  // the variant's
    VARIANT copy;
    VariantInit(&copy);
    // The count goes 1 from new, 2 from AddRef, 3 from this copy. The two clears bring it back to
    // 1, so the object is still alive until the final Release returns 0.
    ASSERT_EQ(VariantCopy(&copy, &v), S_OK);  // a third reference
    VariantClear(&v);
    VariantClear(&copy);
    EXPECT_EQ(v.vt, VT_EMPTY);
    EXPECT_EQ(ComObjectsAlive(), alive + 1);
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_EQ(ComObjectsAlive(), alive);

    BSTR target = BstrFromUtf8("kept");
    VARIANT byRef;
    VariantInit(&byRef);
    byRef.vt = VT_BSTR | VT_BYREF;
    // The variant holds the address of the caller's variable, so clearing it must leave both the
    // variable and its text alone.
    byRef.pbstrVal = &target;
    VariantClear(&byRef);
    EXPECT_EQ(Utf8FromBstr(target), "kept");  // still valid: the variant did not own it
    SysFreeString(target);
}

TEST(Variant, CopyIsDeepForTextsAndArrays) {
    VARIANT text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    text.bstrVal = BstrFromUtf8("S1");
    VARIANT array;
    VariantInit(&array);
    array.vt = VT_ARRAY | VT_BSTR;
    array.parray = SafeArrayCreateVector(VT_BSTR, 1, 1);
    LONG one = 1;
    // The array stores a copy of the text, so the text variant and the array can each be cleared
    // on their own.
    SafeArrayPutElement(array.parray, &one, text.bstrVal);

    VARIANT textCopy, arrayCopy;
    VariantInit(&textCopy);
    VariantInit(&arrayCopy);
    ASSERT_EQ(VariantCopy(&textCopy, &text), S_OK);
    ASSERT_EQ(VariantCopy(&arrayCopy, &array), S_OK);
    EXPECT_NE(textCopy.bstrVal, text.bstrVal);
    EXPECT_NE(arrayCopy.parray, array.parray);
    // Both sources are cleared before the copies are read, so a copy that merely shared the
    // pointer would not pass.
    VariantClear(&text);
    VariantClear(&array);
    BSTR got = nullptr;
    SafeArrayGetElement(arrayCopy.parray, &one, &got);
    EXPECT_EQ(Utf8FromBstr(got), "S1");
    EXPECT_EQ(Utf8FromBstr(textCopy.bstrVal), "S1");
    SysFreeString(got);
    VariantClear(&textCopy);
    VariantClear(&arrayCopy);
}

TEST(Guid, ParsesAndPrintsTheRegistryForm) {
    GUID g{};
    // The input has a lower-case "c000" and the printed form an upper-case one: parsing accepts
    // both, printing uses capitals.
    ASSERT_TRUE(GuidFromString("{00020400-0000-0000-c000-000000000046}", &g));
    EXPECT_TRUE(g == IID_IDispatch);
    EXPECT_EQ(GuidToString(g), "{00020400-0000-0000-C000-000000000046}");
    EXPECT_FALSE(IID_IUnknown == IID_IClassFactory);
    GUID untouched = IID_NULL;
    for (const char* bad :
         {"00020400-0000-0000-C000-000000000046", "{00020400-0000-0000-C000-00000000004}",
          "{00020400-0000-0000-C000-00000000004G}", "{00020400+0000-0000-C000-000000000046}",
          " {00020400-0000-0000-C000-000000000046}", ""}) {
        // In turn: no braces, one digit short, a non-hex digit, a plus for a hyphen, a leading
        // space and an empty text. A refused text must also leave the output GUID as it was, which
        // is checked once after the loop.
        EXPECT_FALSE(GuidFromString(bad, &untouched)) << bad;
    }
    EXPECT_TRUE(untouched == IID_NULL);
}

}  // namespace
