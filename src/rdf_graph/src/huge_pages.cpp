/*
 * Passes paging advice to the kernel through madvise and ignores its result, so a refusal changes
 * nothing for the caller.
 */
#include "huge_pages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace rdf::detail {

void adviseHugePages(const void *begin, std::size_t bytes) noexcept {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    const auto from = reinterpret_cast<std::uintptr_t>(begin);
    // Rounds the start up and the end down: 4 MiB starting at 1 MiB leaves only 2 to 4 MiB to
    // advise.
    const std::uintptr_t first = (from + hugePageSize - 1) & ~(hugePageSize - 1);
    const std::uintptr_t last = (from + bytes) & ~(hugePageSize - 1);
    if (first < last)
        madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
#else
    (void)begin;
    (void)bytes;
#endif
}

void populatePages(void *begin, std::size_t bytes) noexcept {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    madvise(begin, bytes, MADV_POPULATE_WRITE);
#else
    (void)begin;
    (void)bytes;
#endif
}

} // namespace rdf::detail
