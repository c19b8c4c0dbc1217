// Reference counting for the framework's shared objects (strings, values, items, lists).
//
// A new object has count 0. `AddRef` raises the count; `Release` lowers it and deletes the
// object when it reaches 0 (or would go below). Whoever creates an object takes one reference
// before handing it to a collection or case, and releases its own reference when done.
// Copying an object never copies its count.
#pragma once

#include <cstdint>

class Createable {
  public:
    long AddRef() { return ++m_nRefs; }
    long Release() {
        long n = --m_nRefs;
        // The compiler may guess the object's type here and inline a branch that frees it as a bare
        // Createable; that branch never runs (every object is of a derived class, whose own
        // deleting destructor, with its own operator delete, is called), but GCC warns about it.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
        if (n <= 0) delete this;
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
        return n < 0 ? 0 : n;
    }
    long GetRefCount() const {
        return m_nRefs;
    }

  protected:
    Createable() = default;
    Createable(const Createable&) {}
    Createable& operator=(const Createable&) {
        return *this;
    }
    virtual ~Createable() = default;

  private:
    // 32 bits, so that a derived object's first small fields share the word with the count.
    std::int32_t m_nRefs = 0;
};
