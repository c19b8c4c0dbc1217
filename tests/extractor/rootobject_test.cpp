// The root object: extraction from a file, by flowsheet, from a running simulator and in
// PRO/II mode; the data object before and after a failure; close; argument checks.
#include "extractortest.h"

namespace {

using extrabridge::Target;

// Drives the root object through its ways of extracting and checks what the data object then
// serves. The usual order is the set-up call with the file path, an extraction or an attach
// followed by one, and then a request for the data object. Failures come back as FALSE with a
// message in `messages`, while wrong arguments come back as a failed HRESULT that the driver
// throws. Calls on the root are looked up in the log with Target::Root, apart from those on the
// data object.
class RootObjectTest : public ComponentTest {
  protected:
    // A VARIANT holding a SAFEARRAY of BSTR, as the library passes it to kDispExtractFlowsheets.
    struct FlowsheetArray {
        // Element indices start at lowerBound, so {"HIER", "SUB2"} lands at 1 and 2 by default.
        // The parameter exists for the test that passes 0.
        FlowsheetArray(std::initializer_list<const char*> names, LONG lowerBound = 1) {
            VariantInit(&holder);
            holder.vt = VT_ARRAY | VT_BSTR;
            holder.parray = SafeArrayCreateVector(VT_BSTR, lowerBound, static_cast<ULONG>(names.size()));
            LONG i = lowerBound;
            for (const char* n : names) {
                BSTR b = BstrFromUtf8(n);
                SafeArrayPutElement(holder.parray, &i, b);
                // SafeArrayPutElement stores its own copy of the string, so this one has to be
                // freed here.
                SysFreeString(b);
                ++i;
            }
        }
        // Clears the array together with its strings. The holder owns them, so a FlowsheetArray
        // must not be copied, or both copies would free the same array.
        ~FlowsheetArray() { VariantClear(&holder); }
        VARIANT holder;
    };

    // Like Extract, but with the flowsheet call. It fetches the data object even when the
    // extraction failed, so a test can look at what is served afterwards.
    bool ExtractFlowsheets(const std::string& path, std::initializer_list<const char*> names) {
        root->InvokeMethod(extraction::kDispSetUp, "", path);
        FlowsheetArray list(names);
        bool ok = root->InvokeMethod<bool>(extraction::kDispExtractFlowsheets, true, &list.holder);
        data =
            std::make_unique<COleDispatchDriver>(root->InvokeMethod<IDispatch*>(extraction::kDispDataObject));
        return ok;
    }
};

// The root hands out a data object before any extraction, not a null pointer: counts are 0 and a
// flow is missing, the same answers an unknown name gets.
TEST_F(RootObjectTest, DataObjectBeforeAnyExtractionServesAnEmptyCase) {
    COleDispatchDriver empty(root->InvokeMethod<IDispatch*>(extraction::kDispDataObject));
    EXPECT_EQ(empty.InvokeMethod<int32_t>(extraction::kDispStreamCount), 0);
    EXPECT_EQ(empty.InvokeMethod<int32_t>(extraction::kDispUnitOpCount), 0);
    BSTR slot = nullptr;
    EXPECT_EQ(empty.InvokeMethod<int32_t>(extraction::kDispFeedNames, &slot), 0);
    EXPECT_EQ(empty.InvokeMethod<double>(extraction::kDispMassFlow, "S1"), extrabridge::kMissingValue);
}

TEST_F(RootObjectTest, ExtractRecordsSetUpArgumentsAndServesTheCase) {
    ASSERT_TRUE(Extract(Fixture("small.json")));
    EXPECT_EQ(data->InvokeMethod<int32_t>(extraction::kDispStreamCount), 4);
    auto setUp = extrabridge::CallsOf(extraction::kDispSetUp, Target::Root);
    ASSERT_EQ(setUp.size(), 1u);
    EXPECT_EQ(setUp[0].args[0].text, "C:\\sim\\xeq");
    EXPECT_EQ(setUp[0].args[1].text, Fixture("small.json"));
    EXPECT_TRUE(messages.empty());
}

TEST_F(RootObjectTest, FlowsheetSelectionWithOneElementAtIndexOne) {
    ASSERT_TRUE(ExtractFlowsheets(Fixture("small.json"), {"HIER"}));
    EXPECT_EQ(data->InvokeMethod<int32_t>(extraction::kDispStreamCount),
              4);  // the whole case; the caller filters
    auto calls = extrabridge::CallsOf(extraction::kDispExtractFlowsheets, Target::Root);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args[0].vt, VT_BOOL);
    // The log turns the BOOL into 1.0, although VARIANT_TRUE itself is -1.
    EXPECT_EQ(calls[0].args[0].number, 1.0);
    // The array travels inside a VARIANT passed by reference, so the log has two types: the outer
    // one here and that of the contents in innerVt.
    EXPECT_EQ(calls[0].args[1].vt, VT_VARIANT | VT_BYREF);
    EXPECT_EQ(calls[0].args[1].innerVt, VT_ARRAY | VT_BSTR);
    EXPECT_EQ(calls[0].args[1].lowerBound, 1);
    EXPECT_EQ(calls[0].args[1].items, std::vector<std::string>{"HIER"});
    EXPECT_EQ(extrabridge::CallCount(extraction::kDispExtractAll, Target::Root), 0u);
}

