// Builders: work on a case's objects on threads beside the caller's.
//
// Every framework object belongs to the thread that uses it, and nothing locks an object. An
// import may still give disjoint objects their values on several threads at once (each stream of
// a network its heat contents, say): BuildBeside runs such work and waits for it.
//
// Promises:
// - `work(i)` runs once for every i in [0, count), on up to `threads` threads, the caller's among
//   them; BuildBeside returns when all have returned. The first exception a call throws is thrown
//   again on the caller's thread after every thread has stopped (calls not yet started are then
//   left out). With one thread, or a thread that cannot be started, the caller does the work.
// - While it runs, the framework's shared tables (the interned texts, the values' labels) are
//   taken under a lock, and each thread takes memory for values, items and texts from pools and a
//   region of its own (blockpool.h). The blocks of a thread that ends stay where they are.
// - The caller promises that no two calls touch one object, and that nothing else uses the
//   framework meanwhile. The work may read anything that no call writes.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>

// Thread-local storage of the framework's libraries, reached without a call: they are loaded
// with the program, never opened later.
#define CORVEL_THREAD_LOCAL thread_local __attribute__((tls_model("initial-exec")))

void BuildBeside(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work);

// Work made ahead of its use: `work(i)` runs for every i in [0, count) on up to `threads - 1`
// threads beside the caller, taken in order of i, while the caller runs `take(i)` for i = 0, 1,
// 2, ... in turn, each once work(i) has returned (all that work(i) wrote is then seen). take
// answers false to stop: take is not called again and the work not yet started is left out.
// BuildAhead returns when every thread has stopped; the first exception of a work or of take is
// thrown again then (take is not called for an index whose work threw, nor after). With one
// thread, or none that could be started, the caller runs work(i) itself just before take(i).
// While it runs, the shared tables are locked as for BuildBeside; the caller promises that take
// touches no object that a work not yet taken touches.
void BuildAhead(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work,
                const std::function<bool(std::size_t)>& take);

// `beside` on a thread of its own while the caller's thread runs `here`; returns when both have
// returned, the shared tables locked meanwhile as for BuildBeside. An exception of either is thrown
// again then (`beside`'s first). Without a thread to be had, the caller runs `beside`, then `here`.
// The caller promises that the two touch no object in common.
void BuildBesideCaller(const std::function<void()>& beside, const std::function<void()>& here);

// How many threads BuildBeside should use: one fewer than the cores, at most 8 (at least 1, the
// caller alone), or fewer when LimitBuilderThreads says so.
unsigned BuilderThreads();
// The most threads BuilderThreads answers from now on; 0 lifts the limit. Tests compare the work
// done beside the caller with the caller's alone.
void LimitBuilderThreads(unsigned most);

// How many BuildBeside calls run now: while any does, the shared tables are locked.
inline std::atomic<int> g_buildersRunning{0};
