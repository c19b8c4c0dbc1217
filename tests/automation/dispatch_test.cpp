// Calls through COleDispatchDriver to a test automation object that checks, on its side, the
// argument types and COM's reverse order, and writes its results back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/automation/inproc.h"
#include "platform/automation/oledispatchdriver.h"
#include "platform/automation/unknwn.h"

namespace {

// The members of the test object: shapes of the component's kind of calls, numbered for this test.
enum ProbeMember : DISPID {
    kProbeFails = 3,        // fails with a description
    kProbeText = 4,         // -> BSTR
    kProbeNumber = 7,       // -> R8
    kProbeSlots = 59,       // in-process arrays through slots of another type -> I4
    kProbeConditions = 86,  // text, BSTR*, R8*, I4* -> BOOL
    kProbeChild = 129,      // -> IDispatch* of a new probe
    kProbeProperty = 133,   // a text property
    kProbeSelection = 165,  // BOOL, VARIANT* holding a SAFEARRAY of BSTR -> BOOL
    kProbeUnknown = 999,    // served by nobody
};

// The test object on the far side of the driver. Its data is public so that a test can compare
// what arrived with what it sent, and can check that an array it receives is the object's own.
class Probe : public DispatchObject {
  public:
    std::vector<std::string> log;  // what the object saw, one entry per call
    std::vector<std::string> flowsheets;
    std::string stored = "unset";
    // SlotArrays hands out the addresses of these three arrays, not copies, so a pointer taken
    // from a slot is good for as long as the probe lives.
    CString names[2] = {"FEED-1", "F\xC3\xBCllung"};
    double fractions[3] = {0.25, 0.5, 0.25};
    int32_t stages[2] = {3, 7};

    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* p, VARIANT* result, EXCEPINFO* info,
                   UINT* argErr) override {
        switch (id) {
            case kProbeConditions:
                return StreamConditions(p, result, argErr);
            case kProbeSelection:
                return ExtractFlowsheets(p, result);
            case kProbeFails:
                // Both strings pass to the caller, which has to free them. The driver joins them
                // into one description, "extrabridge: no stream named S9".
                info->bstrSource = BstrFromUtf8("extrabridge");
                info->bstrDescription = BstrFromUtf8("no stream named S9");
                return DISP_E_EXCEPTION;
            case kProbeText:
                result->vt = VT_BSTR;
                result->bstrVal = BstrFromUtf8("Benz\xC3\xA8ne");
                return S_OK;
            case kProbeChild:
                result->vt = VT_DISPATCH;
                // The new probe's first reference goes to the caller with the result, so there is
                // no AddRef here.
                result->pdispVal = new Probe;
                return S_OK;
            case kProbeProperty:
                return Property(flags, p, result);
            case kProbeNumber:
                result->vt = VT_R8;
                result->dblVal = 1.5;
                return S_OK;
            case kProbeSlots:
                return SlotArrays(p, result);
            default:
                return DISP_E_MEMBERNOTFOUND;
        }
    }

  private:
    // (text name, BSTR* class, double* mass flow, int32_t* count) -> BOOL
    HRESULT StreamConditions(DISPPARAMS* p, VARIANT* result, UINT* argErr) {
        // The count is checked before the array is touched, since the code below reads a[0] to
        // a[3] without looking again.
        if (p->cArgs != 4 || p->cNamedArgs != 0) return DISP_E_BADPARAMCOUNT;
        VARIANT* a = p->rgvarg;  // last argument first
        // Listed in the order of rgvarg, so the count comes first and the stream name last.
        const VARTYPE want[4] = {VT_I4 | VT_BYREF, VT_R8 | VT_BYREF, VT_BSTR | VT_BYREF, VT_BSTR};
        for (UINT i = 0; i < 4; ++i)
            if (a[i].vt != want[i]) {
                *argErr = i;
                // The index counts from the last argument. With 4 arguments, index 2 is the
                // caller's argument 4 - 2 = 2, which the driver reports as "argument 2 of 4".
                return DISP_E_TYPEMISMATCH;
            }
        // Logged before the slots are overwritten, so the entry shows what the caller passed in.
        log.push_back(Utf8FromBstr(a[3].bstrVal) + " class-in=" + Utf8FromBstr(*a[2].pbstrVal) +
                      " count-in=" + std::to_string(*a[0].plVal));
        // Without this the caller's old string would leak, as the next line overwrites the one
        // pointer to it.
        SysFreeString(*a[2].pbstrVal);  // the component replaces the content of the slot
        *a[2].pbstrVal = BstrFromUtf8("MATERIALSTREAM");
        *a[1].pdblVal = 4.0;
        *a[0].plVal = 2;
        result->vt = VT_BOOL;
        result->boolVal = VARIANT_TRUE;
        return S_OK;
    }

