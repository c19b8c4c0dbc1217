// The class factory of the component's two classes.
#include "extractor/extrabridge.h"
#include "extractor/rootobject.h"
#include "extractor/simulator.h"
#include "platform/automation/comref.h"

namespace extrabridge {
namespace {

class ClassFactory final : public ComObject<IClassFactory> {
  public:
    explicit ClassFactory(IDispatch* (*make)()) : m_make(make) {}

    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // Refused after *out has been cleared, so the caller finds null there and not an old
        // pointer.
        if (outer) return CLASS_E_NOAGGREGATION;
        // The caller's reference is the one QueryInterface adds for the requested iid; the ComRef
        // covers the object only during this call.
        ComRef<IDispatch> object(m_make());
        return object->QueryInterface(iid, out);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

  private:
    ~ClassFactory() override = default;
    IDispatch* (*m_make)();
};

}  // namespace

IDispatch* CreateRoot() {
    return RootObject::Create();
}
IDispatch* CreateSimulator() {
    return SimulatorObject::Create();
}

HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // One factory class serves both objects: the class id merely selects the function that
    // CreateInstance will call. An unknown id leaves before a factory is allocated, with *out
    // already null.
    IDispatch* (*make)() = nullptr;
    if (clsid == kRootClsid)
        make = CreateRoot;
    else if (clsid == kSimulatorClsid)
        make = CreateSimulator;
    else
        return CLASS_E_CLASSNOTAVAILABLE;
    ComRef<ClassFactory> factory(new ClassFactory(make));
    return factory->QueryInterface(iid, out);
}

}  // namespace extrabridge
