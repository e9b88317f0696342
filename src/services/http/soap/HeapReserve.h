#pragma once

#include <cstddef>

// Pages for a large decode, taken from the kernel in one go before it starts. A decode writes its
// tree and records into fresh heap, and a page first written costs a fault (some 2.7 us each on
// the build machine's virtual processors, a third of a first decode's time); asked for as one
// range (MADV_POPULATE_WRITE, in huge pages where the kernel offers them) the same pages cost half
// that, and once the heap holds them they stay for the next decode (glibc's heap is told to keep
// what it is given, up to MAX_KEPT_BYTES, and to serve allocations up to 32 MiB from itself). Where
// the heap holds that much free memory already, nothing is done. glibc on Linux only; elsewhere
// prepare() does nothing.
class HeapReserve
{
public:
    static constexpr size_t MAX_KEPT_BYTES = 64 * 1024 * 1024;

    // Free heap of at least `bytes` (at most MAX_KEPT_BYTES) for what follows.
    static void prepare(size_t bytes);
};