    // (BOOL, VARIANT* holding a SAFEARRAY of BSTR) -> BOOL
    HRESULT ExtractFlowsheets(DISPPARAMS* p, VARIANT* result) {
        if (p->cArgs != 2) return DISP_E_BADPARAMCOUNT;
        VARIANT* a = p->rgvarg;
        // In reverse order a[1] is the flag and a[0] the list. The list comes as a reference to a
        // VARIANT, so the array's own type is checked one level further down.
        if (a[1].vt != VT_BOOL || a[0].vt != (VT_VARIANT | VT_BYREF)) return DISP_E_TYPEMISMATCH;
        VARIANT* list = a[0].pvarVal;
        if (list->vt != (VT_ARRAY | VT_BSTR)) return DISP_E_TYPEMISMATCH;
        // These starting values describe an empty range, so the loop does not run if the bounds
        // cannot be read.
        LONG lb = 0, ub = -1;
        SafeArrayGetLBound(list->parray, 1, &lb);
        SafeArrayGetUBound(list->parray, 1, &ub);
        // VARIANT_TRUE is -1, so a C++ true sent by the driver is logged as "flag=-1".
        log.push_back("flag=" + std::to_string(a[1].boolVal) + " lb=" + std::to_string(lb));
        for (LONG i = lb; i <= ub; ++i) {
            BSTR name = nullptr;
            // SafeArrayGetElement gives a copy of the string, so it is freed in each round while
            // the array keeps its own.
            SafeArrayGetElement(list->parray, &i, &name);
            flowsheets.push_back(Utf8FromBstr(name));
            SysFreeString(name);
        }
        result->vt = VT_BOOL;
        result->boolVal = VARIANT_TRUE;
        return S_OK;
    }

    // Serves both directions of one property and tells them apart by flags. The test is for
    // equality, so a call that combines the get flag with another is refused.
    HRESULT Property(WORD flags, DISPPARAMS* p, VARIANT* result) {
        if (flags == DISPATCH_PROPERTYPUT) {
            // In a property put the new value comes as a named argument with the id
            // DISPID_PROPERTYPUT, so one argument and one name are expected.
            if (p->cArgs != 1 || p->cNamedArgs != 1 || p->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
                return DISP_E_PARAMNOTFOUND;
            if (p->rgvarg[0].vt != VT_BSTR) return DISP_E_TYPEMISMATCH;
            stored = Utf8FromBstr(p->rgvarg[0].bstrVal);
            return S_OK;
        }
        if (flags != DISPATCH_PROPERTYGET || p->cArgs != 0) return DISP_E_MEMBERNOTFOUND;
        result->vt = VT_BSTR;
        // A fresh string for the caller to free; stored stays with the probe.
        result->bstrVal = BstrFromUtf8(stored.c_str());
        return S_OK;
    }

    // (BSTR* names slot, int32_t* count, double* fractions slot, int32_t* 8-byte slot) -> I4 status
    HRESULT SlotArrays(DISPPARAMS* p, VARIANT* result) {
        if (p->cArgs != 4) return DISP_E_BADPARAMCOUNT;
        VARIANT* a = p->rgvarg;
        // a[3] is the caller's first argument. The slot receives the address of the array where
        // its type promises a BSTR, so the caller must take it out with the matching function and
        // not treat it as text.
        PutStringArrayInBstrSlot(a[3].pbstrVal, names);
        *a[2].plVal = 3;
        // A double is 8 bytes wide, enough for the bits of a pointer.
        PutDoubleArrayInR8Slot(a[1].pdblVal, fractions);
        // Writes a whole pointer, 8 bytes, through an int32_t*. The caller has to pass the address
        // of an 8-byte PointerSlot; behind a plain int32_t the write would run into its neighbour.
        PutPointerInI4Slot(a[0].plVal, stages);
        result->vt = VT_I4;
        result->lVal = 1;
        return S_OK;
    }
};

class DispatchDriverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Taken before the probe is created, so the probe itself counts as one above it.
        alive = ComObjectsAlive();
        probe = new Probe;
        probe->AddRef();  // ours, beside the driver's
        // The driver takes over the reference from new without adding one. With the AddRef above
        // the count is now 2, and the test may use probe whatever the driver does.
        driver.AttachDispatch(probe);
    }
    // The driver lets go first, which leaves the test's reference as the last one. Release must
    // then return 0; a higher number means that a call kept a reference.
    void TearDown() override {
        driver.ReleaseDispatch();
        EXPECT_EQ(probe->Release(), 0u);
        EXPECT_EQ(ComObjectsAlive(), alive);
    }
    LONG alive = 0;
    Probe* probe = nullptr;
    COleDispatchDriver driver;
};

