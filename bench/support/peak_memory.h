// peak_memory.h: the process's peak resident memory, for benchmarks that report what a case held.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Resets the peak (VmHWM) to what is resident now: writing 5 to clear_refs does.
inline void ResetPeakResident()
{
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// The peak resident memory since the last reset, in MB; 0 where /proc cannot tell.
inline double PeakResidentMb()
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr) return 0;
    char line[256];
    double kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::atof(line + 6);
    std::fclose(f);
    return kb / 1024;
}
