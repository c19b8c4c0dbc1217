// The data object's queries, answered from tests/extractor/data/small.json through the
// library's own dispatch driver, and checked on the component's side for their argument types.
#include <cmath>

#include "extractortest.h"
#include "platform/automation/inproc.h"

namespace {

using extrabridge::kMissingValue;

// Checks what the data object answers for one extracted case, both as values and as refusals. The
// set-up leaves `data` attached to the case from small.json, and the tests then query it through
// typed driver calls that throw COleDispatchException when a call fails. The argument test goes
// past the driver with RawInvoke, so that wrong types reach the component unchanged and the bare
// HRESULT can be compared. The last two tests use the process-wide call log and override table,
// which the base fixture clears before each test.
class DataObjectTest : public ComponentTest {
  protected:
    // The base set-up must come first, because it creates the root that Extract calls. A failed
    // ASSERT here also keeps the test body from running, so the tests may use `data` without a
    // null check.
    void SetUp() override {
        ComponentTest::SetUp();
        ASSERT_TRUE(Extract(Fixture("small.json")));
    }
};

// Valid stream indices are 1 to 4, so 0 and 5 are the nearest refused values on either side.
// Utility and unit names count from 0 instead, so an index loop cannot be carried over from one
// kind to the other.
TEST_F(DataObjectTest, StreamCountAndNamesCountFromOne) {
    EXPECT_EQ(data->InvokeMethod<int32_t>(extraction::kDispStreamCount), 4);
    EXPECT_EQ(data->InvokeMethod<std::string>(extraction::kDispStreamName, int32_t{1}), "S1");
    EXPECT_EQ(data->InvokeMethod<std::string>(extraction::kDispStreamName, int32_t{4}), "Q1");
    EXPECT_THROW(data->InvokeMethod<std::string>(extraction::kDispStreamName, int32_t{0}),
                 COleDispatchException);
    EXPECT_THROW(data->InvokeMethod<std::string>(extraction::kDispStreamName, int32_t{5}),
                 COleDispatchException);
}

TEST_F(DataObjectTest, StreamConditionsWriteEveryOutParameter) {
    // The BSTR slots are in/out: on entry each must hold null or a string the component may free.
    // This one starts with a real string to cover the replacement, the other two start null.
    BSTR cls = BstrFromUtf8("old text, freed by the component");
    BSTR unused1 = nullptr, unused2 = nullptr;
    // vf starts at -1 because S1's expected value is 0.0; from a zero start, the check could not
    // tell a written zero from an untouched slot.
    double flow = 0, enthalpy = 0, temperature = 0, pressure = 0, vf = -1, mw = 0;
    bool ok = data->InvokeMethod<bool>(extraction::kDispStreamConditions, "S1", &cls, &unused1, &unused2,
                                       &flow, &enthalpy, &temperature, &pressure, &vf, &mw);
    EXPECT_TRUE(ok);
    EXPECT_EQ(Utf8FromBstr(cls), "MATERIALSTREAM");
    EXPECT_EQ(Utf8FromBstr(unused1), "");
    EXPECT_EQ(flow, 12.5);
    EXPECT_EQ(enthalpy, -1.2e6);
    EXPECT_EQ(temperature, 298.15);
    EXPECT_EQ(pressure, 500000.0);
    EXPECT_EQ(vf, 0.0);
    EXPECT_EQ(mw, 84.2);

    // HIER.S5 gives no enthalpy, vapour fraction or molecular weight: they answer missing.
    ok = data->InvokeMethod<bool>(extraction::kDispStreamConditions, "HIER.S5", &cls, &unused1, &unused2,
                                  &flow, &enthalpy, &temperature, &pressure, &vf, &mw);
    EXPECT_TRUE(ok);
    // The same variables serve all three calls, so enthalpy still held -1.2e6 from S1 on entry.
    // Reading kMissingValue now shows that an absent value is written out and not just skipped.
    EXPECT_EQ(flow, 12.5);
    EXPECT_EQ(temperature, 353.15);
    EXPECT_EQ(enthalpy, kMissingValue);
    EXPECT_EQ(vf, kMissingValue);
    EXPECT_EQ(mw, kMissingValue);

    // A name the case does not hold: FALSE, empty class, every number missing.
    ok = data->InvokeMethod<bool>(extraction::kDispStreamConditions, "NOPE", &cls, &unused1, &unused2, &flow,
                                  &enthalpy, &temperature, &pressure, &vf, &mw);
    EXPECT_FALSE(ok);
    EXPECT_EQ(Utf8FromBstr(cls), "");
    EXPECT_EQ(flow, kMissingValue);
    EXPECT_EQ(temperature, kMissingValue);
    // The strings of the last answer belong to the caller. Those of the earlier calls are not
    // freed here, since each call replaced what the slots held.
    SysFreeString(cls);
    SysFreeString(unused1);
    SysFreeString(unused2);
}

TEST_F(DataObjectTest, SingleValuesAndConnectionsByName) {
    // Q1 exists but has no mass flow, and "unknown" does not exist; both answer kMissingValue, so
    // a caller cannot tell the two cases apart by the number alone.
    struct Case {
        DISPID dispid;
        const char* stream;
        double expected;
    } numbers[] = {
        {extraction::kDispMassFlow, "W1", 40.0},
        {extraction::kDispMassEnthalpy, "W1", -1.58e7},
        {extraction::kDispMolecularWeight, "W1", 18.015},
        {extraction::kDispMassFlow, "Q1", kMissingValue},
        {extraction::kDispMassEnthalpy, "HIER.S5", kMissingValue},
        {extraction::kDispMolecularWeight, "unknown", kMissingValue},
        // Names asked again after others, and names that only begin alike.
        {extraction::kDispMassFlow, "W1", 40.0},
        {extraction::kDispMassFlow, "W", kMissingValue},
        {extraction::kDispMassFlow, "", kMissingValue},
        {extraction::kDispMassFlow, "W1 ", kMissingValue},
        {extraction::kDispMassFlow, "W1", 40.0},
    };
    // The order of the rows matters: W1 is asked first, again after other names, and once more
    // after the near misses. A lookup that remembered its last answer, or compared only a prefix,
    // would fail on "W", "" or "W1 ".
    for (const Case& c : numbers)
        EXPECT_EQ(data->InvokeMethod<double>(c.dispid, c.stream), c.expected) << c.dispid << " " << c.stream;

    // Inlets and outlets are seen from the stream: HIER.S5 comes from E-101 and goes to
    // HIER.C-201. S1 is a feed and has no unit before it, which gives the same empty string as an
    // unknown stream.
    EXPECT_EQ(data->InvokeMethod<std::string>(extraction::kDispInlets, "HIER.S5"), "E-101");
    EXPECT_EQ(data->InvokeMethod<std::string>(extraction::kDispOutlets, "HIER.S5"), "HIER.C-201");
    EXPECT_EQ(data->InvokeMethod<std::string>(extraction::kDispInlets, "S1"), "");
    EXPECT_EQ(data->InvokeMethod<std::string>(extraction::kDispOutlets, "unknown"), "");
}

TEST_F(DataObjectTest, FeedAndProductNamesArriveAsCStringArrays) {
    // The BSTR slot carries the address of a CString array, not a string, so it must not go to
    // SysFreeString. The call's return value is the array's length and the only bound the caller
    // gets.
    BSTR slot = nullptr;
    ASSERT_EQ(data->InvokeMethod<int32_t>(extraction::kDispProductNames, &slot), 2);
    const CString* products = TakeStringArrayFromBstrSlot(&slot);
    // This has to stop the test on null, because the next lines index the array.
    ASSERT_NE(products, nullptr);
    EXPECT_STREQ(products[0].GetString(), "HIER.S5");
    EXPECT_STREQ(products[1].GetString(), "W1");

    ASSERT_EQ(data->InvokeMethod<int32_t>(extraction::kDispFeedNames, &slot), 1);
    const CString* feeds = TakeStringArrayFromBstrSlot(&slot);
    EXPECT_STREQ(feeds[0].GetString(), "S1");
    // The product array is still the data object's and still readable after another call.
    EXPECT_STREQ(products[1].GetString(), "W1");
}

TEST_F(DataObjectTest, CompositionArrayStaysValidWhileTheDataObjectLives) {
    int32_t count = 0;
    // A double serves as the carrier of an address here; its numeric value means nothing until
    // GetDoubleArrayFromR8Slot turns it back into a pointer.
    double slot = 0;
    // The return value is a status, 1 for a composition found, while the number of fractions comes
    // back in `count`. With S1 these are 1 and 3.
    ASSERT_EQ(data->InvokeMethod<int32_t>(extraction::kDispComposition, "S1", &count, &slot), 1);
    ASSERT_EQ(count, 3);
    const double* fractions = GetDoubleArrayFromR8Slot(slot);
    root.reset();  // the root's reference goes; the data object keeps the case alive
    EXPECT_EQ(fractions[0], 0.1);
    EXPECT_EQ(fractions[1], 0.6);
    EXPECT_EQ(fractions[2], 0.3);

    // No composition given: status 0, count 0, null address.
    count = 7;
    // count was set to 7, so the 0 checked next must have been written by this call. The slot
    // still carried S1's address and has to be replaced by null as well.
    EXPECT_EQ(data->InvokeMethod<int32_t>(extraction::kDispComposition, "W1", &count, &slot), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(GetDoubleArrayFromR8Slot(slot), nullptr);
    EXPECT_EQ(data->InvokeMethod<int32_t>(extraction::kDispComposition, "unknown", &count, &slot), 0);
}

TEST_F(DataObjectTest, UtilityTableAndNamesCountFromZero) {
    ASSERT_EQ(data->InvokeMethod<int32_t>(extraction::kDispUtilityCount), 2);
    EXPECT_EQ(data->InvokeMethod<std::string>(extraction::kDispUtilityName, int32_t{0}), "LP Steam");
    EXPECT_EQ(data->InvokeMethod<std::string>(extraction::kDispUtilityName, int32_t{1}), "CW");
    EXPECT_THROW(data->InvokeMethod<std::string>(extraction::kDispUtilityName, int32_t{2}),
                 COleDispatchException);

    // mode starts null because the component replaces what a BSTR slot holds.
    BSTR mode = nullptr;
    double htc, visc, cond, dens, tin, unused8, sin, tout, unused12, sout, cost, dh, dtmin;
    // The number in an unused name is that argument's position counted from one, with the utility
    // name as the first. These two start at 5 so that the expected 0 proves a write.
    int32_t unused10 = 5, unused14 = 5;
    // The lambda captures by reference, so each question overwrites the answers of the one before.
    // Checks after a second call therefore also prove that no value was left over from the first.
    auto ask = [&](const char* name) {
        return data->InvokeMethod<bool>(extraction::kDispUtilityData, name, &mode, &htc, &visc, &cond, &dens,
                                        &tin, &unused8, &sin, &unused10, &tout, &unused12, &sout, &unused14,
                                        &cost, &dh, &dtmin);
    };
    ASSERT_TRUE(ask("LP Steam"));
    EXPECT_EQ(Utf8FromBstr(mode), "HTC-SPECIFY");
    EXPECT_EQ(htc, 6000.0);
    EXPECT_EQ(visc, kMissingValue);
    EXPECT_EQ(tin, 433.15);
    EXPECT_EQ(sin, 1.0);
    EXPECT_EQ(tout, 432.15);
    EXPECT_EQ(sout, 0.0);
    EXPECT_EQ(cost, 0.0019);
    EXPECT_EQ(dh, 2.08e6);
    EXPECT_EQ(dtmin, 10.0);
    EXPECT_EQ(unused8, kMissingValue);
    EXPECT_EQ(unused10, 0);
    EXPECT_EQ(unused14, 0);

    ASSERT_TRUE(ask("CW"));
    // The mode tells which group of values is filled: HTC-SPECIFY came with a coefficient and no
    // viscosity, PRO-SPECIFY comes with viscosity, conductivity and density but no coefficient.
    EXPECT_EQ(Utf8FromBstr(mode), "PRO-SPECIFY");
    EXPECT_EQ(visc, 8.9e-4);
    EXPECT_EQ(cond, 0.6);
    EXPECT_EQ(dens, 997.0);
    // htc held 6000.0 from LP Steam before this call, so a missing value must overwrite it.
    EXPECT_EQ(htc, kMissingValue);
    EXPECT_EQ(dtmin, kMissingValue);

    EXPECT_FALSE(ask("unknown"));
    EXPECT_EQ(Utf8FromBstr(mode), "");
    EXPECT_EQ(tin, kMissingValue);
    SysFreeString(mode);
}

// The two units have indices 0 and 1. The refused index is -1, which covers the lower end of a
// signed argument; the utility test covers the upper end.
TEST_F(DataObjectTest, UnitCountAndNamesCountFromZero) {
    ASSERT_EQ(data->InvokeMethod<int32_t>(extraction::kDispUnitOpCount), 2);
    EXPECT_EQ(data->InvokeMethod<std::string>(extraction::kDispUnitOpName, int32_t{0}), "E-101");
    EXPECT_EQ(data->InvokeMethod<std::string>(extraction::kDispUnitOpName, int32_t{1}), "HIER.C-201");
    EXPECT_THROW(data->InvokeMethod<std::string>(extraction::kDispUnitOpName, int32_t{-1}),
                 COleDispatchException);
}

TEST_F(DataObjectTest, WrongArgumentsAreRefusedOnTheComponentSide) {
    // A borrowed pointer: `data` keeps the reference, so nothing is released here.
    IDispatch* d = data->m_lpDispatch;
    VARIANT result;
    VariantInit(&result);
    double number = 0;
    VARIANT r8ref;
    VariantInit(&r8ref);
    r8ref.vt = VT_R8 | VT_BYREF;
    r8ref.pdblVal = &number;
    // A copy of r8ref with only the pointer changed: the type tag is still right, which makes the
    // null address the sole reason for the refusal.
    VARIANT nullRef = r8ref;
    nullRef.pdblVal = nullptr;
    BSTR name = BstrFromUtf8("S1");
    VARIANT text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    // The VARIANT only borrows the string, and the copies of it in the table below share the same
    // pointer. VariantClear on them would free it more than once; the single SysFreeString at the
    // end is the one release.
    text.bstrVal = name;
    int32_t count = 0;
    VARIANT i4ref;
    VariantInit(&i4ref);
    i4ref.vt = VT_I4 | VT_BYREF;
    i4ref.plVal = &count;

    // Arguments are listed in the caller's order; RawInvoke reverses them for DISPPARAMS. A wrong
    // number of arguments is expected to give a different code from a wrong type, and a wrong call
    // kind a third.
    struct Case {
        const char* what;
        DISPID dispid;
        WORD flags;
        std::vector<VARIANT> args;
        HRESULT expected;
    } cases[] = {
        {"R8 index for kDispStreamName",
         extraction::kDispStreamName,
         DISPATCH_METHOD,
         {R8(1.0)},
         DISP_E_TYPEMISMATCH},
        {"I4 name for kDispMassFlow",
         extraction::kDispMassFlow,
         DISPATCH_METHOD,
         {I4(1)},
         DISP_E_TYPEMISMATCH},
        {"no argument for kDispMassFlow",
         extraction::kDispMassFlow,
         DISPATCH_METHOD,
         {},
         DISP_E_BADPARAMCOUNT},
        {"extra argument for kDispStreamCount",
         extraction::kDispStreamCount,
         DISPATCH_METHOD,
         {I4(1)},
         DISP_E_BADPARAMCOUNT},
        {"count by value for kDispComposition",
         extraction::kDispComposition,
         DISPATCH_METHOD,
         {text, I4(0), r8ref},
         DISP_E_TYPEMISMATCH},
        {"I4* in the R8* slot of kDispComposition",
         extraction::kDispComposition,
         DISPATCH_METHOD,
         {text, i4ref, i4ref},
         DISP_E_TYPEMISMATCH},
        {"null R8* for kDispComposition",
         extraction::kDispComposition,
         DISPATCH_METHOD,
         {text, i4ref, nullRef},
         DISP_E_TYPEMISMATCH},
        {"property get of a method",
         extraction::kDispStreamCount,
         DISPATCH_PROPERTYGET,
         {},
         DISP_E_MEMBERNOTFOUND},
        {"unknown DISPID", kUnservedDispid, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND},
    };
    for (Case& c : cases) {
        EXPECT_EQ(RawInvoke(d, c.dispid, c.flags, c.args, &result), c.expected) << c.what;
        // result is shared by all the cases and not reset between them, so a refused call must
        // leave it as VariantInit made it.
        EXPECT_EQ(result.vt, VT_EMPTY) << c.what;
    }
    EXPECT_EQ(count, 0);  // nothing was written through a refused call
    SysFreeString(name);
}

TEST_F(DataObjectTest, EveryCallIsLoggedInTheCallersOrder) {
    // The set-up has already logged its own calls on the root; without this the size check below
    // would count them too.
    extrabridge::ClearCallLog();
    int32_t count = 0;
    double slot = 0;
    data->InvokeMethod<int32_t>(extraction::kDispComposition, "S1", &count, &slot);
    data->InvokeMethod<std::string>(extraction::kDispStreamName, int32_t{2});
    const auto& log = extrabridge::CallLog();
    ASSERT_EQ(log.size(), 2u);
    const auto& call = log[0];
    EXPECT_EQ(call.target, extrabridge::Target::Data);
    EXPECT_EQ(call.dispid, extraction::kDispComposition);
    EXPECT_EQ(call.flags, DISPATCH_METHOD);
    ASSERT_EQ(call.args.size(), 3u);
    EXPECT_EQ(call.args[0].vt, VT_BSTR);
    // The name is at index 0 although DISPPARAMS holds the arguments last to first, so the log has
    // turned them round.
    EXPECT_EQ(call.args[0].text, "S1");
    EXPECT_EQ(call.args[1].vt, VT_I4 | VT_BYREF);
    EXPECT_EQ(call.args[1].number, 0.0);  // what the slot held on entry
    EXPECT_EQ(call.args[2].vt, VT_R8 | VT_BYREF);
    EXPECT_EQ(call.hr, S_OK);
    // The log keeps numbers as double whatever their type, so the I4 index 2 is compared as 2.0.
    EXPECT_EQ(log[1].args[0].number, 2.0);
    EXPECT_EQ(extrabridge::CallCount(extraction::kDispStreamName), 1u);
    EXPECT_EQ(extrabridge::CallCount(extraction::kDispSectionCount), 0u);
    // The text gives target, DISPID, call kind, arguments with their types, and the HRESULT in
    // hexadecimal; the 4 is kDispStreamName and the 2 its index argument.
    EXPECT_EQ(extrabridge::Describe(log[1]), "data 4 method (I4 2) -> 0x0");
    extrabridge::ClearCallLog();
    EXPECT_TRUE(extrabridge::CallLog().empty());
}

TEST_F(DataObjectTest, OverridesAnswerInPlaceOfTheCaseAndCanBeReset) {
    extrabridge::SetOverride(extraction::kDispStreamCount, extrabridge::AnswerI4(0));
    // An override also works for a DISPID the component does not serve, so the lookup of overrides
    // has to come before the refusal of unknown members.
    extrabridge::SetOverride(kUnservedDispid, extrabridge::AnswerI4(0));
    // An override gets the raw DISPPARAMS. DispCall reads them by the caller's index, so Text(0)
    // is the stream name; ReturnR8 fills the result, and the lambda's own return value becomes the
    // HRESULT of the call.
    extrabridge::SetOverride(extraction::kDispMassFlow, [](DISPPARAMS* p, VARIANT* r) {
        extrabridge::DispCall call(p, r);
        call.ReturnR8(call.Text(0) == "S1" ? -3.0 : 1.0);
        return S_OK;
    });
    extrabridge::SetOverride(extraction::kDispMassEnthalpy, extrabridge::AnswerHResult(E_FAIL));
    EXPECT_EQ(data->InvokeMethod<int32_t>(extraction::kDispStreamCount), 0);
    EXPECT_EQ(data->InvokeMethod<int32_t>(kUnservedDispid), 0);
    EXPECT_EQ(data->InvokeMethod<double>(extraction::kDispMassFlow, "S1"), -3.0);
    EXPECT_EQ(data->InvokeMethod<double>(extraction::kDispMassFlow, "W1"), 1.0);
    EXPECT_THROW(data->InvokeMethod<double>(extraction::kDispMassEnthalpy, "W1"), COleDispatchException);
    // The log shows the HRESULT the override gave, so an overridden call is recorded like a served
    // one.
    EXPECT_EQ(extrabridge::CallsOf(extraction::kDispMassEnthalpy).back().hr, E_FAIL);
    // An override of the root's kDispStreamCount (none) does not touch the data object's.
    extrabridge::ClearOverride(extraction::kDispStreamCount);
    // Only the one override was cleared, and the count is 4 from the case again. The others stay
    // until ClearOverrides, after which S1's flow is 12.5 once more and the unserved DISPID is
    // refused.
    EXPECT_EQ(data->InvokeMethod<int32_t>(extraction::kDispStreamCount), 4);
    extrabridge::ClearOverrides();
    EXPECT_EQ(data->InvokeMethod<double>(extraction::kDispMassFlow, "S1"), 12.5);
    EXPECT_THROW(data->InvokeMethod<int32_t>(kUnservedDispid), COleDispatchException);
}

}  // namespace
