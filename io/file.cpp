/*
 * Offers files with Win32-style access, sharing and error codes on top of Linux descriptors.
 * setMode() derives the flags, osOpenRetry() gets the descriptor, and data moves through pread and
 * pwrite at position_, so the descriptor's own offset plays no part. suspend() and park() give the
 * file back for a while; ensureOpen() takes it again at the next use, with position_ unchanged.
 * The figures stored by refreshFrom() let reopen() judge whether kept read blocks still hold.
 * Lengths and positions are 32-bit, so files of 2 GiB or more are refused.
 */
#include "io/file.h"

#include "include/trvdll.h"
#include "io/filelog.h"
#include "platform/sharedfile.h"
#include "platform/win32error.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Shared by all File objects. A parked descriptor counts as closed although the system still holds
// it open.
std::atomic<int32_t> handlesOpened{0};
std::atomic<int32_t> handlesClosed{0};

constexpr int kRetryCount = 5;
constexpr int kRetryDelayMs = 200;
// Seconds between 1601-01-01 and 1970-01-01, the two epochs of FILETIME and
// time_t.
constexpr int64_t kFileTimeEpochSeconds = 11644473600LL;

int64_t toFileTime(const struct timespec &t)
{
    // FILETIME counts units of 100 ns: 1 second and 500 ns after the start of 1970 gives
    // 116444736010000005.
    return (static_cast<int64_t>(t.tv_sec) + kFileTimeEpochSeconds) * 10000000LL + t.tv_nsec / 100;
}

struct timespec fromFileTime(int64_t fileTime)
{
    struct timespec t;
    t.tv_sec = static_cast<time_t>(fileTime / 10000000LL - kFileTimeEpochSeconds);
    // The remainder is in units of 100 ns, so 5 becomes 500 ns.
    t.tv_nsec = static_cast<long>((fileTime % 10000000LL) * 100);
    return t;
}

void sleepMilliseconds(int ms)
{
    struct timespec delay;
    delay.tv_sec = ms / 1000;
    delay.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    // When a signal interrupts the sleep, nanosleep stores the time left in delay, and the loop
    // sleeps just that remainder.
    while (nanosleep(&delay, &delay) != 0 && errno == EINTR) {
    }
}

}  // namespace

File::File()
    : fd_(-1), access_(0), share_(0), openCount_(0), flags_(0), lastError_(0),
      position_(0), length_(0), mode_(0), modified_(0), created_(0), lastAccess_(0),
      deleteWithLastUser_(false)
{
}

File::~File()
{
    openCount_ = 0;
    closeDescriptor();
}

void File::fail(uint32_t code)
{
    lastError_ = code;
    setLastWin32Error(code);
}

void File::failFromErrno(int errnoValue)
{
    fail(win32ErrorFromErrno(errnoValue));
}

void File::setMode(int32_t mode)
{
    mode_ = mode;
    // Everything but kSuspended is rebuilt, so a change of mode does not forget that the
    // descriptor was given back.
    flags_ &= kSuspended;
    const bool write = (mode & kOpenWrite) != 0;
    if (mode & kOpenRead)
        flags_ |= kReadable;
    if (write)
        flags_ |= kWritable;
    if (mode & kOpenCreate)
        flags_ |= kCreate;
    if (mode & kOpenTruncate)
        flags_ |= kTruncate;
    // Needs create and write access as well; the create-new bit alone has no effect.
    if ((mode & kOpenCreateNew) && (mode & kOpenCreate) && write)
        flags_ |= kCreateNewOnly;
    // A file not opened for writing lets others read whatever was asked. kOpenShared lets others
    // write only if this file does not: read with shared admits readers and writers, write with
    // shared admits readers.
    if ((mode & (kOpenShareRead | kOpenShared)) || !write)
        flags_ |= kOthersRead;
    if ((mode & kOpenShareWrite) || ((mode & kOpenShared) && !write))
        flags_ |= kOthersWrite;
    access_ = ((flags_ & kReadable) ? kGenericRead : 0) | ((flags_ & kWritable) ? kGenericWrite : 0);
    share_ = ((flags_ & kOthersRead) ? kFileShareRead : 0) |
             ((flags_ & kOthersWrite) ? kFileShareWrite : 0);
}

