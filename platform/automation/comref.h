// ComRef: one reference to a COM object, released when the handle is replaced or goes.
//
// COM objects come with a count of 1 from whoever made them (QueryInterface, CreateInstance,
// DllGetClassObject, a DISPATCH result): the handle takes that reference over and adds none of
// its own. `Receive` hands out the slot an interface-returning call writes into. Not for the
// framework's objects, which start at 0 (platform/framework/ctref.h).
#pragma once

#include <utility>

template <class T>
class ComRef {
  public:
    ComRef() = default;
    // Takes over a reference the caller already holds.
    explicit ComRef(T* owned) : m_p(owned) {}
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    ComRef(ComRef&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    ComRef& operator=(ComRef&& other) noexcept {
        Reset(std::exchange(other.m_p, nullptr));
        return *this;
    }
    ~ComRef() { Reset(); }

    void Reset(T* owned = nullptr) {
        T* old = std::exchange(m_p, owned);
        if (old) old->Release();
    }
    // Releases what the handle holds and gives the slot to a call that writes a new reference
    // into it, as `void**` the way COM's creation calls take it.
    void** Receive() {
        Reset();
        return reinterpret_cast<void**>(&m_p);
    }

    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

  private:
    T* m_p = nullptr;
};