TEST_F(RootObjectTest, UnknownFlowsheetFailsAndReports) {
    // One unknown name is enough to fail the call, even though HIER exists. The message puts the
    // missing name in quotes and mentions HIER as well.
    EXPECT_FALSE(ExtractFlowsheets(Fixture("small.json"), {"HIER", "SUB2"}));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].key, "UnknownFlowsheet");
    EXPECT_NE(messages[0].argument.find("\"SUB2\""), std::string::npos) << messages[0].argument;
    EXPECT_NE(messages[0].argument.find("HIER"), std::string::npos) << messages[0].argument;
    EXPECT_EQ(data->InvokeMethod<int32_t>(extraction::kDispStreamCount),
              0);  // a failed extraction serves nothing
}

TEST_F(RootObjectTest, FlowsheetArgumentIsChecked) {
    root->InvokeMethod(extraction::kDispSetUp, "", Fixture("small.json"));
    // The same valid name as elsewhere, so only the lower bound of 0 can be the reason for the
    // refusal.
    FlowsheetArray zeroBased({"HIER"}, 0);
    EXPECT_THROW(root->InvokeMethod<bool>(extraction::kDispExtractFlowsheets, true, &zeroBased.holder),
                 COleDispatchException);
    VARIANT notArray;
    VariantInit(&notArray);
    notArray.vt = VT_BSTR;
    notArray.bstrVal = BstrFromUtf8("HIER");
    // A try block in place of EXPECT_THROW, because the HRESULT inside the exception is checked
    // too; ADD_FAILURE covers the case where nothing is thrown.
    try {
        root->InvokeMethod<bool>(extraction::kDispExtractFlowsheets, true, &notArray);
        ADD_FAILURE() << "a BSTR in place of the array was accepted";
    } catch (const COleDispatchException& e) {
        EXPECT_EQ(e.GetHResult(), DISP_E_TYPEMISMATCH);
    }
    // Frees the BSTR, which the VARIANT owns.
    VariantClear(&notArray);
    try {
        // int32_t{1} is sent as VT_I4. The flag must be a true VT_BOOL; a number is not converted.
        root->InvokeMethod<bool>(extraction::kDispExtractFlowsheets, int32_t{1}, &zeroBased.holder);
        ADD_FAILURE() << "an I4 in place of the BOOL was accepted";
    } catch (const COleDispatchException& e) {
        EXPECT_EQ(e.GetHResult(), DISP_E_TYPEMISMATCH);
    }
}

TEST_F(RootObjectTest, AttachToRunningSimulatorThroughIDispatch) {
    COleDispatchDriver simulator(extrabridge::CreateSimulator());
    EXPECT_EQ(simulator.GetProperty<std::string>(extraction::kDispSimulatorFileName), "");
    ASSERT_TRUE(simulator.InvokeMethod<bool>(extraction::kDispSimulatorOpen, Fixture("small.json")));
    EXPECT_NE(simulator.GetProperty<std::string>(extraction::kDispSimulatorFileName).find("small.json"),
              std::string::npos);

    root->InvokeMethod(extraction::kDispSetUp, "C:\\sim\\xeq", "");
    // The two property reads above were logged for the simulator as well. Without this the count
    // below would be 3 instead of 1.
    extrabridge::ClearCallLog();
    EXPECT_TRUE(root->InvokeMethod<bool>(extraction::kDispAttach, simulator.m_lpDispatch));
    EXPECT_TRUE(root->InvokeMethod<bool>(extraction::kDispExtractAll));
    COleDispatchDriver attached(root->InvokeMethod<IDispatch*>(extraction::kDispDataObject));
    EXPECT_EQ(attached.InvokeMethod<int32_t>(extraction::kDispUtilityCount), 2);
    // The root asked the simulator once, through its property.
    auto asked = extrabridge::CallsOf(extraction::kDispSimulatorFileName, Target::Simulator);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].flags, DISPATCH_PROPERTYGET);
}

