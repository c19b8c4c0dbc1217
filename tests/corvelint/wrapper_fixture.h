// Fixture for the wrapper's start, walk and translation tests: the library's real start path
// (registry file -> folders -> CoLoadLibrary -> DllGetClassObject) against the in-process
// component registered under a virtual folder, so that every automation call is in the
// component's call log. Case files, the registry file and settings are written per test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "corvelint/corvelwrapper.h"
#include "extractor/calllog.h"
#include "extractor/extrabridge.h"
#include "platform/automation/com.h"
#include "platform/automation/oledispatchdriver.h"
#include "platform/extraction/contract.h"
#include "platform/framework/console.h"
#include "platform/framework/ctcollection.h"
#include "platform/framework/ctstring.h"
#include "platform/framework/ctvalue.h"
#include "platform/framework/errormsg.h"
#include "platform/framework/settings.h"
#include "platform/win32/environment.h"
#include "platform/win32/messagebox.h"
#include "platform/win32/registry.h"
#include "tests/corvelint/flowsheetselection.h"
#include "tests/corvelint/livecounts.h"
#include "wrapper_test_access.h"

using Access = CorvelWrapperTestAccess;

// The same string is written as the InprocServer32 value and passed to CoRegisterInProcessLibrary
// in SetUp. The two must stay identical, or the path read from the registry would no longer name
// the in-process component.
inline constexpr const char* kVirtualLibrary = "/virtual/vantor/xeq/extrabridge.dll";

// The registry of an installation: the component's ProgIDs, and for each simulator version its
// folder, its property system's folder and, per solver version, the solver's folder.
inline std::string InstallationRegistry(const std::vector<std::string>& simulatorVersions,
                                        const std::vector<std::string>& solverVersions,
                                        const std::vector<std::string>& progIdVersions,
                                        const std::string& simulatorFolder = "/virtual/vantor") {
    std::string clsid = GuidToString(extrabridge::kRootClsid);
    std::string reg = "Windows Registry Editor Version 5.00\n\n";
    // Every ProgID version points to the one CLSID, so whichever version is looked up leads to the
    // same component. With {"38.0", "12.1"} two keys are written, ending in .38.0 and .12.1; an
    // empty list leaves the class registered but without a ProgID.
    for (const std::string& v : progIdVersions)
        reg += "[HKEY_CLASSES_ROOT\\DATAEXTRACT.OLEINTERFACE." + v + "\\CLSID]\n@=\"" + clsid + "\"\n\n";
    reg += "[HKEY_CLASSES_ROOT\\CLSID\\" + clsid + "\\InprocServer32]\n@=\"" + kVirtualLibrary + "\"\n\n";
    for (const std::string& v : simulatorVersions) {
        // The folder goes into a quoted .reg string as it stands, where a backslash is an escape
        // character, so pass forward slashes or doubled backslashes.
        reg += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\CorvelTech\\Vantor\\" + v + "\\vntr]\n\"cortop\"=\"" +
               simulatorFolder + "\"\n\n";
        reg += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\CorvelTech\\Pralux\\" + v +
               "\\vntr]\n\"cortop\"=\"/virtual/pralux\"\n\n";
    }
    // Solver versions are listed apart from simulator versions, so a test can describe an
    // installation where the two differ or where no solver is present. Version "38.0" gets the
    // folder /virtual/nerix38.0.
    for (const std::string& v : solverVersions)
        reg += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\CorvelTech\\Nerix\\" + v + "]\n\"NERIXTOP\"=\"/virtual/nerix" +
               v + "\"\n\n";
    return reg;
}

// Gives each test its own folder, registry and settings, and redirects messages, message boxes and
// console lines into vectors the test can inspect. SetUp changes process-wide state, so a derived
// fixture that overrides SetUp or TearDown must still call these versions.
class PipelineTest : public testing::Test {
  protected:
    void SetUp() override {
        // Taken before any other setup, because the last step of TearDown compares against these
        // counts.
        m_live.Take();
        extrabridge::ClearCallLog();
        extrabridge::ClearOverrides();
        // The process id keeps test processes running side by side apart, and the test name
        // separates tests within one process, for example corvelint-test-4242-StartsOnce.
        m_folder = std::filesystem::temp_directory_path() /
                   ("corvelint-test-" + std::to_string(::getpid()) + "-" +
                    testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder);
        // The sinks capture this fixture, so TearDown has to replace them before the object is
        // destroyed.
        m_previousSink = SetMessageSink([this](const FrameworkMessage& m) { messages.push_back(m); });
        SetMessageBoxSink([this](const std::string& text, const std::string&) { boxes.push_back(text); });
        m_previousConsole = Console::SetSink([this](const std::string& line) { console.push_back(line); });
        CoRegisterInProcessLibrary(kVirtualLibrary, extrabridge::GetClassObject);
        // The environment belongs to the whole process, so PATH is saved here for TearDown to put
        // back if the test changes it.
        m_path = GetEnvironmentString("PATH");
        Settings::Clear();
        Settings::SetNumber("VantorVersion", 5);
        // Needs the folder created above, since the text is written there. A test that wants
        // another installation calls UseRegistry again in its body.
        UseRegistry(InstallationRegistry({"38.0"}, {"38.0"}, {"38.0", "12.1"}));
    }

