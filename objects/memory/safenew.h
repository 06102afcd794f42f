// The engine's debugging allocator. Every block the engine owns (its
// objects through `SafeObject`, its buffers through `engineAlloc`, its
// containers through their element store) carries a header with a live mark
// and the allocation site, and a guard byte behind the data; both are
// checked when the block is released, and memory errors are reported to the
// error channel and to the error log "TEXTROVA.ERR". The host's global
// operator new and delete are not touched.
//
// Block layout: a 64-byte header (mark, size, module, call, serial,
// sinceCaller, line, two zero words, the links of the live-block list), the
// data (16-byte aligned), the guard byte 'w' and one zero byte, all in one
// zero-filled allocation from the C library.
#ifndef OBJECTS_SAFENEW_H
#define OBJECTS_SAFENEW_H

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <new>
#include <type_traits>
#include <string>


class SafeNew {
public:
    SafeNew() = delete;

    // Result codes of checkBlock.
    static constexpr int32_t kSound = 0;
    static constexpr int32_t kOverrun = -1;
    static constexpr int32_t kClosed = -2;
    static constexpr int32_t kGarbage = -3;
    static constexpr int32_t kOutOfMemory = -4;

    static constexpr int32_t kMaxReports = 5;
    static constexpr std::size_t kHeaderSize = 64;

    // Records this thread's allocation site for its next allocations and
    // releases. The texts are kept, not copied: pass string literals. A null
    // call text is recorded as "".
    static void setCaller(const char *module, int32_t line, const char *call = nullptr) noexcept;

    // The size rule of the allocation operators: requests below 128 bytes
    // get twice the room, at least 16 bytes. Returns -1 for requests that do
    // not fit a signed 32-bit size.
    static int32_t objectSize(std::size_t requested) noexcept;

    // A zero-filled guarded block of exactly `size` bytes, or null: a
    // negative size is shown on the error channel, exhausted memory is
    // reported as "(out of memory)".
    static void *alloc(int32_t size) noexcept;

    // The size rule, then alloc. The first form never returns null: it
    // throws std::bad_alloc when no memory is left.
    static void *allocObject(std::size_t requested);
    static void *allocObject(std::size_t requested, const std::nothrow_t &) noexcept;

    // Checks and releases a block; null is ignored. A block that is not
    // sound (released before, not a block of this allocator, overrun) is
    // reported with the message "free" and not given back.
    static void release(void *data) noexcept;

    // Checks one live block: 1 when sound, else reports it with `message`
    // and returns 0.
    static int32_t verify(const void *data, const char *message) noexcept;

    // kSound, kOverrun, kClosed or kGarbage for the block behind `data`.
    // REQUIRES: data is not null.
    static int32_t checkBlock(const void *data) noexcept;

    // The error log's path; the set-up points it into the work folder.
    // Until then it is "TEXTROVA.ERR" in the temporary folder (TMPDIR, else
    // /tmp), so that a host's current folder never receives it.
    static void setErrorLogPath(const char *path);
    static std::string errorLogPath();

    // What the allocator holds: blocks handed out and not given back (those
    // kept after a failed release included), their bytes, and the totals of
    // allocations, releases and reports since the process started.
    struct Counts {
        int64_t liveBlocks;
        int64_t liveBytes;
        int64_t largestLive;
        int64_t allocations;
        int64_t releases;
        int32_t reports;
    };
    static Counts counts() noexcept;

    // Result of the heap check that memCheck and the heap summaries run over
    // the live blocks.
    enum class HeapState { Ok, Empty, Corrupt, Garbage };
    static HeapState heapCheck() noexcept;

    // The C library calls behind the blocks; tests put in failing ones to
    // reach the low-memory paths. Null brings back calloc and free.
    using RawAlloc = void *(*)(std::size_t count, std::size_t size);
    using RawFree = void (*)(void *block);
    static void setRawAllocator(RawAlloc rawAlloc, RawFree rawFree) noexcept;
};

// Base of the engine's classes: their objects and arrays are allocated and
// released through SafeNew. The plain form never returns null. Placement at
// an address is passed through; placement in an arena (such as HugeBuffer)
// asks the arena's `placeObject(size)`, which gives null when it is full.
class SafeObject {
    // An arena is a class of the engine's own; the tag and placement forms
    // must not match the arena templates, or a throwing constructor would
    // find two placement deletes and release nothing.
    template <class Arena>
    using ArenaOnly = std::enable_if_t<std::is_class_v<Arena> &&
                                       !std::is_same_v<std::remove_cv_t<Arena>, std::nothrow_t>>;

public:
    static void *operator new(std::size_t size) { return SafeNew::allocObject(size); }
    static void *operator new[](std::size_t size) { return SafeNew::allocObject(size); }
    static void *operator new(std::size_t size, const std::nothrow_t &tag) noexcept
    {
        return SafeNew::allocObject(size, tag);
    }
    static void *operator new[](std::size_t size, const std::nothrow_t &tag) noexcept
    {
        return SafeNew::allocObject(size, tag);
    }
    static void *operator new(std::size_t, void *place) noexcept { return place; }
    template <class Arena, class = ArenaOnly<Arena>>
    static void *operator new(std::size_t size, Arena &arena) noexcept
    {
        return arena.placeObject(size);
    }

    static void operator delete(void *data) noexcept { SafeNew::release(data); }
    static void operator delete[](void *data) noexcept { SafeNew::release(data); }
    static void operator delete(void *data, const std::nothrow_t &) noexcept
    {
        SafeNew::release(data);
    }
    static void operator delete[](void *data, const std::nothrow_t &) noexcept
    {
        SafeNew::release(data);
    }
    static void operator delete(void *, void *) noexcept {}
    template <class Arena, class = ArenaOnly<Arena>>
    static void operator delete(void *, Arena &) noexcept
    {
    }
};

// Logs "memCheck... " with the message, checks the heap and, when it is
// damaged, asks the error channel's fatal question naming the caller's
// module and line; logs "memCheck OK -- " with the message. Returns 0.
int32_t memCheck(const char *module, int32_t line, const char *message) noexcept;

// The heap check's result and the heap summary, one "\r\n" line each, the
// numbers grouped in thousands; with `marked` the labels carry "++++".
// (heapStatusText in xstring.h puts the marked form into a string.)
std::string heapStatusLines(bool marked);

// The heap check's result and the heap summary, with the labels without
// "++++", written to the stream.
void heapStatusReport(std::ostream &out);

// Deletes the file, creates it anew and writes heapStatusReport into it.
void heapReportToFile(const char *fileName);
inline void writeHeapReport(const char *fileName) { heapReportToFile(fileName); }

#endif