void File::dropKeptReads()
{
    // Position -1 marks a slot as empty; its buffer stays for the next block.
    for (KeptRead &slot : kept_)
        slot.position = -1;
}

void File::keepReads(int32_t slots, int32_t pageSize)
{
    kept_.clear();
    keptPage_ = 0;
    // A writable file gets no slots. The page size must be a power of two, since the masks in
    // readPaged() and readAt() depend on it, and no smaller than kKeptReadSize; otherwise
    // keptPage_ stays 0 and the slots hold single blocks.
    if (slots > 0 && !(flags_ & kWritable)) {
        kept_.resize(static_cast<size_t>(slots));
        if (pageSize >= kKeptReadSize && (pageSize & (pageSize - 1)) == 0)
            keptPage_ = pageSize;
    }
}

// Serves a block that lies within one page, which readAt() has checked along with the arguments.
// The return value is -1 only when a seek fails; what the read itself gave is in result.
int File::readPaged(int32_t position, void *buffer, int32_t count, bool keep, int32_t &result)
{
    // With pages of 4096 bytes, position 10,000 gives start 8192 and offset 1808.
    const int32_t start = position & ~(keptPage_ - 1);
    const int32_t offset = position - start;
    // The multiplication spreads neighbouring pages over the slots, and the upper half of the
    // product picks one.
    const uint64_t key = static_cast<uint64_t>(start / keptPage_) * 0x9E3779B97F4A7C15ull;
    const size_t at = (key >> 32) % kept_.size();
    KeptRead *first = &kept_[at];
    KeptRead *second = &kept_[(at + 1) % kept_.size()];
    KeptRead *page = nullptr;
    for (KeptRead *slot : {first, second}) {
        // Taken again as a seek takes it unless vouched for; a file found
        // changed meanwhile has dropped its pages.
        if (slot->position == start && slot->count == keptPage_ && (keptVouched_ || ensureOpen() == 0) &&
            slot->position == start) {
            page = slot;
            break;
        }
    }
    if (page == nullptr) {
        // Nothing is to be kept or there is nothing to load, so the slots stay as they are and a
        // plain read answers.
        if (!keep || position >= length_ || !(flags_ & kReadable)) {
            if (seek(position) != 0)
                return -1;
            result = read(buffer, count);
            return 0;
        }
        if (seek(start) != 0)
            return -1;
        // What the first slot held moves to the second, whose page (if
        // any) goes, its buffer taking the new one.
        if (first->position >= 0 && first != second)
            std::swap(*first, *second);
        // Emptied before the buffer is overwritten, so a read that fails or falls short leaves no
        // slot that claims the old page.
        first->position = -1;
        first->bytes.resize(static_cast<size_t>(keptPage_));
        const int32_t got = read(first->bytes.data(), keptPage_);
        // The last page may be short: in a file of 10,000 bytes the page at 8192 has 1808 real
        // bytes, and reading exactly those is enough to keep it.
        const int64_t whole = static_cast<int64_t>(length_) - start;
        if (got <= 0 || got < (whole < keptPage_ ? whole : keptPage_)) {
            // Cut short (a failed or shortened read): not kept, and the
            // block read as a plain read reads it.
            if (seek(position) != 0)
                return -1;
            result = read(buffer, count);
            return 0;
        }
        first->position = start;
        first->count = keptPage_;
        first->result = got;
        page = first;
    }
    // Bytes past the end of the data read as zeros, as a read gives them,
    // and the result counts the real ones.
    if (position >= length_) {
        std::memset(buffer, 0, static_cast<size_t>(count));
        // Same outcome as a seek followed by read() at or past the end: zeros, -1, and no advance.
        position_ = position;
        result = -1;
        return 0;
    }
    std::memcpy(buffer, page->bytes.data() + offset, static_cast<size_t>(count));
    // If the page at 8192 has 1808 real bytes, a block of 100 at offset 1800 gets result 8 and 92
    // zeros.
    const int32_t real = page->result - offset;
    result = real < 0 ? 0 : real < count ? real : count;
    position_ = static_cast<int32_t>(
        static_cast<int64_t>(position) + count > INT32_MAX ? INT32_MAX : position + count);
    return 0;
}

