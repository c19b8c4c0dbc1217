// The public face of the stand-in data-extraction component, for the loadable module and for
// tests that link the component in-process.
//
// One class, kRootClsid, serves every ProgID of the component (extraction::kProgIdPrefix plus a
// version); the running simulator stand-in has its own class, kSimulatorClsid, and the ProgIDs
// extraction::kSimulatorProgIdPrefix plus a version. GetClassObject is the component's DllGetClassObject: a
// test hands it to CoRegisterInProcessLibrary so that the library's real start path creates the in-process
// component, whose call log and overrides (calllog.h) the test then reads and sets.
#pragma once

#include "extractor/calllog.h"
#include "extractor/casedata.h"
#include "platform/automation/unknwn.h"

namespace extrabridge {

// {5C3A1E27-8D4B-4F61-9A2E-7B0C3D95E1A4}
inline constexpr CLSID kRootClsid = {
    0x5C3A1E27, 0x8D4B, 0x4F61, {0x9A, 0x2E, 0x7B, 0x0C, 0x3D, 0x95, 0xE1, 0xA4}};
// {9E4F2B61-3C7A-4D58-B1E9-0A6D2C8F7B35}
inline constexpr CLSID kSimulatorClsid = {
    0x9E4F2B61, 0x3C7A, 0x4D58, {0xB1, 0xE9, 0x0A, 0x6D, 0x2C, 0x8F, 0x7B, 0x35}};

// DllGetClassObject: the class factory of kRootClsid or kSimulatorClsid;
// CLASS_E_CLASSNOTAVAILABLE for any other class.
HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** out);

// The root object and the simulator stand-in, made directly; one reference, the caller's.
IDispatch* CreateRoot();
IDispatch* CreateSimulator();

}  // namespace extrabridge
