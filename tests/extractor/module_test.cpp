// The loadable module xeq/extrabridge.dll, opened as the library opens it.
#include "extractortest.h"
#include "platform/automation/com.h"

namespace {

// Reaches the component through DllGetClassObject in two ways: from the built module file, and
// from a function registered in this process under a library path. Both go through the COM steps
// of class object, factory and instance, then drive the result with COleDispatchDriver. The
// difference shows in the call log: objects from the module file do not write to this copy's log,
// while those from the registered function do.
class ModuleTest : public ComponentTest {};

TEST_F(ModuleTest, LoadsAndCreatesTheRootFromItsClassId) {
    const std::u16string path = Utf8ToUtf16(std::string(CORVEL_BINARY_DIR) + "\\xeq\\extrabridge.dll");
    HINSTANCE module = CoLoadLibrary(path.c_str(), TRUE);
    ASSERT_NE(module, nullptr) << CoGetLastLoadError();
    auto getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(module, "DllGetClassObject"));
    ASSERT_NE(getClassObject, nullptr);
    // The module exports nothing of its inner copy.
    EXPECT_EQ(GetProcAddress(module, "_ZN11extrabridge14GetClassObjectERK4GUIDS2_PPv"), nullptr);

    // Each step hands out its own reference: factory, unknown and dispatch. The first two are
    // released once dispatch is held, and the driver built from dispatch takes over the last one.
    IClassFactory* factory = nullptr;
    ASSERT_EQ(getClassObject(extrabridge::kRootClsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)),
              S_OK);
    IUnknown* unknown = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    IDispatch* dispatch = nullptr;
    ASSERT_EQ(unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
    unknown->Release();
    factory->Release();

    // The module's simulator serves this copy's root, and this copy's simulator the module's root.
    COleDispatchDriver moduleRoot(dispatch);
    COleDispatchDriver localSimulator(extrabridge::CreateSimulator());
    ASSERT_TRUE(localSimulator.InvokeMethod<bool>(extraction::kDispSimulatorOpen, Fixture("small.json")));
    // Both set-up strings are empty, so the case can only come from the local simulator, which the
    // module's root must question through IDispatch across the module boundary.
    moduleRoot.InvokeMethod(extraction::kDispSetUp, "", "");
    EXPECT_TRUE(moduleRoot.InvokeMethod<bool>(extraction::kDispAttach, localSimulator.m_lpDispatch));
    EXPECT_TRUE(moduleRoot.InvokeMethod<bool>(extraction::kDispExtractAll));
    COleDispatchDriver moduleData(moduleRoot.InvokeMethod<IDispatch*>(extraction::kDispDataObject));
    EXPECT_EQ(moduleData.InvokeMethod<int32_t>(extraction::kDispStreamCount), 4);
    // Calls on the module's objects are not in this copy's log.
    EXPECT_EQ(extrabridge::CallCount(extraction::kDispStreamCount), 0u);

    IClassFactory* other = nullptr;
    // An interface id stands in for a class id the module does not serve; the answer must be an
    // error with the out pointer null.
    EXPECT_EQ(getClassObject(IID_IDispatch, IID_IClassFactory, reinterpret_cast<void**>(&other)),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(other, nullptr);
}

TEST_F(ModuleTest, InProcessRegistrationServesTheLibrarysStartPath) {
    const std::string path = "/opt/vantor/xeq/extrabridge.dll";
    CoRegisterInProcessLibrary(path, extrabridge::GetClassObject);
    // The path was registered with forward slashes and is asked for with backslashes; both
    // spellings must lead to the same entry.
    const std::u16string wide = Utf8ToUtf16("\\opt\\vantor\\xeq\\extrabridge.dll");
    HINSTANCE module = CoLoadLibrary(wide.c_str(), TRUE);
    ASSERT_NE(module, nullptr);
    auto getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(module, "DllGetClassObject"));
    ASSERT_NE(getClassObject, nullptr);
    IClassFactory* factory = nullptr;
    // The same GetClassObject also serves the simulator's class, chosen by the class id.
    ASSERT_EQ(
        getClassObject(extrabridge::kSimulatorClsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)),
        S_OK);
    IDispatch* simulator = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&simulator)), S_OK);
    // Starts non-null so that the null check below proves CreateInstance cleared it while refusing
    // an outer object.
    IDispatch* aggregated = simulator;
    EXPECT_EQ(factory->CreateInstance(simulator, IID_IDispatch, reinterpret_cast<void**>(&aggregated)),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(aggregated, nullptr);
    factory->Release();
    COleDispatchDriver driver(simulator);
    EXPECT_EQ(driver.GetProperty<std::string>(extraction::kDispSimulatorFileName), "");
    // The simulator's calls are logged under their own target, so the target has to be named here.
    EXPECT_EQ(extrabridge::CallCount(extraction::kDispSimulatorFileName, extrabridge::Target::Simulator), 1u);
    // The registration is process-wide and would otherwise answer for this path in later tests.
    CoUnregisterInProcessLibrary(path);
}

}  // namespace