// Acts as seek() followed by read(), including where position_ ends up, but may answer from a kept
// block. A return of 0 means only that the seek succeeded or was not needed; result carries the
// value read() would give.
int File::readAt(int32_t position, void *buffer, int32_t count, bool keep, int32_t &result)
{
    if (keptPage_ != 0) {
        // The block must not cross a page end: with pages of 4096 bytes, 200 bytes at position
        // 4000 would end at 4200 and are read plainly.
        if (!kept_.empty() && position >= 0 && buffer != nullptr && count > 0 && count <= keptPage_ &&
            (position & (keptPage_ - 1)) + count <= keptPage_ && !(flags_ & kWritable))
            return readPaged(position, buffer, count, keep, result);
        // A block across pages is read as it stands, and the slots hold
        // pages only.
        if (seek(position) != 0)
            return -1;
        result = read(buffer, count);
        return 0;
    }
    // Each block has two slots it may sit in, the newer read first: two
    // blocks whose places meet do not push each other out.
    KeptRead *first = nullptr;
    KeptRead *second = nullptr;
    if (!kept_.empty() && position >= 0 && buffer != nullptr && count > 0 && count <= kKeptReadSize &&
        !(flags_ & kWritable)) {
        // The count is part of the key, since a kept block answers only for the same position and
        // the same length.
        const uint64_t key = static_cast<uint64_t>(position) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(count);
        const size_t at = (key >> 32) % kept_.size();
        first = &kept_[at];
        second = &kept_[(at + 1) % kept_.size()];
        // The position is tested again after ensureOpen() because taking the file again may have
        // emptied the slot. With a single slot both pointers name the same one.
        for (KeptRead *slot : {first, second}) {
            // A vouched file is not taken again for a block it kept; any
            // other is, as a seek takes it, and has dropped what it kept if
            // it changed meanwhile.
            if (slot->position == position && slot->count == count && (keptVouched_ || ensureOpen() == 0) &&
                slot->position == position) {
                std::memcpy(buffer, slot->bytes.data(), static_cast<size_t>(count));
                position_ = static_cast<int32_t>(
                    static_cast<int64_t>(position) + count > INT32_MAX ? INT32_MAX : position + count);
                result = slot->result;
                return 0;
            }
        }
    }
    if (seek(position) != 0)
        return -1;
    result = read(buffer, count);
    if (first != nullptr && keep && result >= 0) {
        // What the first slot held moves to the second, whose block (if
        // any) goes, its buffer taking the new one.
        if (first->position >= 0 && first != second)
            std::swap(*first, *second);
        first->bytes.resize(static_cast<size_t>(count));
        std::memcpy(first->bytes.data(), buffer, static_cast<size_t>(count));
        first->position = position;
        first->count = count;
        first->result = result;
    }
    return 0;
}

void File::closeDescriptor()
{
    // A full close drops the kept blocks, so they reach the next use of a given-back file only by
    // way of park().
    dropKeptReads();
    keptVouched_ = false;
    if (parkedFd_ >= 0) {
        // Counted as closed when it was parked.
        sharedFileClose(parkedFd_);
        parkedFd_ = -1;
    }
    if (fd_ < 0)
        return;
    const uint32_t code = sharedFileClose(fd_);
    // The descriptor is given up and counted even when the close reports an error; it is not
    // closed a second time.
    fd_ = -1;
    ++handlesClosed;
    if (code != 0) {
        fail(code);
        fileLogf("CloseHandle() failed, returned %u (%x)", code, code);
    }
}

