#pragma once

// The memory figures of the bench programs that measure one moment of the application: the resident
// size and its high-water mark from /proc/self/status, the mark reset through /proc/self/clear_refs
// (writing "5" sets VmHWM to the resident size of now), and the load of the machine beside them.
// Each figure is printed as one line "name: value KB (target ≤ N KB)", which bench/tray-floor.sh reads.

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace peakmemory {

// A "kB" field of /proc/self/status (VmHWM, VmRSS); -1 when it cannot be read.
inline long long statusKilobytes(const char* field) {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) {
        return -1;
    }
    char line[256];
    long long value = -1;
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
            value = std::atoll(line + length + 1);
            break;
        }
    }
    std::fclose(status);
    return value;
}

// Sets the high-water mark to the resident size of now; false when the kernel refused.
inline bool resetPeak() {
    std::FILE* refs = std::fopen("/proc/self/clear_refs", "w");
    if (!refs) {
        return false;
    }
    const bool written = std::fputs("5", refs) >= 0;
    return std::fclose(refs) == 0 && written;
}

// The three load averages of /proc/loadavg ("0.52 0.71 0.80").
inline void printLoad(std::FILE* out) {
    double one = 0;
    double five = 0;
    double fifteen = 0;
    std::FILE* load = std::fopen("/proc/loadavg", "r");
    if (load) {
        if (std::fscanf(load, "%lf %lf %lf", &one, &five, &fifteen) != 3) {
            one = five = fifteen = 0;
        }
        std::fclose(load);
    }
    std::fprintf(out, "load: %.2f %.2f %.2f\n", one, five, fifteen);
}

// "name: value KB (target ≤ N KB)"; whether the value meets the target.
inline bool printFigure(std::FILE* out, const char* name, long long kilobytes, long long targetKilobytes) {
    std::fprintf(out, "%s: %lld KB (target \u2264 %lld KB)\n", name, kilobytes, targetKilobytes);
    return kilobytes <= targetKilobytes;
}

} // namespace peakmemory