    void TearDown() override {
        extrabridge::ClearOverrides();
        CoUnregisterInProcessLibrary(kVirtualLibrary);
        SetMessageSink(m_previousSink);
        SetMessageBoxSink(nullptr);
        Console::SetSink(m_previousConsole);
        SetEnvironmentVariableA("PATH", m_path.c_str());
        // A null value deletes the variable. This has to come before the reload, which would
        // otherwise still be pointed at this test's file.
        SetEnvironmentVariableA("CORVELINT_REGISTRY", nullptr);
        RegistryReload();
        Settings::Clear();
        std::error_code ec;
        // The error_code overload reports failure through ec instead of throwing, so a folder that
        // cannot be removed does not fail the test.
        std::filesystem::remove_all(m_folder, ec);
        // Runs after the test body's locals are gone but before fixture members are destroyed, so
        // a derived fixture must release any counted object it holds before calling this TearDown.
        m_live.ExpectUnchanged();
    }

    // Replaces the whole registry rather than adding to it: the file is overwritten, then the
    // variable is set, then the reload picks it up. Changing the file alone would skip that
    // reload.
    void UseRegistry(const std::string& text) {
        std::string path = WriteFile("registry.reg", text);
        SetEnvironmentVariableA("CORVELINT_REGISTRY", path.c_str());
        RegistryReload();
    }

    std::string WriteFile(const std::string& name, const std::string& text) {
        std::filesystem::path path = m_folder / name;
        // The temporary stream closes at the end of this statement, so the text is flushed before
        // the path is returned. Binary mode keeps line endings as given, and an existing file of
        // that name is truncated.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    // Each call overwrites the same case.json; a test that needs two cases at once should call
    // WriteFile with different names.
    std::string WriteCase(const std::string& text) { return WriteFile("case.json", text); }

    // The names in a failed-name list filled by a translation loop; the list is emptied.
    static std::vector<std::string> TakeNames(CTList& list) {
        // The names are copied into std::string first, because the release below may free the
        // strings they come from. Every element must be a CTString, as the casts are unchecked.
        std::vector<std::string> names;
        for (long i = 0; i < list.Length(); ++i)
            names.push_back(static_cast<CTString*>(list.RetrieveIDX(i))->GetString());
        list.DestroyAll([](void* e, void*) { static_cast<CTString*>(e)->Release(); });
        return names;
    }

    // A DISPID is only unique within its interface, so filtering on the root target keeps out
    // calls to other objects that share the number. The log is cleared in SetUp, so earlier tests
    // do not show up.
    static std::vector<extrabridge::CallRecord> RootCalls(DISPID id) {
        return extrabridge::CallsOf(id, extrabridge::Target::Root);
    }

    // Filled by the sinks in order of arrival. GoogleTest builds a new fixture for each test, so
    // they start empty.
    std::vector<FrameworkMessage> messages;
    std::vector<std::string> boxes;
    std::vector<std::string> console;
    std::string m_path;

  private:
    std::filesystem::path m_folder;
    LiveCounts m_live;
    MessageSink m_previousSink;
    std::function<void(const std::string&)> m_previousConsole;
};

// A small case: two units, three streams (one in a sub-flowsheet), one feed.
inline const char* kSmallCase = R"({
  "format": 1,
  "components": ["Water", "Benzene"],
  "flowsheets": ["HIER"],
  "units": [{"name": "E-100", "type": "HX2SIDE"}, {"name": "HIER.P-1", "type": "PUMP"}],
  "streams": [
    {"name": "S1", "class": "MATERIALSTREAM", "temperature": 298.15, "pressure": 500000.0, "vapourFraction": 0.0,
     "molecularWeight": 18.0, "massFlow": 4.0, "massEnthalpy": 500.0, "composition": [1.0, 0.0], "to": "E-100"},
    {"name": "HIER.S2", "class": "MATERIALSTREAM", "temperature": 350.0, "pressure": 400000.0, "vapourFraction": 0.0,
     "molecularWeight": 18.0, "massFlow": 2.0, "massEnthalpy": 1000.0, "composition": [0.5, 0.5], "from": "E-100"},
    {"name": "S3", "class": "MATERIALSTREAM", "temperature": 300.0, "pressure": 100000.0, "massFlow": 0.0,
     "massEnthalpy": 100.0, "molecularWeight": 20.0}
  ],
  "feeds": ["S1"]
})";