// Opens name_ with the stored access and sharing. firstOpen is false when a given-back file is
// taken again: truncation and create-new are then left out, as they would empty the file or fail
// because it exists.
int File::osOpenRetry(bool firstOpen, struct statx *st)
{
    closeDescriptor();
    const bool create = (flags_ & kCreate) != 0;
    const bool truncate = firstOpen && (flags_ & kTruncate) != 0;
    // Create-new outranks the rest. Create with truncate gives kCreateAlways at the first open but
    // kOpenAlways when the file is taken again.
    uint32_t creation = kOpenExisting;
    if (firstOpen && (flags_ & kCreateNewOnly))
        creation = kCreateNew;
    else if (create && truncate)
        creation = kCreateAlways;
    else if (truncate)
        creation = kTruncateExisting;
    else if (create)
        creation = kOpenAlways;

    for (int attempt = 0;; ++attempt) {
        uint32_t error = 0;
        fd_ = sharedFileOpen(name_.c_str(), access_, share_, creation, &error, st);
        if (fd_ >= 0) {
            ++handlesOpened;
            return 0;
        }
        fail(error);
        // Only kWin32InvalidHandle is tried again, and only if others may read. Attempts 0 to 5
        // make six opens with five waits of 200 ms, one second in all.
        if (!(flags_ & kOthersRead) || error != kWin32InvalidHandle || attempt >= kRetryCount)
            return -1;
        sleepMilliseconds(kRetryDelayMs);
    }
}

int File::refresh()
{
    struct statx st;
    const bool known =
        fd_ >= 0 && statx(fd_, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &st) == 0;
    // Without a descriptor, or when statx fails, null is passed on and the figures become 0.
    return refreshFrom(known ? &st : nullptr);
}

int File::refreshFrom(const struct statx *st)
{
    // A 32-bit length cannot show the file, whenever it got that large:
    // at the open, or grown by another process since.
    if (st != nullptr && st->stx_size > static_cast<uint64_t>(INT32_MAX)) {
        fileLogf("File %s refused: the file holds %llu bytes, 2 GiB or more", name_.c_str(),
                 static_cast<unsigned long long>(st->stx_size));
        fail(kWin32FileTooLarge);
        return -1;
    }
    // Cleared only after the size check, so a refusal leaves the former figures in place; save()
    // and reopen() count on that.
    length_ = 0;
    modified_ = 0;
    created_ = 0;
    lastAccess_ = 0;
    device_ = 0;
    inode_ = 0;
    changedNs_ = 0;
    if (st == nullptr)
        return 0;
    length_ = static_cast<int32_t>(st->stx_size);
    modified_ = static_cast<std::time_t>(st->stx_mtime.tv_sec);
    // Not every file system records a birth time; the time of the last status change stands in for
    // it.
    created_ = (st->stx_mask & STATX_BTIME) ? static_cast<std::time_t>(st->stx_btime.tv_sec)
                                            : static_cast<std::time_t>(st->stx_ctime.tv_sec);
    struct timespec access;
    access.tv_sec = static_cast<time_t>(st->stx_atime.tv_sec);
    access.tv_nsec = static_cast<long>(st->stx_atime.tv_nsec);
    lastAccess_ = toFileTime(access);
    device_ = makedev(st->stx_dev_major, st->stx_dev_minor);
    inode_ = st->stx_ino;
    // The modification time in nanoseconds, finer than modified_, so that reopen() can tell apart
    // changes within one second.
    changedNs_ = static_cast<int64_t>(st->stx_mtime.tv_sec) * 1000000000LL + st->stx_mtime.tv_nsec;
    return 0;
}

int File::open(const char *path, int32_t mode)
{
    name_ = path;
    openCount_ = 0;
    // Cleared before setMode(), which would otherwise carry the flag of the former file over.
    flags_ &= ~kSuspended;
    setMode(mode);
    position_ = 0;
    if (path == nullptr || name_.isEmpty()) {
        closeDescriptor();
        // A path that has text but left name_ empty did not fit; a null or empty path counts as
        // not found.
        fail(path != nullptr && *path != '\0' ? kWin32FilenameTooLong : kWin32PathNotFound);
        refresh();
        return -1;
    }
    struct statx st;
    if (osOpenRetry(true, &st) != 0) {
        refresh();
        return -1;
    }
    // A mask of 0 is taken as no figures obtained, and the length then counts as 0.
    if (refreshFrom(st.stx_mask != 0 ? &st : nullptr) != 0) {
        closeDescriptor();
        // Set again because closing may have recorded an error of its own over the reason.
        fail(kWin32FileTooLarge);
        refresh();
        return -1;
    }
    return 0;
}

