/*
 * Both calls reach glibc's allocator only where __GLIBC__ is defined; elsewhere they report false
 * without touching memory.
 */
#include "platform/process/HeapTrim.h"

#include <cstdlib> // defines __GLIBC__ on glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

bool HeapTrim::keepLargeBlocksMapped() {
#if defined(__GLIBC__)
    return mallopt(M_MMAP_THRESHOLD, largeBlockBytes) == 1;
#else
    return false;
#endif
}

bool HeapTrim::releaseFreeMemory() {
#if defined(__GLIBC__)
    return malloc_trim(0) == 1;
#else
    return false;
#endif
}
