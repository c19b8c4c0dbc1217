// The COM runtime: task memory, ProgID resolution, loading a component library and creating a
// class from the registry.
//
// CLSIDFromProgID reads HKEY_CLASSES_ROOT\<ProgID>\CLSID (default value) and CoCreateInstance
// HKEY_CLASSES_ROOT\CLSID\{...}\InprocServer32 (default value) of the registry stand-in.
// CoLoadLibrary opens a library with dlopen after turning every '\' of the path into '/'.
// A library registered in-process (CoRegisterInProcessLibrary) under a path is found first, so
// that a test runs the real start path against a component linked into the test.
#pragma once

#include <cstddef>
#include <string>

#include "platform/automation/oleauto.h"
#include "platform/automation/unknwn.h"

using HINSTANCE = void*;
using HMODULE = HINSTANCE;
using FARPROC = void (*)();  // cast to the entry's real type before calling
using LPFNGETCLASSOBJECT = HRESULT (*)(REFCLSID clsid, REFIID iid, void** out);

inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
inline constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
inline constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
inline constexpr DWORD CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
inline constexpr DWORD CLSCTX_ALL = CLSCTX_SERVER | CLSCTX_INPROC_HANDLER;

// The COM task allocator. CoTaskMemFree(null) is fine.
void* CoTaskMemAlloc(size_t size);
void CoTaskMemFree(void* memory);

// CO_E_CLASSSTRING when the ProgID is null, empty, holds a '\', is not registered or its
// CLSID value is not a REG_SZ GUID.
HRESULT CLSIDFromProgID(const char16_t* progId, CLSID* clsid);

// Null when the library does not load (the reason: CoGetLastLoadError()). An empty path never
// loads (dlopen would hand back the program itself).
HINSTANCE CoLoadLibrary(const char16_t* path, BOOL autoFree);
void CoFreeLibrary(HINSTANCE library);
FARPROC GetProcAddress(HINSTANCE library, const char* name);

// Creates a class registered with an InprocServer32 library (other contexts are not served
// here): REGDB_E_CLASSNOTREG when the class or its library path is not registered,
// CO_E_DLLNOTFOUND when the library does not load, CO_E_ERRORINDLL when it has no
// DllGetClassObject, else what the library's factory answers. A loaded library stays loaded:
// its objects may outlive this call.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** out);

// The reason of the last failure of CoLoadLibrary, GetProcAddress or CoCreateInstance.
std::string CoGetLastLoadError();

// Makes `path` (with '\' turned into '/') name an in-process library whose DllGetClassObject
// is `getClassObject`. Registering a path again replaces its entry.
void CoRegisterInProcessLibrary(const std::string& path, LPFNGETCLASSOBJECT getClassObject);
void CoUnregisterInProcessLibrary(const std::string& path);
