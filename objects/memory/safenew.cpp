#include "objects/memory/safenew.h"

#include "objects/memory/safenewhooks.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <mutex>
#include <ostream>
#include <sstream>
#include <unistd.h>

namespace {

constexpr uint32_t kLiveMark = 0x5858;
constexpr uint32_t kFreedMark = 0x5959;
constexpr unsigned char kGuard = 'w';
constexpr std::size_t kTrailer = 2;  // guard byte and one zero byte
constexpr std::size_t kReserveBlock = 32000;
constexpr std::size_t kQuarantineSlots = 64;

// The header in front of every block's data. The first nine fields are the
// block's record; the links chain the live blocks so that the heap check
// and the heap summary can walk them.
struct BlockHeader {
    uint32_t mark;
    int32_t size;
    const char *module;
    const char *call;
    int32_t serial;
    int32_t sinceCaller;
    int32_t line;
    uint32_t shard;   // the list the block is on
    uint32_t spare;
    BlockHeader *prev;
    BlockHeader *next;
};
static_assert(sizeof(BlockHeader) <= SafeNew::kHeaderSize, "header grew beyond its room");
static_assert(SafeNew::kHeaderSize % 16 == 0, "data must stay 16-byte aligned");
static_assert(alignof(std::max_align_t) >= 16, "the C heap must give 16-byte alignment");

struct CallerRecord {
    int32_t serial = 0;
    const char *module = nullptr;
    int32_t line = 0;
    const char *call = "";
    int32_t sinceCaller = 0;
};

thread_local CallerRecord caller;

// The allocator's lock. Its holders stay only for a few pointer moves
// (a heap walk aside), so a thread that finds it taken spins a while
// before it sleeps: with several threads allocating, sleeping and waking
// at every meeting would cost more than the work it guards.
class AllocatorLock {
public:
    AllocatorLock()
    {
        pthread_mutexattr_t attributes;
        pthread_mutexattr_init(&attributes);
        pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ADAPTIVE_NP);
        pthread_mutex_init(&mutex_, &attributes);
        pthread_mutexattr_destroy(&attributes);
    }
    AllocatorLock(const AllocatorLock &) = delete;
    AllocatorLock &operator=(const AllocatorLock &) = delete;
    void lock() { pthread_mutex_lock(&mutex_); }
    void unlock() { pthread_mutex_unlock(&mutex_); }

private:
    pthread_mutex_t mutex_;
};

// One part of the live blocks with its own lock: each thread allocates on
// its own part, so that threads allocating at once seldom meet. A block
// stays on the part it was allocated on until it is released, from any
// thread.
struct Shard {
    AllocatorLock lock;
    BlockHeader live{};  // sentinel of the circular live list
    BlockHeader kept{};  // sentinel of blocks whose release failed
    bool listsReady = false;
    int64_t liveBlocks = 0;
    int64_t liveBytes = 0;
    int64_t allocations = 0;
    int64_t releases = 0;
    BlockHeader *quarantine[kQuarantineSlots] = {};
    std::size_t quarantineNext = 0;

    void ensureLists()
    {
        if (!listsReady) {
            live.prev = live.next = &live;
            kept.prev = kept.next = &kept;
            listsReady = true;
        }
    }
};

constexpr uint32_t kShards = 16;

// Process-wide state of the allocator: the parts, each guarded by its own
// lock, and the rest guarded by `lock` (taken before any part's lock when
// both are needed); the report counters are atomics, and the raw functions
// and the reserve flag are read without the lock once set.
struct AllocatorState {
    AllocatorLock lock;
    Shard shards[kShards];
    void *reserve[2] = {nullptr, nullptr};
    std::atomic<bool> reserveHeld{false};
    std::string errorLog;
    std::atomic<SafeNew::RawAlloc> rawAlloc{std::calloc};
    std::atomic<SafeNew::RawFree> rawFree{std::free};
};

std::atomic<uint32_t> nextShard{0};
thread_local uint32_t threadShard = kShards;

