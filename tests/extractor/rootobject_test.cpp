// The root object: extraction from a file, by flowsheet, from a running simulator and in
// PRO/II mode; the data object before and after a failure; close; argument checks.
#include "extractortest.h"

namespace {

using extrabridge::Target;

class RootObjectTest : public ComponentTest {
  protected:
    // A VARIANT holding a SAFEARRAY of BSTR, as the library passes it to DISPID 165.
    struct FlowsheetArray {
        FlowsheetArray(std::initializer_list<const char*> names, LONG lowerBound = 1) {
            VariantInit(&holder);
            holder.vt = VT_ARRAY | VT_BSTR;
            holder.parray = SafeArrayCreateVector(VT_BSTR, lowerBound, static_cast<ULONG>(names.size()));
            LONG i = lowerBound;
            for (const char* n : names) {
                BSTR b = BstrFromUtf8(n);
                SafeArrayPutElement(holder.parray, &i, b);
                SysFreeString(b);
                ++i;
            }
        }
        ~FlowsheetArray() { VariantClear(&holder); }
        VARIANT holder;
    };

    bool ExtractFlowsheets(const std::string& path, std::initializer_list<const char*> names) {
        root->InvokeMethod(127, "", path);
        FlowsheetArray list(names);
        bool ok = root->InvokeMethod<bool>(165, true, &list.holder);
        data = std::make_unique<COleDispatchDriver>(root->InvokeMethod<IDispatch*>(129));
        return ok;
    }
};

TEST_F(RootObjectTest, DataObjectBeforeAnyExtractionServesAnEmptyCase) {
    COleDispatchDriver empty(root->InvokeMethod<IDispatch*>(129));
    EXPECT_EQ(empty.InvokeMethod<int32_t>(1), 0);
    EXPECT_EQ(empty.InvokeMethod<int32_t>(14), 0);
    BSTR slot = nullptr;
    EXPECT_EQ(empty.InvokeMethod<int32_t>(2, &slot), 0);
    EXPECT_EQ(empty.InvokeMethod<double>(6, "S1"), extrabridge::kMissingValue);
}

TEST_F(RootObjectTest, ExtractRecordsSetUpArgumentsAndServesTheCase) {
    ASSERT_TRUE(Extract(Fixture("small.json")));
    EXPECT_EQ(data->InvokeMethod<int32_t>(1), 4);
    auto setUp = extrabridge::CallsOf(127, Target::Root);
    ASSERT_EQ(setUp.size(), 1u);
    EXPECT_EQ(setUp[0].args[0].text, "C:\\sim\\xeq");
    EXPECT_EQ(setUp[0].args[1].text, Fixture("small.json"));
    EXPECT_TRUE(messages.empty());
}

TEST_F(RootObjectTest, FlowsheetSelectionWithOneElementAtIndexOne) {
    ASSERT_TRUE(ExtractFlowsheets(Fixture("small.json"), {"HIER"}));
    EXPECT_EQ(data->InvokeMethod<int32_t>(1), 4);  // the whole case; the caller filters
    auto calls = extrabridge::CallsOf(165, Target::Root);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args[0].vt, VT_BOOL);
    EXPECT_EQ(calls[0].args[0].number, 1.0);
    EXPECT_EQ(calls[0].args[1].vt, VT_VARIANT | VT_BYREF);
    EXPECT_EQ(calls[0].args[1].innerVt, VT_ARRAY | VT_BSTR);
    EXPECT_EQ(calls[0].args[1].lowerBound, 1);
    EXPECT_EQ(calls[0].args[1].items, std::vector<std::string>{"HIER"});
    EXPECT_EQ(extrabridge::CallCount(128, Target::Root), 0u);
}

TEST_F(RootObjectTest, UnknownFlowsheetFailsAndReports) {
    EXPECT_FALSE(ExtractFlowsheets(Fixture("small.json"), {"HIER", "SUB2"}));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].key, "UnknownFlowsheet");
    EXPECT_NE(messages[0].argument.find("\"SUB2\""), std::string::npos) << messages[0].argument;
    EXPECT_NE(messages[0].argument.find("HIER"), std::string::npos) << messages[0].argument;
    EXPECT_EQ(data->InvokeMethod<int32_t>(1), 0);  // a failed extraction serves nothing
}

TEST_F(RootObjectTest, FlowsheetArgumentIsChecked) {
    root->InvokeMethod(127, "", Fixture("small.json"));
    FlowsheetArray zeroBased({"HIER"}, 0);
    EXPECT_THROW(root->InvokeMethod<bool>(165, true, &zeroBased.holder), COleDispatchException);
    VARIANT notArray;
    VariantInit(&notArray);
    notArray.vt = VT_BSTR;
    notArray.bstrVal = BstrFromUtf8("HIER");
    try {
        root->InvokeMethod<bool>(165, true, &notArray);
        ADD_FAILURE() << "a BSTR in place of the array was accepted";
    } catch (const COleDispatchException& e) {
        EXPECT_EQ(e.GetHResult(), DISP_E_TYPEMISMATCH);
    }
    VariantClear(&notArray);
    try {
        root->InvokeMethod<bool>(165, int32_t{1}, &zeroBased.holder);
        ADD_FAILURE() << "an I4 in place of the BOOL was accepted";
    } catch (const COleDispatchException& e) {
        EXPECT_EQ(e.GetHResult(), DISP_E_TYPEMISMATCH);
    }
}

