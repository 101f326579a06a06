#pragma once

// How the process gives memory back to the system, in one place. glibc serves a block of
// largeBlockBytes or more from a mapping of its own, unmapped the moment it is freed; smaller ones come
// from its heap arenas, which keep freed memory for later allocations, so the resident size stays at
// its high-water mark after a burst of small frees (a large window gone) until the heap is trimmed.
class HeapTrim {
public:
    // glibc's default threshold for a mapping of a block's own (128 KiB).
    static constexpr int largeBlockBytes = 128 * 1024;

    // Fixes the threshold at largeBlockBytes. By default glibc raises it to the size of every mapped
    // block that is freed (up to 32 MiB), after which blocks that large come from the heap and stay
    // resident after their free: one browser session file read would leave its megabytes in a pool
    // thread's arena, which no trim gives back from its top. Fixing it also fixes the size of free
    // heap top that free() gives back by itself. Called once, first thing in main (and by the
    // benchmarks that measure as the application runs), before any thread starts. False where the C
    // library has no such switch.
    static bool keepLargeBlocksMapped();

    // Gives every free page of the heap back, also from the middle of an arena. It costs a few
    // milliseconds and frees nothing in use, so call it after a burst of frees (the last report window
    // closed), not on every small one. True when memory went back; false when there was none to
    // return or the C library has no such call.
    static bool releaseFreeMemory();
};