std::atomic<int32_t> reportCount{0};
std::atomic<bool> reporting{false};

// Never destroyed: blocks may be released by other objects' destructors at
// process exit, after this file's statics would be gone.
AllocatorState &state()
{
    static AllocatorState *s = new AllocatorState();
    return *s;
}

// The calling thread's part.
uint32_t ownShard()
{
    if (threadShard == kShards)
        threadShard = nextShard.fetch_add(1, std::memory_order_relaxed) % kShards;
    return threadShard;
}

// Every part locked, in order, for a walk over all blocks.
class AllShards {
public:
    explicit AllShards(AllocatorState &s) : s_(s)
    {
        for (Shard &shard : s_.shards) {
            shard.lock.lock();
            shard.ensureLists();
        }
    }
    ~AllShards()
    {
        for (uint32_t i = kShards; i-- > 0;)
            s_.shards[i].lock.unlock();
    }
    AllShards(const AllShards &) = delete;
    AllShards &operator=(const AllShards &) = delete;

private:
    AllocatorState &s_;
};

BlockHeader *headerOf(const void *data)
{
    return reinterpret_cast<BlockHeader *>(
        const_cast<unsigned char *>(static_cast<const unsigned char *>(data)) - SafeNew::kHeaderSize);
}

unsigned char *dataOf(BlockHeader *header)
{
    return reinterpret_cast<unsigned char *>(header) + SafeNew::kHeaderSize;
}

void linkBefore(BlockHeader *sentinel, BlockHeader *header)
{
    header->next = sentinel;
    header->prev = sentinel->prev;
    sentinel->prev->next = header;
    sentinel->prev = header;
}

void unlink(BlockHeader *header)
{
    header->prev->next = header->next;
    header->next->prev = header->prev;
    header->prev = header->next = nullptr;
}

std::string defaultErrorLog()
{
    const char *dir = std::getenv("TMPDIR");
    std::string path = (dir != nullptr && dir[0] != '\0') ? dir : "/tmp";
    if (path.back() != '/')
        path += '/';
    return path + "TEXTROVA.ERR";
}

// REQUIRES: the state lock is held.
int32_t checkLocked(const BlockHeader *header)
{
    if (header->mark == kFreedMark)
        return SafeNew::kClosed;
    if (header->mark != kLiveMark || header->size < 0 || header->prev == nullptr ||
        header->next == nullptr || header->prev->next != header || header->next->prev != header)
        return SafeNew::kGarbage;
    const unsigned char *data = reinterpret_cast<const unsigned char *>(header) + SafeNew::kHeaderSize;
    if (data[header->size] != kGuard)
        return SafeNew::kOverrun;
    return SafeNew::kSound;
}

// The raw allocation step: keeps the emergency reserve and gives it up once
// to get through a low-memory moment.
void *rawBlock(std::size_t total)
{
    AllocatorState &s = state();
    const SafeNew::RawAlloc rawAlloc = s.rawAlloc.load();
    if (!s.reserveHeld.load()) {
        std::lock_guard<AllocatorLock> guard(s.lock);
        if (!s.reserveHeld.load()) {
            const SafeNew::RawFree rawFree = s.rawFree.load();
            s.reserve[0] = rawAlloc(1, kReserveBlock);
            s.reserve[1] = rawAlloc(1, kReserveBlock);
            if (s.reserve[0] != nullptr && s.reserve[1] != nullptr) {
                s.reserveHeld = true;
            } else {
                rawFree(s.reserve[0]);
                rawFree(s.reserve[1]);
                s.reserve[0] = s.reserve[1] = nullptr;
            }
        }
    }
    void *block = rawAlloc(1, total);
    if (block == nullptr) {
        bool gaveUp = false;
        {
            std::lock_guard<AllocatorLock> guard(s.lock);
            if (s.reserveHeld.load()) {
                const SafeNew::RawFree rawFree = s.rawFree.load();
                rawFree(s.reserve[0]);
                rawFree(s.reserve[1]);
                s.reserve[0] = s.reserve[1] = nullptr;
                s.reserveHeld = false;
                gaveUp = true;
            }
        }
        if (gaveUp) {
            hookLogEvent("Low memory!");
            hookShowError("Warning -- memory is very low!");
            block = rawAlloc(1, total);
        }
    }
    if (block == nullptr)
        hookLogEvent("Out of memory!");
    return block;
}

