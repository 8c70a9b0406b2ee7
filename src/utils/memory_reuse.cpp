#include "utils/memory_reuse.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace plovar {

void keepFreedMemoryForReuse() {
#if defined(__GLIBC__)
    // Left to itself the allocator gives freed memory back to the system
    // once the free part passes a threshold, and moves its thresholds as it
    // goes: past some size every large page is taken from the system anew,
    // page by page. Fixed thresholds keep up to 256 MiB free for reuse.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
#endif
}

} // namespace plovar
