/*
 * Answers system queries from uname, sysinfo, getrlimit, statvfs and two /proc files, keeping no
 * state between calls. The two readers that fill a struct clear it first, so a failed call leaves
 * zeros and returns -1. procValue supplies the figures sysinfo lacks; when a /proc line cannot be
 * read, the memory reader falls back to another value rather than failing.
 */
#include "platform/sysinfo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

namespace {

// x86-64 user space: 47 bits of virtual address.
constexpr uint64_t kUserAddressSpace = 1ull << 47;

// The value in kB of a "Name:   123 kB" line of a /proc status file, as
// bytes; -1 when the line is missing.
int64_t procValue(const char *file, const char *name) {
    FILE *in = std::fopen(file, "re");
    if (in == nullptr) return -1;
    char line[256];
    int64_t value = -1;
    const size_t nameLength = std::strlen(name);
    while (std::fgets(line, sizeof line, in) != nullptr) {
        // The colon test keeps a longer name that merely starts with the wanted one from matching.
        if (std::strncmp(line, name, nameLength) == 0 && line[nameLength] == ':') {
            value = std::strtoll(line + nameLength + 1, nullptr, 10) * 1024;
            break;
        }
    }
    std::fclose(in);
    return value;
}

}  // namespace

int readOsVersion(OsVersion &out) {
    std::memset(&out, 0, sizeof out);
    struct utsname names;
    if (uname(&names) != 0) return -1;
    std::snprintf(out.platform, sizeof out.platform, "%s", names.sysname);
    std::snprintf(out.extra, sizeof out.extra, "%s", names.version);
    int major = 0, minor = 0, build = 0;
    // A release such as 6.1.0-13-amd64 gives 6, 1 and 0; sscanf stops at the first mismatch, and
    // numbers not reached keep their 0.
    std::sscanf(names.release, "%d.%d.%d", &major, &minor, &build);
    out.major = major;
    out.minor = minor;
    out.build = build;
    return 0;
}

int readMemoryStatus(MemoryStatus &out) {
    std::memset(&out, 0, sizeof out);
    struct sysinfo info;
    if (sysinfo(&info) != 0) return -1;
    const uint64_t unit = info.mem_unit != 0 ? info.mem_unit : 1;
    out.totalPhysical = static_cast<uint64_t>(info.totalram) * unit;
    const int64_t available = procValue("/proc/meminfo", "MemAvailable");
    out.availablePhysical = available >= 0
                                ? static_cast<uint64_t>(available)
                                : (static_cast<uint64_t>(info.freeram) + info.bufferram) * unit;
    // Keeps the percentage below from going under zero, which would wrap in unsigned arithmetic.
    if (out.availablePhysical > out.totalPhysical) out.availablePhysical = out.totalPhysical;
    // With 16 GiB total and 4 GiB available this is 100 - 25 = 75; the division rounds down, so
    // the load rounds up.
    out.loadPercent = out.totalPhysical == 0
                          ? 0
                          : static_cast<int32_t>(100 - out.availablePhysical * 100 / out.totalPhysical);
    out.totalPageFile = static_cast<uint64_t>(info.totalswap) * unit;
    out.availablePageFile = static_cast<uint64_t>(info.freeswap) * unit;

    struct rlimit limit;
    out.totalVirtual = kUserAddressSpace;
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        limit.rlim_cur < kUserAddressSpace)
        out.totalVirtual = limit.rlim_cur;
    const int64_t mapped = procValue("/proc/self/status", "VmSize");
    // The subtraction is unsigned, so it runs only when less is mapped than the limit; an
    // unreadable VmSize also gives 0.
    out.availableVirtual = mapped >= 0 && static_cast<uint64_t>(mapped) < out.totalVirtual
                               ? out.totalVirtual - static_cast<uint64_t>(mapped)
                               : 0;
    return 0;
}

uint32_t fileSystemId(const char *path) {
    struct statvfs fs;
    if (path == nullptr || statvfs(*path != '\0' ? path : ".", &fs) != 0) return 0;
    return static_cast<uint32_t>(fs.f_fsid);
}