const char *typeText(int32_t code)
{
    switch (code) {
    case SafeNew::kOutOfMemory: return "(out of memory)";
    case SafeNew::kGarbage: return "(Garbage)";
    case SafeNew::kClosed: return "(closed)";
    case SafeNew::kOverrun: return "(overrun)";
    default: return "(unknown)";
    }
}

const char *stateText(int32_t code)
{
    switch (code) {
    case SafeNew::kSound: return "(ok)";
    case SafeNew::kOverrun: return "(over)";
    case SafeNew::kClosed: return "(free)";
    default: return "(unk)";
    }
}

// The module's short name: the part after its last separator, the name cut
// to 8 characters and the extension to 3, unprintable characters as '*'.
std::string shortModuleName(const char *module)
{
    if (module == nullptr)
        return "(no module)";
    const char *start = module;
    for (const char *p = module; *p != '\0'; ++p)
        if (*p == '\\' || *p == '/')
            start = p + 1;
    std::string name(start);
    std::string extension;
    const std::size_t dot = name.find('.');
    if (dot != std::string::npos) {
        extension = name.substr(dot + 1, 3);
        name = name.substr(0, std::min<std::size_t>(dot, 8)) + "." + extension;
    } else {
        name = name.substr(0, 8);
    }
    for (char &c : name)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
            c = '*';
    return name;
}

// "%4d: %4s%-16s %5ldb %6s". An unrecognised header's module pointer is not
// followed: nothing in it can be trusted.
std::string describeBlock(const BlockHeader *header, int32_t code)
{
    const int32_t serial = (header->serial > 9999 || header->serial < 0) ? 9999 : header->serial;
    char since[16] = "    ";
    if (header->sinceCaller != 0)
        std::snprintf(since, sizeof since, "%3d+", static_cast<int>(header->sinceCaller));
    const int32_t line = (header->line > 9999 || header->line < 0) ? 9999 : header->line;
    const std::string module =
        shortModuleName(code == SafeNew::kGarbage ? nullptr : header->module);
    char site[64];
    std::snprintf(site, sizeof site, "%s#%d", module.c_str(), static_cast<int>(line));
    const int32_t size = (header->size > 99999 || header->size < 0) ? 99999 : header->size;
    char text[128];
    std::snprintf(text, sizeof text, "%4d: %4s%-16s %5ldb %6s", static_cast<int>(serial), since,
                  site, static_cast<long>(size), stateText(code));
    return text;
}

// Lines of 16 bytes from `start` rounded down to `start + count` rounded up;
// positions at or behind the end are blank.
void hexDump(std::string &out, const unsigned char *data, int32_t start, int32_t count)
{
    const int32_t end = start + count;
    const int32_t first = start - start % 16;
    const int32_t last = (end + 15) / 16 * 16;
    char cell[16];
    for (int32_t lineStart = first; lineStart < last; lineStart += 16) {
        std::snprintf(cell, sizeof cell, "%4.4x: ", static_cast<unsigned>(lineStart));
        out += cell;
        std::string printable;
        for (int32_t i = lineStart; i < lineStart + 16; ++i) {
            if (i < end) {
                std::snprintf(cell, sizeof cell, "%2.2x ", data[i]);
                out += cell;
                printable += (data[i] >= 0x20 && data[i] <= 0x7E) ? static_cast<char>(data[i]) : '.';
            } else {
                out += "   ";
                printable += ' ';
            }
        }
        out += "   ";
        out += printable;
        out += "\r\n";
    }
}

