#include "platform/memprobe.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <link.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <mutex>

namespace {

std::uintptr_t pageSize() {
    static const std::uintptr_t size = [] {
        const long n = sysconf(_SC_PAGESIZE);
        return n > 0 ? static_cast<std::uintptr_t>(n) : std::uintptr_t{4096};
    }();
    return size;
}

// The probe pipe of a thread, made at its first probe and closed when the
// thread ends; a child after fork makes its own, as the inherited ends are
// shared with the parent.
class ProbePipe {
public:
    ProbePipe() = default;
    ~ProbePipe() { release(); }
    ProbePipe(const ProbePipe &) = delete;
    ProbePipe &operator=(const ProbePipe &) = delete;

    bool ok() {
        const pid_t self = getpid();
        if (fds_[0] >= 0 && pid_ == self) return true;
        release();
        if (pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) fds_[0] = fds_[1] = -1;
        pid_ = self;
        return fds_[0] >= 0;
    }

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
    void release() {
        if (fds_[0] >= 0) close(fds_[0]);
        if (fds_[1] >= 0) close(fds_[1]);
        fds_[0] = fds_[1] = -1;
    }
    int fds_[2] = {-1, -1};
    pid_t pid_ = 0;
};

ProbePipe &probePipe() {
    thread_local ProbePipe pipe;
    return pipe;
}

// Every page of [begin, end) is readable.
bool pagesReadable(std::uintptr_t begin, std::uintptr_t end) {
    ProbePipe &probe = probePipe();
    if (!probe.ok()) return false;
    const std::uintptr_t page = pageSize();
    for (std::uintptr_t p = begin & ~(page - 1); p < end; p += page) {
        const std::uintptr_t at = p < begin ? begin : p;
        if (!probe.byteReadable(at)) return false;
        if (p + page < p) break;   // the top page of the address space
    }
    return true;
}

// The kernel's question about one mapping of the process (an ioctl on its
// maps file, Linux 6.11 on): the mapping that holds query_addr, its bounds
// and its rights. Only the fields asked for are named; the record is the
// size the kernel expects.
struct MappingQuery {
    std::uint64_t size;
    std::uint64_t queryFlags;
    std::uint64_t queryAddress;
    std::uint64_t start;
    std::uint64_t end;
    std::uint64_t rights;        // 1 read, 2 write, 4 execute, 8 shared
    std::uint64_t pageSize;
    std::uint64_t offset;
    std::uint64_t inode;
    std::uint32_t deviceMajor;
    std::uint32_t deviceMinor;
    std::uint32_t nameSize;      // 0: no name wanted
    std::uint32_t buildIdSize;   // 0: no build id wanted
    std::uint64_t nameAddress;
    std::uint64_t buildIdAddress;
};
constexpr unsigned long kMappingQuery = _IOWR('f', 17, MappingQuery);

// The maps file kept open for the queries, per process (a child after fork
// opens its own). -1 once the kernel has shown it cannot answer them.
class MappingQueries {
public:
    // 1 allowed, 0 not, -1 the kernel cannot say (read the maps file).
    // anonymous: every mapping of the range is readable memory of no file
    // (whose pages are there to read; a file's may lie past its end).
    int allow(std::uintptr_t begin, std::uintptr_t end, int which, bool *anonymous = nullptr) {
        if (anonymous != nullptr) *anonymous = true;
        std::lock_guard<std::mutex> hold(lock_);
        if (unsupported_) return -1;
        const pid_t self = getpid();
        if (fd_ < 0 || pid_ != self) {
            if (fd_ >= 0) close(fd_);
            fd_ = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
            pid_ = self;
            if (fd_ < 0) return -1;
        }
        const std::uint64_t right = std::uint64_t{1} << which;
        for (std::uintptr_t at = begin; at < end;) {
            MappingQuery q;
            std::memset(&q, 0, sizeof q);
            q.size = sizeof q;
            q.queryAddress = at;
            if (ioctl(fd_, kMappingQuery, &q) != 0) {
                if (errno == ENOENT) return 0;   // no mapping holds the address
                if (errno == ENOTTY || errno == EINVAL || errno == EOPNOTSUPP) unsupported_ = true;
                return -1;
            }
            if ((q.rights & right) == 0 || q.end <= at) return 0;
            if (anonymous != nullptr && (q.inode != 0 || q.deviceMajor != 0 || (q.rights & 1) == 0))
                *anonymous = false;
            at = static_cast<std::uintptr_t>(q.end);
        }
        return 1;
    }

private:
    std::mutex lock_;
    int fd_ = -1;
    pid_t pid_ = 0;
    bool unsupported_ = false;
};

MappingQueries &mappingQueries() {
    static MappingQueries queries;
    return queries;
}

// Every byte of [begin, end) lies in mappings that carry the permission
// letter at position `which` of the maps line ("rwxp": 0, 1, 2). The
// kernel answers one mapping at a time where it can; else the maps file
// is read through.
bool mappingsAllow(std::uintptr_t begin, std::uintptr_t end, int which) {
    const int asked = mappingQueries().allow(begin, end, which);
    if (asked >= 0) return asked == 1;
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

// The executable segment of the module this code belongs to (the library,
// or the program it is linked into): mapped with execute rights from the
// module's load to its unload, so for as long as this code can run.
struct CodeRange {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
};

int findOwnSegment(dl_phdr_info *info, std::size_t, void *data) {
    auto *range = static_cast<CodeRange *>(data);
    const auto self = reinterpret_cast<std::uintptr_t>(&findOwnSegment);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) &segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || (segment.p_flags & PF_X) == 0) continue;
        const std::uintptr_t low = info->dlpi_addr + segment.p_vaddr;
        const std::uintptr_t high = low + segment.p_memsz;
        if (self >= low && self < high) {
            range->begin = low;
            range->end = high;
            return 1;
        }
    }
    return 0;
}

const CodeRange &ownCode() {
    static const CodeRange range = [] {
        CodeRange found;
        dl_iterate_phdr(&findOwnSegment, &found);
        return found;
    }();
    return range;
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
    bool anonymous = false;
    const int asked = mappingQueries().allow(begin, end, 1, &anonymous);
    if (asked == 0) return false;
    if (asked == 1) return anonymous || pagesReadable(begin, end);
    return pagesReadable(begin, end) && mappingsAllow(begin, end, 1);
}

bool memoryExecutable(const void *address) {
    if (address == nullptr) return false;
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(address);
    // The engine's own callbacks, which its records carry from layer to
    // layer, are checked without asking the kernel each time.
    const CodeRange &own = ownCode();
    if (begin >= own.begin && begin < own.end) return true;
    return mappingsAllow(begin, begin + 1, 2);
}

bool stringReadable(const char *address, std::size_t maxLength) {
    if (address == nullptr) return false;
    ProbePipe &probe = probePipe();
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
