// ProgID resolution, library loading and class creation through the registry.
#include "platform/automation/com.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/automation/oledispatchdriver.h"
#include "platform/win32/registry.h"
#include "platform/win32/w32string.h"

namespace {

// The same id stands as text in the registry file that SetUp writes; the two must change together.
constexpr GUID kClsid = {0x8D3C5A10, 0x2B4E, 0x4F6A, {0x9C, 0x1D, 0x0E, 0x7F, 0x3A, 0x5B, 0x9C, 0x21}};
// SetUp registers the class function under this path and writes the path as the InprocServer32
// value. There each backslash is doubled twice, once for the C++ literal and once for the registry
// file.
constexpr const char* kLibraryPath = "C:\\Vantor\\xeq\\extrabridge.dll";

// The one member of the test object: it answers TRUE.
constexpr DISPID kAnswerTrue = 128;

class Answer : public DispatchObject {
  public:
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) override {
        if (id != kAnswerTrue) return DISP_E_MEMBERNOTFOUND;
        result->vt = VT_BOOL;
        result->boolVal = VARIANT_TRUE;
        return S_OK;
    }
};

class Factory : public ComObject<IClassFactory> {
  public:
    // A new object starts with one reference. QueryInterface adds the caller's, and Release then
    // drops the first, so the caller ends up as the sole owner. When the interface is not
    // supported, that same Release deletes the object.
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (outer) return CLASS_E_NOAGGREGATION;
        auto* object = new Answer;
        HRESULT hr = object->QueryInterface(iid, out);
        object->Release();
        return hr;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

// Never reset between tests, so a test compares it with a value taken beforehand.
int g_getClassObjectCalls = 0;

// Plays the part of a library's DllGetClassObject: GetProcAddress hands out this very function
// under that name. The factory changes owner in the same way as the object in CreateInstance.
HRESULT TestGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    ++g_getClassObjectCalls;
    if (!(clsid == kClsid)) return CLASS_E_CLASSNOTAVAILABLE;
    auto* factory = new Factory;
    HRESULT hr = factory->QueryInterface(iid, out);
    factory->Release();
    return hr;
}

class ComTest : public ::testing::Test {
  protected:
    // The file holds one complete class and three faulty ones: a CLSID text that is no GUID, a
    // CLSID of type dword, and a class whose library does not exist.
    void SetUp() override {
        std::string file = ::testing::TempDir() + "com_test.reg";
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before RegistryReload reads it.
        std::ofstream(file, std::ios::binary)
            << "Windows Registry Editor Version 5.00\n"
               "[HKEY_CLASSES_ROOT\\DATAEXTRACT.OLEINTERFACE.38.0\\CLSID]\n"
               "@=\"{8d3c5a10-2b4e-4f6a-9c1d-0e7f3a5b9c21}\"\n"
               "[HKEY_CLASSES_ROOT\\Broken.ProgId\\CLSID]\n@=\"not a guid\"\n"
               "[HKEY_CLASSES_ROOT\\Dword.ProgId\\CLSID]\n@=dword:00000001\n"
               "[HKEY_CLASSES_ROOT\\Missing.Library\\CLSID]\n@=\"{00000000-0000-0000-0000-0000000000AA}\"\n"
               "[HKEY_CLASSES_ROOT\\CLSID\\{00000000-0000-0000-0000-0000000000AA}\\InprocServer32]\n"
               "@=\"/nonexistent/corvel/none.dll\"\n"
               "[HKEY_CLASSES_ROOT\\CLSID\\{8D3C5A10-2B4E-4F6A-9C1D-0E7F3A5B9C21}\\InprocServer32]\n"
               "@=\"C:\\\\Vantor\\\\xeq\\\\extrabridge.dll\"\n";
        setenv("CORVELINT_REGISTRY", file.c_str(), 1);
        RegistryReload();
        CoRegisterInProcessLibrary(kLibraryPath, &TestGetClassObject);
        alive = ComObjectsAlive();
    }
    // The reload after unsetenv drops this test's keys. The count must be back at its value from
    // SetUp, so a test that leaks a reference to an object fails here.
    void TearDown() override {
        CoUnregisterInProcessLibrary(kLibraryPath);
        unsetenv("CORVELINT_REGISTRY");
        RegistryReload();
        EXPECT_EQ(ComObjectsAlive(), alive);
    }
    LONG alive = 0;
};

TEST_F(ComTest, ProgIdResolvesFromTheRegistry) {
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"DATAEXTRACT.OLEINTERFACE.38.0", &clsid), S_OK);
    EXPECT_TRUE(clsid == kClsid);
    // Key names are matched without regard to case.
    ASSERT_EQ(CLSIDFromProgID(u"dataextract.oleinterface.38.0", &clsid), S_OK);
    // In turn: a version not in the file, a text that is no GUID, a value of type dword, an empty
    // name, and a path that names an existing key but one with no CLSID key below it.
    for (const char16_t* bad : {u"DATAEXTRACT.OLEINTERFACE.36.0", u"Broken.ProgId", u"Dword.ProgId", u"",
                                u"CLSID\\{8D3C5A10-2B4E-4F6A-9C1D-0E7F3A5B9C21}"}) {
        EXPECT_EQ(CLSIDFromProgID(bad, &clsid), CO_E_CLASSSTRING);
    }
    EXPECT_EQ(CLSIDFromProgID(nullptr, &clsid), E_INVALIDARG);
}