void appendToFile(const std::string &path, const std::string &text)
{
    // Never through a symbolic link: the default folder is shared.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const char *p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    ::close(fd);
}

void writeReport(int32_t number, const char *message, const BlockHeader *header, int32_t code);

// A memory error: shown on the error channel and written to the error log,
// at most kMaxReports times a process, never from inside another report. A
// report that cannot get the memory for its texts is skipped.
void reportError(const char *message, const BlockHeader *header, int32_t code)
{
    if (reporting.exchange(true))
        return;
    if (reportCount.load() >= SafeNew::kMaxReports) {
        reporting.store(false);
        return;
    }
    const int32_t number = reportCount.fetch_add(1) + 1;
    try {
        writeReport(number, message, header, code);
    } catch (...) {
    }
    reporting.store(false);
}

void writeReport(int32_t number, const char *message, const BlockHeader *header, int32_t code)
{
    const std::string item = header != nullptr ? describeBlock(header, code) : "(Null)";
    const char *type = typeText(code);
    const char *text = message != nullptr ? message : "(none)";
    const char *call = caller.call != nullptr ? caller.call : "";
    const char *module = caller.module != nullptr ? caller.module : "(none)";

    std::string shown = "Memory error.  Type: ";
    shown += type;
    shown += " Message: ";
    shown += text;
    shown += "\nCall= ";
    shown += call;
    shown += " Module= ";
    shown += module;
    shown += " line= " + std::to_string(caller.line) + ".\nItem = {" + item + "} ";
    hookShowError(shown.c_str());

    const std::string path = SafeNew::errorLogPath();
    const std::string rule43(43, '=');
    std::string log;
    if (number == 1)
        log += std::string(72, '#') + "\r\n";
    char now[64];
    hookDateTimeText(now, sizeof now);
    log += rule43 + "\r\n";
    log += std::string("Memory error detected ") + now + "\r\n";
    log += rule43 + "\r\n";
    log += "Error #: " + std::to_string(number) + "\r\n";
    log += std::string("Type:    ") + type + "\r\n";
    log += std::string("Message: ") + text + "\r\n";
    log += std::string("Call:    ") + call + " at " + module + " line " +
           std::to_string(caller.line) + "\r\n";
    log += "Item:    {" + item + "}\r\n\r\n";
    appendToFile(path, log);

    std::string data;
    // The bytes of an unrecognised block are not dumped: its size is not
    // known to be true.
    if (header != nullptr && code != SafeNew::kGarbage && header->size >= 1 && header->size <= 999) {
        const unsigned char *bytes = reinterpret_cast<const unsigned char *>(header) + SafeNew::kHeaderSize;
        data += "Data:\r\n";
        hexDump(data, bytes, 0, std::min<int32_t>(header->size, 80));
        if (header->size > 80) {
            data += "     ...\r\n";
            hexDump(data, bytes, header->size - 80, 80);
        }
    }
    char system[1024];
    hookSystemInfoText(system, sizeof system);
    data += "\r\n";
    data += system;
    data += "\r\n\r\n";
    appendToFile(path, data);

    if (number <= 3) {
        std::ostringstream history;
        history << "Allocation History\r\n" << std::string(18, '=') << "\r\n";
        heapStatusReport(history);
        appendToFile(path, history.str());
    }
}

struct HeapSummary {
    SafeNew::HeapState state;
    int64_t usedEntries, largestUsed, totalUsed;
    int64_t freeEntries, largestFree, totalFree;
};

// The live blocks stand for the used entries; the C library's own figures
// give the free ones (it does not tell its largest free chunk, so the
// releasable top of the heap stands for it).
HeapSummary heapSummary()
{
    HeapSummary summary{};
    summary.state = SafeNew::heapCheck();
    const SafeNew::Counts counts = SafeNew::counts();
    summary.usedEntries = counts.liveBlocks;
    summary.largestUsed = counts.largestLive;
    summary.totalUsed = counts.liveBytes;
    const struct mallinfo2 info = mallinfo2();
    summary.freeEntries = static_cast<int64_t>(info.ordblks + info.smblks);
    summary.largestFree = static_cast<int64_t>(info.keepcost);
    summary.totalFree = static_cast<int64_t>(info.fordblks + info.fsmblks);
    return summary;
}