// Takes over an open descriptor for reading. After success this object closes it; after -1 it
// still belongs to the caller. The descriptor is checked before the current file is closed, so a
// bad one leaves that file open.
int File::attach(int fd)
{
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
        fail(kWin32InvalidHandle);
        return -1;
    }
    openCount_ = 0;
    closeDescriptor();
    name_.clear();
    setMode(kModeRead);
    flags_ &= ~kSuspended;
    fd_ = fd;
    position_ = 0;
    if (refresh() != 0) {
        // Refused as an open refuses it; the caller keeps the descriptor.
        fd_ = -1;
        refresh();
        return -1;
    }
    ++handlesOpened;
    return 0;
}

int File::close()
{
    // One user fewer. From a count of 2 the file stays open; from 1, or from the 0 that open()
    // leaves, it is closed.
    --openCount_;
    if (openCount_ >= 1)
        return 0;
    openCount_ = 0;
    const uint32_t before = lastError_;
    // Cleared so that an error of this close can be told from an older one, which is put back if
    // the close succeeds.
    lastError_ = 0;
    closeDescriptor();
    flags_ &= ~kSuspended;
    const bool failed = lastError_ != 0;
    if (!failed)
        lastError_ = before;
    return failed ? -1 : 0;
}

// More than a query: a file that was given back is taken again, and false then means that this
// failed.
bool File::isOpen()
{
    if (flags_ & kSuspended)
        reopen();
    return fd_ >= 0;
}

int File::suspend()
{
    if ((flags_ & kSuspended) || fd_ < 0)
        return -1;
    // Name, mode, position and figures stay for reopen(); the descriptor and the kept blocks go.
    closeDescriptor();
    flags_ |= kSuspended;
    return 0;
}

// Gives back the sharing marks but holds on to the descriptor, so that reopen() may avoid an open
// by name. A writable file, or one whose marks cannot be released, is suspended instead.
int File::park()
{
    if ((flags_ & kSuspended) || fd_ < 0)
        return -1;
    if ((flags_ & kWritable) || sharedFileReleaseMarks(fd_) != 0)
        return suspend();
    parkedFd_ = fd_;
    fd_ = -1;
    ++handlesClosed;
    flags_ |= kSuspended;
    // The kept blocks stay, but none is served again until reopen() has compared the file's
    // figures.
    keptVouched_ = false;
    return 0;
}

bool File::takeParked(struct statx *st)
{
    const int fd = parkedFd_;
    // Cleared at once, as the descriptor either becomes fd_ or is closed here; it must not be
    // closed again later.
    parkedFd_ = -1;
    // Without an inode from an earlier refresh there is no identity to compare, so the parked
    // descriptor is not used.
    if (inode_ == 0 || sharedFileRetakeMarks(fd, name_.c_str(), access_, share_, device_, inode_, st) != 0) {
        // Refused, or the name leads elsewhere now: an open by name decides.
        sharedFileClose(fd);
        return false;
    }
    fd_ = fd;
    ++handlesOpened;
    return true;
}

int File::reopen()
{
    keptVouched_ = false;
    struct statx st;
    const bool parked = parkedFd_ >= 0 && takeParked(&st);
    // After a failure kSuspended stays set, so the next use tries again.
    if (!parked && osOpenRetry(false, &st) != 0)
        return -1;
    // Saved first because refreshFrom() overwrites the figures that the comparison below needs.
    const int32_t keptLength = length_;
    const uint64_t keptDevice = device_;
    const uint64_t keptInode = inode_;
    const int64_t keptChange = changedNs_;
    if (refreshFrom(parked || st.stx_mask != 0 ? &st : nullptr) != 0) {
        // Grown past 2 GiB while it was given back: refused as an open
        // refuses it, and the figures of before are kept.
        closeDescriptor();
        fail(kWin32FileTooLarge);
        return -1;
    }
    // What was kept of the file holds while it is the same file, as long
    // and as old as it was.
    if (length_ != keptLength || device_ != keptDevice || inode_ != keptInode || changedNs_ != keptChange)
        dropKeptReads();
    // Writes may have grown the file past what the system shows for a
    // moment on some file systems; never lose the larger figure.
    if (keptLength > length_)
        length_ = keptLength;
    flags_ &= ~kSuspended;
    return 0;
}

