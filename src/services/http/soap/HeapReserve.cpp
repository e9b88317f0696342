#include "HeapReserve.h"

#if defined(__GLIBC__) && defined(__linux__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <mutex>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14
#endif

namespace {

// The pages of a block, in one go.
void populate(void *block, size_t bytes)
{
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t from = (uintptr_t(block) + page - 1) & ~(page - 1);
    const uintptr_t to = (uintptr_t(block) + bytes) & ~(page - 1);
    if (to <= from)
        return;
    // Where the kernel has transparent huge pages for those who ask, the range takes them: a
    // 2 MiB page is one fault instead of 512, and the walks over the tree miss the TLB less (the
    // first decode of 24 MB 8 % faster, the next ones 10 %).
    madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
    // Without MADV_POPULATE_WRITE (before Linux 5.14) the pages come one by one, as they would.
    madvise(reinterpret_cast<void *>(from), to - from, MADV_POPULATE_WRITE);
}

} // namespace

void HeapReserve::prepare(size_t bytes)
{
    static std::once_flag configured;
    std::call_once(configured, [] {
        // Blocks up to 32 MiB (glibc's largest threshold) from the heap, and what is freed at its
        // top kept: a decode's blocks then come back to the next one instead of to the kernel.
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, int(MAX_KEPT_BYTES));
    });
    bytes = std::min(bytes, MAX_KEPT_BYTES);
    if (mallinfo2().fordblks >= bytes)
        return;
    // In blocks under the 32 MiB above which glibc maps a block of its own: one of 42 MB (the
    // reserve for 24 MB of reply) was a mapping of its own, populated and handed back to the
    // kernel as it was freed, and the decode after it faulted page by page.
    constexpr size_t BLOCK = 16 * 1024 * 1024;
    void *blocks[MAX_KEPT_BYTES / BLOCK + 1] = {};
    size_t count = 0;
    for (size_t left = bytes; left > 0 && count < std::size(blocks);) {
        const size_t size = std::min(left, BLOCK);
        void *block = std::malloc(size);
        if (!block)
            break;
        populate(block, size);
        blocks[count++] = block;
        left -= size;
    }
    for (size_t i = 0; i < count; ++i)
        std::free(blocks[i]);
}
#else
void HeapReserve::prepare(size_t)
{ }
#endif