TEST_F(RootObjectTest, AttachToRunningSimulatorThroughIDispatch) {
    COleDispatchDriver simulator(extrabridge::CreateSimulator());
    EXPECT_EQ(simulator.GetProperty<std::string>(extrabridge::kSimulatorFileName), "");
    ASSERT_TRUE(simulator.InvokeMethod<bool>(extrabridge::kSimulatorOpen, Fixture("small.json")));
    EXPECT_NE(simulator.GetProperty<std::string>(extrabridge::kSimulatorFileName).find("small.json"),
              std::string::npos);

    root->InvokeMethod(127, "C:\\sim\\xeq", "");
    extrabridge::ClearCallLog();
    EXPECT_TRUE(root->InvokeMethod<bool>(130, simulator.m_lpDispatch));
    EXPECT_TRUE(root->InvokeMethod<bool>(128));
    COleDispatchDriver attached(root->InvokeMethod<IDispatch*>(129));
    EXPECT_EQ(attached.InvokeMethod<int32_t>(61), 2);
    // The root asked the simulator once, through its property.
    auto asked = extrabridge::CallsOf(extrabridge::kSimulatorFileName, Target::Simulator);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].flags, DISPATCH_PROPERTYGET);
}

TEST_F(RootObjectTest, AttachToSimulatorWithoutCaseFails) {
    COleDispatchDriver simulator(extrabridge::CreateSimulator());
    EXPECT_FALSE(simulator.InvokeMethod<bool>(extrabridge::kSimulatorOpen, "/no/such/case.json"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].argument.find("/no/such/case.json: cannot be opened"), std::string::npos);
    root->InvokeMethod(127, "", "");
    EXPECT_FALSE(root->InvokeMethod<bool>(130, simulator.m_lpDispatch));
    EXPECT_FALSE(root->InvokeMethod<bool>(128));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].key, "CaseFileError");
    EXPECT_NE(messages[1].argument.find("holds no case file"), std::string::npos);
}

TEST_F(RootObjectTest, SimulatorNamesResolveForLateBoundCallers) {
    COleDispatchDriver simulator(extrabridge::CreateSimulator());
    std::u16string open = u"open", file = u"FILENAME", other = u"Close";
    char16_t* names[] = {open.data()};
    DISPID id = 0;
    EXPECT_EQ(simulator.m_lpDispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    EXPECT_EQ(id, extrabridge::kSimulatorOpen);
    names[0] = file.data();
    EXPECT_EQ(simulator.m_lpDispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    EXPECT_EQ(id, extrabridge::kSimulatorFileName);
    names[0] = other.data();
    EXPECT_EQ(simulator.m_lpDispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id), DISP_E_UNKNOWNNAME);
}

TEST_F(RootObjectTest, ProIIModeTakesSettingsAsPropertyPuts) {
    root->InvokeMethod(127, "", Fixture("small.json"));
    root->SetProperty(133, std::string("10.2"));
    root->SetProperty(134, std::string("/opt/proii/system"));
    EXPECT_TRUE(root->InvokeMethod<bool>(132));
    auto put = extrabridge::CallsOf(134, Target::Root);
    ASSERT_EQ(put.size(), 1u);
    EXPECT_EQ(put[0].flags, DISPATCH_PROPERTYPUT);
    EXPECT_EQ(put[0].args[0].text, "/opt/proii/system");
    // A put is not a method.
    EXPECT_THROW(root->InvokeMethod(133, "10.2"), COleDispatchException);
}

TEST_F(RootObjectTest, CloseForgetsTheCaseButNotTheDataObjectAlreadyHandedOut) {
    ASSERT_TRUE(Extract(Fixture("small.json")));
    root->InvokeMethod(111);
    EXPECT_EQ(data->InvokeMethod<int32_t>(1), 4);
    COleDispatchDriver after(root->InvokeMethod<IDispatch*>(129));
    EXPECT_EQ(after.InvokeMethod<int32_t>(1), 0);
    EXPECT_FALSE(root->InvokeMethod<bool>(128));  // no file any more
}

TEST_F(RootObjectTest, RootArgumentChecks) {
    VARIANT result;
    VariantInit(&result);
    IDispatch* r = root->m_lpDispatch;
    EXPECT_EQ(RawInvoke(r, 127, DISPATCH_METHOD, {I4(1), I4(2)}, &result), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(RawInvoke(r, 127, DISPATCH_METHOD, {}, &result), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(RawInvoke(r, 128, DISPATCH_METHOD, {I4(1)}, &result), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(RawInvoke(r, 130, DISPATCH_METHOD, {I4(0)}, &result), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(RawInvoke(r, 131, DISPATCH_METHOD, {}, &result), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(result.vt, VT_EMPTY);
}

TEST_F(RootObjectTest, RootOverrideMakesExtractionFail) {
    extrabridge::SetOverride(128, extrabridge::AnswerBool(false), Target::Root);
    EXPECT_FALSE(Extract(Fixture("small.json")));
    extrabridge::ClearOverrides();
    EXPECT_TRUE(Extract(Fixture("small.json")));
}

}  // namespace