// Comes before each use of fd_ for data or times: it takes a given-back file again and refuses one
// that was never opened or is closed.
int File::ensureOpen()
{
    if (flags_ & kSuspended)
        return reopen();
    if (fd_ < 0) {
        fail(kWin32InvalidHandle);
        return -1;
    }
    return 0;
}

int File::save()
{
    // A suspended file is not taken again here; there is no descriptor to sync, and the caller
    // gets an error.
    if ((flags_ & kSuspended) || fd_ < 0) {
        fail(kWin32InvalidHandle);
        return -1;
    }
    // EINVAL and EROFS mean that this kind of file or file system cannot be synced, which does not
    // count as a failed save.
    if (fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) {
        failFromErrno(errno);
        fileLogf("File::save(%s) failed.  Errno = %u", name_.c_str(), lastError_);
        return -1;
    }
    const int32_t keptLength = length_;
    if (refresh() != 0) {
        // The data is on the disk, but the file has grown past 2 GiB (by
        // another process): the descriptor and its locks stay, the figures
        // of before are kept, and the caller learns the file is too large.
        return -1;
    }
    if (keptLength > length_)
        length_ = keptLength;
    return 0;
}

int File::seek(int32_t position)
{
    // A position past the end is accepted: read() then gives -1, and write() extends the file. On
    // failure position_ keeps its value.
    if (position < 0 || ensureOpen() != 0) {
        if (position < 0)
            fail(kWin32NegativeSeek);
        fileLogf("File::seek(%d) failed.  Errno = %u", position, lastError_);
        return -1;
    }
    position_ = position;
    return 0;
}

// Fills the whole buffer, with zeros where no data was read. Returns the number of real bytes, 0
// after a system error, and -1 when the read is refused, starts at or past the end, or the file
// cannot be taken again.
int32_t File::read(void *buffer, int32_t count)
{
    if (buffer == nullptr || count < 0)
        return -1;
    if (position_ >= length_ || !(flags_ & kReadable)) {
        std::memset(buffer, 0, static_cast<std::size_t>(count));
        return -1;
    }
    if (ensureOpen() != 0) {
        std::memset(buffer, 0, static_cast<std::size_t>(count));
        return -1;
    }
    // Still above 0 after ensureOpen(), because reopen() does not let length_ shrink.
    const int32_t wanted = count > length_ - position_ ? length_ - position_ : count;
    char *bytes = static_cast<char *>(buffer);
    int32_t got = 0;
    while (got < wanted) {
        const ssize_t n = pread(fd_, bytes + got, static_cast<std::size_t>(wanted - got),
                                static_cast<off_t>(position_) + got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            failFromErrno(errno);
            // An error discards what earlier passes of the loop read, and the fill below zeroes
            // the whole buffer.
            got = 0;
            break;
        }
        // The file is shorter than length_ says, so the bytes read so far are the result.
        if (n == 0)
            break;
        got += static_cast<int32_t>(n);
    }
    if (got < count)
        std::memset(bytes + got, 0, static_cast<std::size_t>(count - got));
    // Advances by count, not by got: 20 bytes asked at position 90 of a 100-byte file return 10
    // and leave position_ at 110.
    position_ = static_cast<int32_t>(
        static_cast<int64_t>(position_) + count > INT32_MAX ? INT32_MAX : position_ + count);
    return got;
}