const char *heapStateText(SafeNew::HeapState heap)
{
    switch (heap) {
    case SafeNew::HeapState::Ok: return "Heapcheck() reports... heap OK";
    case SafeNew::HeapState::Empty: return "Heapcheck() reports... heap EMPTY";
    case SafeNew::HeapState::Corrupt: return "Heapcheck() reports... heap CORRUPT";
    default: return "Heapcheck() returns... GARBAGE";
    }
}

}  // namespace

void SafeNew::setCaller(const char *module, int32_t line, const char *call) noexcept
{
    caller.module = module;
    caller.line = line;
    caller.call = call != nullptr ? call : "";
    caller.sinceCaller = 0;
}

int32_t SafeNew::objectSize(std::size_t requested) noexcept
{
    if (requested > static_cast<std::size_t>(INT32_MAX))
        return -1;
    std::size_t size = requested;
    if (size < 128)
        size *= 2;
    if (size < 16)
        size = 16;
    return static_cast<int32_t>(size);
}

void *SafeNew::alloc(int32_t size) noexcept
{
    if (size < 0) {
        char text[80];
        std::snprintf(text, sizeof text, "SafeNew::alloc -- bad length %ld", static_cast<long>(size));
        hookShowError(text);
        return nullptr;
    }
    const std::size_t total = static_cast<std::size_t>(size) + kHeaderSize + kTrailer;
    void *raw = rawBlock(total);
    if (raw == nullptr) {
        char text[80];
        std::snprintf(text, sizeof text, "alloc(%ld) failed", static_cast<long>(size));
        reportError(text, nullptr, kOutOfMemory);
        return nullptr;
    }
    BlockHeader *header = static_cast<BlockHeader *>(raw);
    header->mark = kLiveMark;
    header->size = size;
    header->module = caller.module;
    header->call = caller.call;
    header->line = caller.line;
    header->sinceCaller = caller.sinceCaller++;
    header->serial = caller.serial++;
    unsigned char *data = dataOf(header);
    data[size] = kGuard;
    const uint32_t part = ownShard();
    header->shard = part;
    Shard &shard = state().shards[part];
    {
        std::lock_guard<AllocatorLock> guard(shard.lock);
        shard.ensureLists();
        linkBefore(&shard.live, header);
        ++shard.liveBlocks;
        shard.liveBytes += size;
        ++shard.allocations;
    }
    return data;
}

void *SafeNew::allocObject(std::size_t requested)
{
    void *data = allocObject(requested, std::nothrow);
    if (data == nullptr)
        throw std::bad_alloc();
    return data;
}

void *SafeNew::allocObject(std::size_t requested, const std::nothrow_t &) noexcept
{
    const int32_t size = objectSize(requested);
    if (size < 0) {
        char text[80];
        std::snprintf(text, sizeof text, "alloc(%zu) failed", requested);
        reportError(text, nullptr, kOutOfMemory);
        return nullptr;
    }
    return alloc(size);
}

