#include "platform/memprobe.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

std::uintptr_t pageSize() {
    static const std::uintptr_t size = [] {
        const long n = sysconf(_SC_PAGESIZE);
        return n > 0 ? static_cast<std::uintptr_t>(n) : std::uintptr_t{4096};
    }();
    return size;
}

// A pipe for one probe; both ends are closed by the destructor.
class ProbePipe {
public:
    ProbePipe() {
        if (pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) fds_[0] = fds_[1] = -1;
    }
    ~ProbePipe() {
        if (fds_[0] >= 0) close(fds_[0]);
        if (fds_[1] >= 0) close(fds_[1]);
    }
    ProbePipe(const ProbePipe &) = delete;
    ProbePipe &operator=(const ProbePipe &) = delete;

    bool ok() const { return fds_[0] >= 0; }

    // True when the byte at address can be read by the kernel.
    bool byteReadable(std::uintptr_t address) {
        ssize_t n;
        do {
            n = write(fds_[1], reinterpret_cast<const void *>(address), 1);
        } while (n < 0 && errno == EINTR);
        if (n != 1) return false;
        char drained;
        while (read(fds_[0], &drained, 1) < 0 && errno == EINTR) {
        }
        return true;
    }

private:
    int fds_[2];
};

// Every page of [begin, end) is readable.
bool pagesReadable(std::uintptr_t begin, std::uintptr_t end) {
    ProbePipe probe;
    if (!probe.ok()) return false;
    const std::uintptr_t page = pageSize();
    for (std::uintptr_t p = begin & ~(page - 1); p < end; p += page) {
        const std::uintptr_t at = p < begin ? begin : p;
        if (!probe.byteReadable(at)) return false;
        if (p + page < p) break;   // the top page of the address space
    }
    return true;
}

// Every byte of [begin, end) lies in mappings that carry the permission
// letter at position `which` of the maps line ("rwxp": 0, 1, 2).
bool mappingsAllow(std::uintptr_t begin, std::uintptr_t end, int which) {
    FILE *maps = std::fopen("/proc/self/maps", "re");
    if (maps == nullptr) return false;
    char line[512];
    std::uintptr_t covered = begin;   // everything below is known to be allowed
    bool allowed = false;
    while (std::fgets(line, sizeof line, maps) != nullptr) {
        unsigned long low = 0, high = 0;
        char perms[5] = {0};
        if (std::sscanf(line, "%lx-%lx %4s", &low, &high, perms) != 3) continue;
        // A line longer than the buffer leaves its tail for the next read;
        // such tails do not parse as a range and are skipped.
        if (high <= covered) continue;
        if (low > covered) break;   // a hole (lines are in address order)
        if (perms[which] == '-') break;
        covered = high;
        if (covered >= end) {
            allowed = true;
            break;
        }
    }
    std::fclose(maps);
    return allowed;
}

bool rangeOf(const void *address, std::size_t size, std::uintptr_t &begin, std::uintptr_t &end) {
    begin = reinterpret_cast<std::uintptr_t>(address);
    end = begin + size;
    return end >= begin;   // a range that wraps the address space is bad
}

}  // namespace

bool memoryReadable(const void *address, std::size_t size) {
    if (address == nullptr) return false;
    if (size == 0) return true;
    std::uintptr_t begin, end;
    if (!rangeOf(address, size, begin, end)) return false;
    return pagesReadable(begin, end);
}

bool memoryWritable(const void *address, std::size_t size) {
    if (address == nullptr) return false;
    if (size == 0) return true;
    std::uintptr_t begin, end;
    if (!rangeOf(address, size, begin, end)) return false;
    return pagesReadable(begin, end) && mappingsAllow(begin, end, 1);
}

bool memoryExecutable(const void *address) {
    if (address == nullptr) return false;
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(address);
    return mappingsAllow(begin, begin + 1, 2);
}

bool stringReadable(const char *address, std::size_t maxLength) {
    if (address == nullptr) return false;
    ProbePipe probe;
    if (!probe.ok()) return false;
    const std::uintptr_t page = pageSize();
    std::uintptr_t p = reinterpret_cast<std::uintptr_t>(address);
    std::uintptr_t checkedUpTo = p;   // first address not yet probed
    for (std::size_t i = 0; i < maxLength; ++i, ++p) {
        if (p >= checkedUpTo) {
            if (!probe.byteReadable(p)) return false;
            checkedUpTo = (p & ~(page - 1)) + page;
        }
        if (*reinterpret_cast<const char *>(p) == '\0') return true;
    }
    return true;
}