int32_t File::write(const void *buffer, int32_t count)
{
    dropKeptReads();
    if (!(flags_ & kWritable) || buffer == nullptr || count < 0) {
        fail(kWin32AccessDenied);
        return -1;
    }
    if (ensureOpen() != 0)
        return -1;
    // The end may reach 2,147,483,647 at most, which also keeps the sum of position_ and count
    // below from overflowing.
    if (static_cast<int64_t>(position_) + count > INT32_MAX) {
        fail(kWin32FileTooLarge);
        fileLogf("File::os_write(%d) failed.  Errno = %u (%s would reach 2 GiB)", count,
                 lastError_, name_.c_str());
        return -1;
    }
    const char *bytes = static_cast<const char *>(buffer);
    int32_t done = 0;
    while (done < count) {
        const ssize_t n = pwrite(fd_, bytes + done, static_cast<std::size_t>(count - done),
                                 static_cast<off_t>(position_) + done);
        if (n < 0 && errno == EINTR)
            continue;
        // A result of 0 with bytes still to write is treated as a full disk; going on could loop
        // forever.
        if (n <= 0) {
            failFromErrno(n < 0 ? errno : ENOSPC);
            fileLogf("File::os_write(%d) failed.  Errno = %u", count, lastError_);
            // position_ and length_ stay as they were, although part of the data may already be in
            // the file.
            return -1;
        }
        done += static_cast<int32_t>(n);
    }
    position_ += count;
    if (position_ > length_)
        length_ = position_;
    return done;
}

int File::truncate(int32_t newLength)
{
    // Can only shorten; the present length is allowed and changes nothing in the size.
    if (!(flags_ & kWritable) || newLength < 0 || newLength > length_) {
        fail(kWin32InvalidParameter);
        return -1;
    }
    // Takes a given-back file again, so fd_ is valid below, and leaves position_ at the new end.
    if (seek(newLength) != 0)
        return -1;
    if (ftruncate(fd_, newLength) != 0) {
        failFromErrno(errno);
        return -1;
    }
    length_ = newLength;
    return 0;
}

int File::setModifiedTime(std::time_t when)
{
    if (ensureOpen() == 0) {
        struct timespec times[2];
        times[0].tv_sec = 0;
        // UTIME_OMIT leaves the access time as it is.
        times[0].tv_nsec = UTIME_OMIT;
        times[1].tv_sec = when;
        times[1].tv_nsec = 0;
        if (futimens(fd_, times) == 0) {
            modified_ = when;
            return 0;
        }
        failFromErrno(errno);
    }
    fileLogf("SetFileTime(%s, %lld) failed.  GetLastError() = %u", name_.c_str(),
             static_cast<long long>(when), lastError_);
    return -1;
}

void File::modified(DateTime &out) const
{
    out.clear();
    // The figure of the last refresh, not a new query; 0 stands for unknown and leaves out
    // cleared.
    if (modified_ != 0)
        out.fromTimeT(modified_);
}

void File::created(DateTime &out) const
{
    out.clear();
    if (created_ != 0)
        out.fromTimeT(created_);
}

int File::setModified(const DateTime &when)
{
    const std::time_t t = when.toTimeT();
    // This value marks a date that cannot be converted, so the second before 1970 is refused too.
    if (t == static_cast<std::time_t>(-1)) {
        fail(kWin32InvalidParameter);
        char text[64];
        when.toText(text, sizeof text);
        fileLogf("SetFileTime(%s, %s) failed.  GetLastError() = %u", name_.c_str(), text, lastError_);
        return -1;
    }
    return setModifiedTime(t);
}

void File::getFileInfo(trvFileInfo &info) const
{
    info.clear();
    name_.copyTo(info.filename, static_cast<int32_t>(sizeof info.filename));
    info.size = static_cast<uint32_t>(length_);
    DateTime date;
    modified(date);
    date.toPacked(info.modified);
    created(date);
    date.toPacked(info.created);
}

// Works on a path without a File object and leaves the modification time alone; a symbolic link is
// followed to its target.
int File::setAccessTimeOf(const char *path, int64_t fileTime)
{
    if (path == nullptr)
        return -1;
    struct timespec times[2];
    times[0] = fromFileTime(fileTime);
    times[1].tv_sec = 0;
    times[1].tv_nsec = UTIME_OMIT;
    if (utimensat(AT_FDCWD, path, times, 0) != 0) {
        setLastErrorFromErrno(errno);
        return -1;
    }
    return 0;
}

int32_t File::openHandleCount()
{
    // Two separate loads, so the figure can be briefly off while other threads open or close
    // files.
    return handlesOpened.load() - handlesClosed.load();
}
