// LiveObjects: how many objects of a kind are alive, for the leak checks of the tests.
//
// Objects are made and released on builder threads too (builders.h): each thread counts its own,
// and a builder adds its count to the kind's total when it ends, so that the total is exact once
// the builders are done.
#pragma once

#include <atomic>

#include "platform/framework/builders.h"

template <class Kind>
class LiveObjects {
  public:
    static void Made() { ++t_count; }
    static void Gone() { --t_count; }
    static long Now() { return t_count + s_retired.load(std::memory_order_relaxed); }
    // The calling thread's count, added to the total as the thread stops counting.
    static void Retire() {
        s_retired.fetch_add(t_count, std::memory_order_relaxed);
        t_count = 0;
    }

  private:
    static constinit inline CORVEL_THREAD_LOCAL long t_count = 0;
    static constinit inline std::atomic<long> s_retired{0};
};

// Every kind's count of the calling thread, retired (builders.cpp calls it as a builder ends).
void RetireLiveCounts();