TEST_F(DispatchDriverTest, ByReferenceArgumentsArriveInReverseOrderAndComeBack) {
    // The slot belongs to the test throughout. The probe swaps the string in it on each call, and
    // the last one is freed at the end.
    BSTR classText = BstrFromUtf8("");
    double massFlow = 0;
    int32_t count = 5;
    for (const char* name : {"HIER.S1", "S2"}) {  // the same slots on every call
        bool ok = driver.InvokeMethod<bool>(kProbeConditions, name, &classText, &massFlow, &count);
        EXPECT_TRUE(ok);
    }
    ASSERT_EQ(probe->log.size(), 2u);
    EXPECT_EQ(probe->log[0], "HIER.S1 class-in= count-in=5");
    // The second call sees what the first wrote: the class went from empty to MATERIALSTREAM and
    // the count from 5 to 2.
    EXPECT_EQ(probe->log[1], "S2 class-in=MATERIALSTREAM count-in=2");
    EXPECT_EQ(Utf8FromBstr(classText), "MATERIALSTREAM");
    EXPECT_EQ(massFlow, 4.0);
    EXPECT_EQ(count, 2);
    SysFreeString(classText);
}

TEST_F(DispatchDriverTest, SafeArrayInAVariantByReference) {
    // Lower bound 1 and two elements, so the valid indices are 1 and 2. A receiver that assumed a
    // start at 0 would go wrong here.
    SAFEARRAY* list = SafeArrayCreateVector(VT_BSTR, 1, 2);
    const char* names[] = {"Main", "COL-1"};
    for (LONG i = 0; i < 2; ++i) {
        BSTR b = BstrFromUtf8(names[i]);
        LONG index = i + 1;
        // The array stores a copy of the string, so b is still ours and is freed next.
        SafeArrayPutElement(list, &index, b);
        SysFreeString(b);
    }
    VARIANT selection;
    VariantInit(&selection);
    selection.vt = VT_ARRAY | VT_BSTR;
    selection.parray = list;
    EXPECT_TRUE(driver.InvokeMethod<bool>(kProbeSelection, true, &selection));
    EXPECT_EQ(probe->log.at(0), "flag=-1 lb=1");
    EXPECT_EQ(probe->flowsheets, (std::vector<std::string>{"Main", "COL-1"}));
    // Destroys the array and the strings in it, because the VARIANT owns them through parray. list
    // must not be destroyed a second time.
    VariantClear(&selection);
}

TEST_F(DispatchDriverTest, ResultsConvertAndTransferOwnership) {
    EXPECT_EQ(driver.InvokeMethod<std::string>(kProbeText), "Benz\xC3\xA8ne");
    EXPECT_EQ(driver.InvokeMethod<double>(kProbeNumber), 1.5);
    IDispatch* data = driver.InvokeMethod<IDispatch*>(kProbeChild);
    ASSERT_NE(data, nullptr);
    // Two above the start: the fixture's probe and the child just returned.
    EXPECT_EQ(ComObjectsAlive(), alive + 2);
    COleDispatchDriver dataDriver;
    dataDriver.AttachDispatch(data);  // takes the reference the call handed over
    EXPECT_EQ(dataDriver.InvokeMethod<std::string>(kProbeText), "Benz\xC3\xA8ne");
    dataDriver.ReleaseDispatch();
    // The child is gone once the driver that took its reference lets go, which leaves the
    // fixture's probe.
    EXPECT_EQ(ComObjectsAlive(), alive + 1);

    driver.SetProperty(kProbeProperty, "12.1");
    EXPECT_EQ(probe->stored, "12.1");
    // Text goes in as a literal above and as std::string here; both reach the probe as a BSTR, and
    // the backslashes come back unchanged.
    driver.SetProperty(kProbeProperty, std::string("C:\\PROII\\System"));
    EXPECT_EQ(driver.GetProperty<std::string>(kProbeProperty), "C:\\PROII\\System");
}

