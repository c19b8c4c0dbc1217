// The example registry and case: the ProgIDs resolve to the built module, which extracts
// examples/case.json, and the running-simulator stand-in is reachable by its ProgID.
#include <cstdlib>

#include "extractortest.h"
#include "platform/automation/com.h"
#include "platform/win32/environment.h"
#include "platform/win32/registry.h"

namespace {

// Runs the component as an outside caller would reach it, from a ProgID through the registry to
// the loaded module and a finished extraction. The set-up points CORVELINT_REGISTRY at the
// registry file in the build folder and reloads; the tear-down puts the old value back and reloads
// again. The variable and the loaded registry are shared by the whole process, so each change of
// the variable has to be followed by RegistryReload, or later tests would see the wrong keys.
class ExampleRegistryTest : public ComponentTest {
  protected:
    void SetUp() override {
        ComponentTest::SetUp();
        // The old value has to be read before the next statement replaces it.
        m_previous = GetEnvironmentString("CORVELINT_REGISTRY");
        SetEnvironmentVariableA("CORVELINT_REGISTRY",
                                (std::string(CORVEL_BINARY_DIR) + "/examples/registry.reg").c_str());
        RegistryReload();
    }
    void TearDown() override {
        // An empty saved value counts as not set, and a null pointer removes the variable instead
        // of leaving it empty.
        SetEnvironmentVariableA("CORVELINT_REGISTRY", m_previous.empty() ? nullptr : m_previous.c_str());
        RegistryReload();
        ComponentTest::TearDown();
    }
    std::string m_previous;
};

TEST_F(ExampleRegistryTest, EveryVersionResolvesToTheComponentClass) {
    // Checked first so that a registry file that did not load shows its own error, not a row of
    // unresolved ProgIDs.
    ASSERT_EQ(RegistryLoadError(), "");
    std::vector<const char*> versions = {extraction::kProIIVersion};
    versions.insert(versions.end(), std::begin(extraction::kSimulatorVersions),
                    std::end(extraction::kSimulatorVersions));
    for (const char* version : versions) {
        // Cleared on each turn, so a match left by the previous version cannot pass for this one.
        CLSID clsid{};
        const std::u16string progId = Utf8ToUtf16(std::string(extraction::kProgIdPrefix) + version);
        ASSERT_EQ(CLSIDFromProgID(progId.c_str(), &clsid), S_OK) << version;
        EXPECT_TRUE(clsid == extrabridge::kRootClsid) << version;
    }
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\CorvelTech\\Vantor\\38.0\\vntr", 0,
                            KEY_QUERY_VALUE, &key),
              0);
    char folder[2048] = {};
    // size goes in as the buffer's capacity in bytes and comes back as the length of the data, so
    // it must be set before the query.
    DWORD type = 0, size = sizeof folder;
    ASSERT_EQ(RegQueryValueExA(key, "cortop", nullptr, &type, reinterpret_cast<BYTE*>(folder), &size), 0);
    RegCloseKey(key);
    EXPECT_EQ(std::string(folder), CORVEL_BINARY_DIR);
}

TEST_F(ExampleRegistryTest, ExampleCaseExtractsThroughTheRegisteredModule) {
    COleDispatchDriver simulator;
    ASSERT_TRUE(simulator.CreateDispatch("Vantor.Simulation.38.0")) << CoGetLastLoadError();
    // The simulator must have its case open before the component attaches, since the set-up call
    // below passes an empty path and the attached simulator is then the only source of the file.
    ASSERT_TRUE(simulator.InvokeMethod<bool>(extraction::kDispSimulatorOpen,
                                             std::string(CORVEL_SOURCE_DIR) + "/examples/case.json"));
    COleDispatchDriver component;
    ASSERT_TRUE(component.CreateDispatch("DATAEXTRACT.OLEINTERFACE.38.0")) << CoGetLastLoadError();
    component.InvokeMethod(extraction::kDispSetUp, "", "");
    EXPECT_TRUE(component.InvokeMethod<bool>(extraction::kDispAttach, simulator.m_lpDispatch));
    ASSERT_TRUE(component.InvokeMethod<bool>(extraction::kDispExtractAll));
    COleDispatchDriver example(component.InvokeMethod<IDispatch*>(extraction::kDispDataObject));
    EXPECT_EQ(example.InvokeMethod<int32_t>(extraction::kDispStreamCount), 24);
    EXPECT_EQ(example.InvokeMethod<int32_t>(extraction::kDispUtilityCount), 2);
    EXPECT_EQ(example.InvokeMethod<int32_t>(extraction::kDispUnitOpCount), 11);
    // Zero is a real flow here and must not turn into kMissingValue.
    EXPECT_EQ(example.InvokeMethod<double>(extraction::kDispMassFlow, "HIER.VENT"),
              0.0);  // the stream the library rejects
    // A successful extraction could still have reported something; this demands that it did not.
    EXPECT_TRUE(messages.empty());
}

}  // namespace
