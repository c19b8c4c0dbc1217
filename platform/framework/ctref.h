// CTRef: one counted reference to a framework object (CTString, CTValue, CTItem, CTList...),
// held for as long as the handle lives.
//
// Framework objects start with count 0 (createable.h): whoever makes one takes the first
// reference, and `Make` does that. The handle releases its reference when it goes; `Hand` gives
// it up to a new owner, such as a list whose release callback drops it. Not for COM objects, which start at
// 1 (platform/automation/comref.h). A handle is as thread-bound as the object it holds.
#pragma once

#include <utility>

template <class T>
class CTRef {
  public:
    CTRef() = default;
    CTRef(const CTRef&) = delete;
    CTRef& operator=(const CTRef&) = delete;
    CTRef(CTRef&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    CTRef& operator=(CTRef&& other) noexcept {
        Reset(std::exchange(other.m_p, nullptr));
        return *this;
    }
    ~CTRef() { Reset(); }

    // A new object, with the handle's reference as its first.
    template <class... Args>
    static CTRef Make(Args&&... args) {
        T* object = new T(std::forward<Args>(args)...);
        object->AddRef();
        return CTRef(object);
    }

    // Gives the reference up to a new owner; the handle is empty after it.
    [[nodiscard]] T* Hand() { return std::exchange(m_p, nullptr); }

    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }

  private:
    explicit CTRef(T* held) : m_p(held) {}
    void Reset(T* held = nullptr) {
        T* old = std::exchange(m_p, held);
        if (old) old->Release();
    }

    T* m_p = nullptr;
};
