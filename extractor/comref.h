// An owning reference to a COM object: releases it when replaced or destroyed.
#pragma once

#include <utility>

namespace extrabridge {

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
    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

  private:
    T* m_p = nullptr;
};

}  // namespace extrabridge