TEST_F(DispatchDriverTest, FailuresThrowWithHResultAndDescription) {
    try {
        // FAIL on the next line runs when nothing is thrown, so a call that wrongly succeeds does
        // not pass unnoticed.
        driver.InvokeMethod(kProbeFails, "S9");
        FAIL() << "no exception";
    } catch (const COleDispatchException& e) {
        EXPECT_EQ(e.GetHResult(), DISP_E_EXCEPTION);
        EXPECT_EQ(e.GetDispid(), kProbeFails);
        EXPECT_EQ(e.GetDescription(), "extrabridge: no stream named S9");
    }
    try {
        driver.InvokeMethod<int32_t>(kProbeUnknown);
        FAIL() << "no exception";
    } catch (const COleDispatchException& e) {
        EXPECT_EQ(e.GetHResult(), DISP_E_MEMBERNOTFOUND);
        // The message carries the member's number, which tells a reader which call failed.
        EXPECT_NE(std::string(e.what()).find("999"), std::string::npos);
    }
    EXPECT_THROW(driver.InvokeMethod<int32_t>(kProbeNumber), COleDispatchException);  // an R8 is not an I4
    EXPECT_THROW(driver.InvokeMethod<IDispatch*>(kProbeText),
                 COleDispatchException);  // the BSTR is freed, not leaked
    // An int32_t* where the probe wants a BSTR*. The probe checks from the last argument
    // backwards, finds the count and the mass flow in order, and stops at index 2.
    int32_t wrong = 0;
    double massFlow = 0;
    try {
        driver.InvokeMethod<bool>(kProbeConditions, "S1", &wrong, &massFlow,
                                  &wrong);  // argument 2 should be a BSTR*
        FAIL() << "no exception";
    } catch (const COleDispatchException& e) {
        EXPECT_EQ(e.GetHResult(), DISP_E_TYPEMISMATCH);
        EXPECT_EQ(e.GetDescription(), "argument 2 of 4");
    }
    // A driver with no object attached throws as well; it does not call through a null pointer.
    COleDispatchDriver empty;
    EXPECT_THROW(empty.InvokeMethod(kProbeNumber), COleDispatchException);
}

TEST_F(DispatchDriverTest, InProcessArraysTravelThroughSlotsOfAnotherType) {
    BSTR namesSlot = nullptr;
    int32_t count = 0;
    double fractionsSlot = 0;
    // A full pointer has to fit, so this slot is a PointerSlot and not an int32_t like count.
    PointerSlot stagesSlot;
    EXPECT_EQ(
        driver.InvokeMethod<int32_t>(kProbeSlots, &namesSlot, &count, &fractionsSlot, stagesSlot.AsI4Ref()),
        1);

    // Taking the array also clears the slot. What it held was never a BSTR, and freeing it as one
    // would corrupt memory.
    const CString* names = TakeStringArrayFromBstrSlot(&namesSlot);
    EXPECT_EQ(namesSlot, nullptr);   // nothing left that a SysFreeString could hit
    ASSERT_EQ(names, probe->names);  // the component's own array, not a copy
    EXPECT_STREQ(names[1].GetString(), "F\xC3\xBCllung");

    const double* fractions = GetDoubleArrayFromR8Slot(fractionsSlot);
    ASSERT_EQ(fractions, probe->fractions);
    // count came back as 3 from the same call, so this reads the last element, index 2.
    EXPECT_EQ(fractions[count - 1], 0.25);

    const int32_t* stages = stagesSlot.GetInt32Array();
    ASSERT_EQ(stages, probe->stages);
    EXPECT_EQ(stages[1], 7);
}

// Tests the slot functions without a driver between them. The pointers are compared, not the
// values they point to, so a single lost bit shows.
TEST(InProc, SlotsRoundTripBitsExactly) {
    double values[2] = {1.0, 2.0};
    double r8 = 0;
    PutDoubleArrayInR8Slot(&r8, values);
    EXPECT_EQ(GetDoubleArrayFromR8Slot(r8), values);
    // A null pointer must survive the trip as null, replacing the address stored before it.
    PutDoubleArrayInR8Slot(&r8, nullptr);
    EXPECT_EQ(GetDoubleArrayFromR8Slot(r8), nullptr);

    PointerSlot slot;
    EXPECT_EQ(slot.Get(), nullptr);
    slot.Put(values);
    EXPECT_EQ(slot.Get(), values);
    PointerSlot viaI4;
    PutPointerInI4Slot(viaI4.AsI4Ref(), &values[1]);  // all 8 bytes, not just the I4
    EXPECT_EQ(viaI4.Get(), &values[1]);
}

}  // namespace