TEST_F(ComTest, LoadsARegisteredInProcessLibraryLikeAFile) {
    char16_t* path = W32String::ConvertToUniCode(kLibraryPath);
    HINSTANCE library = CoLoadLibrary(path, TRUE);
    CoTaskMemFree(path);
    ASSERT_NE(library, nullptr);
    auto getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(library, "DllGetClassObject"));
    ASSERT_EQ(getClassObject, &TestGetClassObject);
    EXPECT_EQ(GetProcAddress(library, "DllCanUnloadNow"), nullptr);
    IClassFactory* factory = nullptr;
    ASSERT_EQ(getClassObject(kClsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    IUnknown* unknown = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    IDispatch* dispatch = nullptr;
    EXPECT_EQ(unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
    // Starts out non-null, so the null check below proves that a failed QueryInterface clears the
    // pointer.
    void* none = &none;
    EXPECT_EQ(unknown->QueryInterface(IID_IClassFactory, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    // The object outlives both releases because dispatch holds a reference of its own. root takes
    // that one over and gives it up at the end of the scope.
    factory->Release();
    unknown->Release();
    COleDispatchDriver root(dispatch);
    EXPECT_TRUE(root.InvokeMethod<bool>(kAnswerTrue));
    CoFreeLibrary(library);
}

TEST_F(ComTest, CreateDispatchRunsProgIdToClassToFactory) {
    int calls = g_getClassObjectCalls;
    COleDispatchDriver driver;
    // Starts as a failure code, so S_OK below must have come from CreateDispatch.
    HRESULT hr = E_FAIL;
    ASSERT_TRUE(driver.CreateDispatch("DATAEXTRACT.OLEINTERFACE.38.0", &hr));
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(g_getClassObjectCalls, calls + 1);
    EXPECT_TRUE(driver.InvokeMethod<bool>(kAnswerTrue));
    driver.ReleaseDispatch();

    // The two failures come from different steps. The first ProgID is not in the file, so no class
    // id is found; the second gives a class id, but its library cannot be loaded.
    EXPECT_FALSE(driver.CreateDispatch("DATAEXTRACT.OLEINTERFACE.12.1", &hr));
    EXPECT_EQ(hr, CO_E_CLASSSTRING);
    EXPECT_FALSE(driver.CreateDispatch("Missing.Library", &hr));
    EXPECT_EQ(hr, CO_E_DLLNOTFOUND);
    EXPECT_NE(CoGetLastLoadError().find("none.dll"), std::string::npos) << CoGetLastLoadError();
    EXPECT_EQ(driver.m_lpDispatch, nullptr);

    IUnknown* unknown = nullptr;
    // Changing one field gives an id that has no key in the file.
    GUID unregistered = kClsid;
    unregistered.Data1 = 1;
    EXPECT_EQ(CoCreateInstance(unregistered, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&unknown)),
              REGDB_E_CLASSNOTREG);
    // The class is registered, but with an InprocServer32 key alone, so asking for a local server
    // finds nothing.
    EXPECT_EQ(CoCreateInstance(kClsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&unknown)),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(unknown, nullptr);
}

TEST(CoLoadLibrary, FailsCleanlyForMissingOrEmptyPaths) {
    EXPECT_EQ(CoLoadLibrary(u"C:\\no\\such\\folder\\extrabridge.dll", TRUE), nullptr);
    // The message shows the path with forward slashes, the form it has after conversion.
    EXPECT_NE(CoGetLastLoadError().find("C:/no/such/folder/extrabridge.dll"), std::string::npos)
        << CoGetLastLoadError();
    // An empty path would give the program itself from dlopen; it must not load anything.
    EXPECT_EQ(CoLoadLibrary(u"", TRUE), nullptr);
    EXPECT_EQ(CoLoadLibrary(nullptr, TRUE), nullptr);
    EXPECT_EQ(GetProcAddress(nullptr, "DllGetClassObject"), nullptr);
}

TEST(CoLoadLibrary, OpensASystemLibraryGivenWithBackslashes) {
    // dladdr tells which file holds cos, so the test needs no fixed library path. The cast picks
    // the double overload, as std::cos has several.
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(static_cast<double (*)(double)>(&std::cos)), &info), 0);
    std::string path = info.dli_fname;
    ASSERT_EQ(path.front(), '/');
    // Turned round so that CoLoadLibrary has to convert the separators back before the file can be
    // found.
    for (char& c : path)
        if (c == '/') c = '\\';
    W32String wide(path.c_str());
    HINSTANCE library = CoLoadLibrary(wide.c_str(), TRUE);
    ASSERT_NE(library, nullptr) << CoGetLastLoadError();
    auto cosine = reinterpret_cast<double (*)(double)>(GetProcAddress(library, "cos"));
    ASSERT_NE(cosine, nullptr);
    // Calling the function shows that the address belongs to cos and is not merely non-null.
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(GetProcAddress(library, "DllGetClassObject"), nullptr);
    CoFreeLibrary(library);
}

}  // namespace