void SafeNew::release(void *data) noexcept
{
    if (data == nullptr)
        return;
    BlockHeader *header = headerOf(data);
    AllocatorState &s = state();
    int32_t code = kGarbage;
    BlockHeader *evicted = nullptr;
    // A header that names no part is no block of ours.
    if (header->shard < kShards) {
        Shard &shard = s.shards[header->shard];
        std::lock_guard<AllocatorLock> guard(shard.lock);
        shard.ensureLists();
        code = checkLocked(header);
        if (code == kSound) {
            unlink(header);
            header->mark = kFreedMark;
            --shard.liveBlocks;
            shard.liveBytes -= header->size;
            ++shard.releases;
            // Held back a while, so that a second release still finds the mark.
            evicted = shard.quarantine[shard.quarantineNext];
            shard.quarantine[shard.quarantineNext] = header;
            shard.quarantineNext = (shard.quarantineNext + 1) % kQuarantineSlots;
            if (evicted != nullptr)
                s.rawFree.load()(evicted);
        } else if (code == kOverrun) {
            // Kept, not given back; moved aside so that later heap checks do
            // not report it again.
            unlink(header);
            linkBefore(&shard.kept, header);
        }
    }
    ++caller.sinceCaller;
    if (code != kSound)
        reportError("free", header, code);
}

int32_t SafeNew::verify(const void *data, const char *message) noexcept
{
    const int32_t code = data != nullptr ? checkBlock(data) : kGarbage;
    if (code == kSound)
        return 1;
    reportError(message, data != nullptr ? headerOf(data) : nullptr, code);
    return 0;
}

int32_t SafeNew::checkBlock(const void *data) noexcept
{
    const BlockHeader *header = headerOf(data);
    if (header->shard >= kShards)
        return kGarbage;
    Shard &shard = state().shards[header->shard];
    std::lock_guard<AllocatorLock> guard(shard.lock);
    shard.ensureLists();
    return checkLocked(header);
}

void SafeNew::setErrorLogPath(const char *path)
{
    AllocatorState &s = state();
    std::lock_guard<AllocatorLock> guard(s.lock);
    s.errorLog = path != nullptr ? path : "";
}

std::string SafeNew::errorLogPath()
{
    AllocatorState &s = state();
    std::lock_guard<AllocatorLock> guard(s.lock);
    if (s.errorLog.empty())
        s.errorLog = defaultErrorLog();
    return s.errorLog;
}

SafeNew::Counts SafeNew::counts() noexcept
{
    AllocatorState &s = state();
    AllShards all(s);
    Counts counts{};
    for (const Shard &shard : s.shards) {
        counts.liveBlocks += shard.liveBlocks;
        counts.liveBytes += shard.liveBytes;
        for (const BlockHeader *h = shard.live.next; h != &shard.live; h = h->next)
            counts.largestLive = std::max<int64_t>(counts.largestLive, h->size);
        for (const BlockHeader *h = shard.kept.next; h != &shard.kept; h = h->next)
            counts.largestLive = std::max<int64_t>(counts.largestLive, h->size);
        counts.allocations += shard.allocations;
        counts.releases += shard.releases;
    }
    counts.reports = reportCount.load();
    return counts;
}

SafeNew::HeapState SafeNew::heapCheck() noexcept
{
    AllocatorState &s = state();
    int64_t total = 0;
    bool corrupt = false;
    // Part by part: each part's list is whole under its own lock, and the
    // other threads allocate on meanwhile.
    for (Shard &shard : s.shards) {
        std::lock_guard<AllocatorLock> guard(shard.lock);
        shard.ensureLists();
        int64_t walked = 0;
        const BlockHeader *h = shard.live.next;
        while (h != &shard.live) {
            if (h == nullptr || walked > shard.liveBlocks)
                return HeapState::Garbage;
            const int32_t code = checkLocked(h);
            if (code == kGarbage)
                return HeapState::Garbage;
            if (code != kSound)
                corrupt = true;
            ++walked;
            h = h->next;
        }
        for (const BlockHeader *k = shard.kept.next; k != &shard.kept; k = k->next)
            ++walked;
        if (walked != shard.liveBlocks)
            return HeapState::Garbage;
        total += walked;
    }
    if (corrupt)
        return HeapState::Corrupt;
    return total == 0 ? HeapState::Empty : HeapState::Ok;
}

