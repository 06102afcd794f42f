// What the system tells about itself, for the system information text of the
// log header and of reports: the operating system's name and version (from
// uname) and the memory status (from sysinfo, /proc/meminfo and the
// process's own address space), and the identity of a file system.
#ifndef PLATFORM_SYSINFO_H
#define PLATFORM_SYSINFO_H

#include <cstdint>

struct OsVersion {
    char platform[65];   // "Linux"
    int32_t major;
    int32_t minor;
    int32_t build;       // the third number of the release, 0 when none
    char extra[257];     // the kernel's version text ("#1 SMP ...")
};

struct MemoryStatus {
    int32_t loadPercent;        // share of physical memory in use, 0 to 100
    uint64_t totalPhysical;     // bytes
    uint64_t availablePhysical;
    uint64_t totalPageFile;     // swap space
    uint64_t availablePageFile;
    uint64_t totalVirtual;      // the process's address space limit
    uint64_t availableVirtual;  // what the process has not mapped yet
};

// 0, or -1 (fields cleared) when the system does not answer.
int readOsVersion(OsVersion &out);
int readMemoryStatus(MemoryStatus &out);
// The low 32 bits of the identity of the file system that holds the path;
// 0 when it cannot be found out.
uint32_t fileSystemId(const char *path);

#endif
