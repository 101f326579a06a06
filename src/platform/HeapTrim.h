#pragma once

#include <cstddef>

// Gives the heap that the C library keeps after frees back to the system. glibc keeps freed memory
// in its arenas for later allocations, so the resident size of the process stays at its high-water
// mark after a large window has gone; trimming returns every free page, also from the middle of an
// arena. It costs a few milliseconds and frees nothing in use, so call it after a burst of frees (the
// last report window closed), not on every small one.
class HeapTrim {
public:
    // True when memory went back to the system; false when there was none to return or the C
    // library has no such call.
    static bool releaseFreeMemory();

    // Blocks of at least that many bytes are mapped on their own and go back to the system when freed.
    // glibc does so from 128 KiB at first, but raises that bound to the size of each such block freed
    // (up to 32 MiB): after the first save of a heavy day (a buffer of several megabytes) the next
    // ones come from the heap, and a thread's heap arena never gives back the free memory at its end,
    // not even to releaseFreeMemory(). Fixing the bound keeps large buffers out of the arenas. Called
    // once, at start; false when the C library has no such setting.
    static bool mapLargeBlocksFrom(std::size_t bytes);
    // The bound the application sets: a day file's buffer, a heavy day's lists and the report's
    // tables are above it, the many small records below.
    static constexpr std::size_t largeBlockBytes = 256 * 1024;
};