void SafeNew::setRawAllocator(RawAlloc rawAlloc, RawFree rawFree) noexcept
{
    AllocatorState &s = state();
    std::lock_guard<AllocatorLock> guard(s.lock);
    AllShards all(s);
    const RawFree oldFree = s.rawFree.load();
    // Blocks held back were taken from the old allocator: give them back now.
    for (Shard &shard : s.shards) {
        for (BlockHeader *&held : shard.quarantine) {
            if (held != nullptr)
                oldFree(held);
            held = nullptr;
        }
    }
    if (s.reserveHeld.load()) {
        oldFree(s.reserve[0]);
        oldFree(s.reserve[1]);
        s.reserve[0] = s.reserve[1] = nullptr;
        s.reserveHeld = false;
    }
    s.rawAlloc = rawAlloc != nullptr ? rawAlloc : std::calloc;
    s.rawFree = rawFree != nullptr ? rawFree : std::free;
}

int32_t memCheck(const char *module, int32_t line, const char *message) noexcept
{
    const char *text = message != nullptr ? message : "(none)";
    hookLogEvent((std::string("memCheck... ") + text).c_str());
    const SafeNew::HeapState heap = SafeNew::heapCheck();
    const char *problem = nullptr;
    if (heap == SafeNew::HeapState::Corrupt)
        problem = "Heap corrupted";
    else if (heap == SafeNew::HeapState::Garbage)
        problem = "Heapcheck returned garbage";
    if (problem != nullptr) {
        const std::string question = std::string(problem) + "-- AllocItem::verify called from " +
                                     (module != nullptr ? module : "(none)") + " line " +
                                     std::to_string(line) + " Message " + text;
        hookFatalError(question.c_str());
    }
    hookLogEvent((std::string("memCheck OK -- ") + text).c_str());
    return 0;
}

namespace {

// Groups of thousands as the strings write them: once a group is written
// every lower group is written too. The sign between the groups is the
// strings' own, reached through the hooks: this layer lies below them.
std::string groupedNumber(int32_t value)
{
    const int64_t signedValue = value;
    const uint64_t n = static_cast<uint64_t>(signedValue < 0 ? -signedValue : signedValue);
    std::string out = signedValue < 0 ? "-" : "";
    const uint64_t groups[4] = {n / 1000000000u, (n % 1000000000u) / 1000000u,
                                (n % 1000000u) / 1000u, n % 1000u};
    const char separator = hookThousandsSeparator();
    bool written = false;
    char buf[32];
    for (int g = 0; g < 4; ++g) {
        const bool last = (g == 3);
        if (!last && groups[g] == 0 && !written)
            continue;
        std::snprintf(buf, sizeof buf, written ? "%03llu" : "%llu",
                      static_cast<unsigned long long>(groups[g]));
        out += buf;
        written = true;
        if (!last)
            out += separator;
    }
    return out;
}

}  // namespace

// The heap check's result and the summary, grouped in thousands; the text
// form marks its labels with "++++".
std::string heapStatusLines(bool marked)
{
    const HeapSummary summary = heapSummary();
    const char *labels[6] = {"Used entries: ", "Largest used: ", "Total used:   ",
                             "Free entries: ", "Largest free: ", "Total free:   "};
    const int64_t values[6] = {summary.usedEntries, summary.largestUsed, summary.totalUsed,
                               summary.freeEntries, summary.largestFree, summary.totalFree};
    std::string text;
    text += heapStateText(summary.state);
    text += "\r\n";
    text += "Heap summary info \r\n";
    for (int i = 0; i < 6; ++i) {
        text += marked ? "   ++++ " : "   ";
        text += labels[i];
        text += groupedNumber(static_cast<int32_t>(std::min<int64_t>(values[i], INT32_MAX)));
        text += "\r\n";
    }
    return text;
}

void heapStatusReport(std::ostream &out)
{
    out << heapStatusLines(false);
}

void heapReportToFile(const char *fileName)
{
    if (fileName == nullptr)
        return;
    ::unlink(fileName);
    std::ostringstream text;
    heapStatusReport(text);
    appendToFile(fileName, text.str());
}