TEST_F(RootObjectTest, AttachToSimulatorWithoutCaseFails) {
    COleDispatchDriver simulator(extrabridge::CreateSimulator());
    EXPECT_FALSE(simulator.InvokeMethod<bool>(extraction::kDispSimulatorOpen, "/no/such/case.json"));
    // The failed open has already reported one message, so the later check for 2 means that attach
    // and extraction together add just one more.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].argument.find("/no/such/case.json: cannot be opened"), std::string::npos);
    root->InvokeMethod(extraction::kDispSetUp, "", "");
    EXPECT_FALSE(root->InvokeMethod<bool>(extraction::kDispAttach, simulator.m_lpDispatch));
    EXPECT_FALSE(root->InvokeMethod<bool>(extraction::kDispExtractAll));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].key, "CaseFileError");
    EXPECT_NE(messages[1].argument.find("holds no case file"), std::string::npos);
}

TEST_F(RootObjectTest, SimulatorNamesResolveForLateBoundCallers) {
    COleDispatchDriver simulator(extrabridge::CreateSimulator());
    // Spelled in other letter case than usual to show that names match regardless of case. They
    // are held in strings because GetIDsOfNames takes pointers to writable characters.
    std::u16string open = u"open", file = u"FILENAME", other = u"Close";
    char16_t* names[] = {open.data()};
    DISPID id = 0;
    EXPECT_EQ(simulator.m_lpDispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    EXPECT_EQ(id, extraction::kDispSimulatorOpen);
    names[0] = file.data();
    EXPECT_EQ(simulator.m_lpDispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    EXPECT_EQ(id, extraction::kDispSimulatorFileName);
    names[0] = other.data();
    EXPECT_EQ(simulator.m_lpDispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id), DISP_E_UNKNOWNNAME);
}

TEST_F(RootObjectTest, ProIIModeTakesSettingsAsPropertyPuts) {
    root->InvokeMethod(extraction::kDispSetUp, "", Fixture("small.json"));
    // Both settings are given after the set-up call and before the extraction that uses this mode.
    root->SetProperty(extraction::kDispProIIVersion, std::string("10.2"));
    root->SetProperty(extraction::kDispProIIFolder, std::string("/opt/proii/system"));
    EXPECT_TRUE(root->InvokeMethod<bool>(extraction::kDispExtractProII));
    auto put = extrabridge::CallsOf(extraction::kDispProIIFolder, Target::Root);
    ASSERT_EQ(put.size(), 1u);
    // The log keeps the kind of call, and the value being put is its argument 0.
    EXPECT_EQ(put[0].flags, DISPATCH_PROPERTYPUT);
    EXPECT_EQ(put[0].args[0].text, "/opt/proii/system");
    // A put is not a method.
    EXPECT_THROW(root->InvokeMethod(extraction::kDispProIIVersion, "10.2"), COleDispatchException);
}

TEST_F(RootObjectTest, CloseForgetsTheCaseButNotTheDataObjectAlreadyHandedOut) {
    ASSERT_TRUE(Extract(Fixture("small.json")));
    root->InvokeMethod(extraction::kDispCloseExtraction);
    // The data object holds the case itself, so closing the root leaves its 4 streams in place;
    // only an object requested after the close is empty.
    EXPECT_EQ(data->InvokeMethod<int32_t>(extraction::kDispStreamCount), 4);
    COleDispatchDriver after(root->InvokeMethod<IDispatch*>(extraction::kDispDataObject));
    EXPECT_EQ(after.InvokeMethod<int32_t>(extraction::kDispStreamCount), 0);
    EXPECT_FALSE(root->InvokeMethod<bool>(extraction::kDispExtractAll));  // no file any more
}

TEST_F(RootObjectTest, RootArgumentChecks) {
    VARIANT result;
    VariantInit(&result);
    IDispatch* r = root->m_lpDispatch;
    using namespace extraction;
    // Two arguments is the right count, so the types decide here; with none, the count is what
    // gets refused.
    EXPECT_EQ(RawInvoke(r, kDispSetUp, DISPATCH_METHOD, {I4(1), I4(2)}, &result), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(RawInvoke(r, kDispSetUp, DISPATCH_METHOD, {}, &result), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(RawInvoke(r, kDispExtractAll, DISPATCH_METHOD, {I4(1)}, &result), DISP_E_BADPARAMCOUNT);
    // An I4 of 0 is not taken as a null object pointer.
    EXPECT_EQ(RawInvoke(r, kDispAttach, DISPATCH_METHOD, {I4(0)}, &result), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(RawInvoke(r, kUnservedDispid, DISPATCH_METHOD, {}, &result), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(result.vt, VT_EMPTY);
}

TEST_F(RootObjectTest, RootOverrideMakesExtractionFail) {
    // The target has to be given, since an override without one applies to the data object.
    extrabridge::SetOverride(extraction::kDispExtractAll, extrabridge::AnswerBool(false), Target::Root);
    EXPECT_FALSE(Extract(Fixture("small.json")));
    extrabridge::ClearOverrides();
    // The same root extracts normally once the override is gone, and the new data object replaces
    // the one the failed attempt left in `data`.
    EXPECT_TRUE(Extract(Fixture("small.json")));
}

}  // namespace
