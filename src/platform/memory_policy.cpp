#include "memory_policy.h"

#include <cstddef>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void MemoryPolicy::keepFreedMemory()
{
#if defined(__GLIBC__)
    // Blocks up to 32 MB (the most the C library allows here) come from
    // the heap and return to it; the heap gives memory back to the system
    // only when 256 MB lie free at its end.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
#endif
}
