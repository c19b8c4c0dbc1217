// The COM interfaces IUnknown, IDispatch and IClassFactory, and small bases for implementing
// reference-counted objects.
//
// A ComObject starts with one reference, its creator's; Release deletes it at zero. The bases
// answer QueryInterface for IUnknown and for the interfaces in their chain; an object that
// speaks more overrides FindInterface. ComObjectsAlive() counts living ComObjects, so that a
// test can prove that nothing leaks and nothing is released twice.
#pragma once

#include <atomic>
#include <type_traits>

#include "platform/automation/oleauto.h"

struct ITypeInfo;

struct IUnknown {
    virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

  protected:
    ~IUnknown() = default;  // objects are destroyed through Release only
};

struct IDispatch : IUnknown {
    virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
    virtual HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** out) = 0;
    virtual HRESULT GetIDsOfNames(REFIID iid, char16_t** names, UINT count, LCID lcid, DISPID* ids) = 0;
    virtual HRESULT Invoke(DISPID dispid, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                           VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) = 0;

  protected:
    ~IDispatch() = default;
};

struct IClassFactory : IUnknown {
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) = 0;
    virtual HRESULT LockServer(BOOL lock) = 0;

  protected:
    ~IClassFactory() = default;
};

// The count of living ComObjects of the process.
LONG ComObjectsAlive();
void ComObjectCreated();
void ComObjectDestroyed();

// Reference counting and QueryInterface for an object implementing `Interface`.
template <class Interface>
class ComObject : public Interface {
  public:
    ComObject() { ComObjectCreated(); }
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        ULONG left = --m_refs;
        if (left == 0) delete this;
        return left;
    }
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = FindInterface(iid);
        if (!*out) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }

  protected:
    virtual ~ComObject() { ComObjectDestroyed(); }

    // The interface pointer for `iid`, or null.
    virtual void* FindInterface(REFIID iid) {
        if (iid == IID_IUnknown) return static_cast<IUnknown*>(this);
        if constexpr (std::is_base_of_v<IDispatch, Interface>)
            if (iid == IID_IDispatch) return static_cast<IDispatch*>(this);
        if constexpr (std::is_base_of_v<IClassFactory, Interface>)
            if (iid == IID_IClassFactory) return static_cast<IClassFactory*>(this);
        return nullptr;
    }

  private:
    std::atomic<ULONG> m_refs{1};
};

// An automation object that dispatches by DISPID only: no type information, no names.
class DispatchObject : public ComObject<IDispatch> {
  public:
    HRESULT GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetIDsOfNames(REFIID, char16_t**, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
};
