#include "platform/sharedfile.h"

#include "platform/pathsep.h"
#include "platform/win32error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// The marks live in one reserved range near the top of the offset space.
// Data never reaches it (the engine refuses files of 2 GiB and more), and the
// locks are advisory, so reads and writes of the data are not affected.
constexpr off_t kMarkBase = 0x7FFFFFFF00000000LL;
constexpr off_t kGuardByte = 0;    // exclusive while a test and take runs
constexpr off_t kOpenMark = 1;     // every open: no delete sharing
constexpr off_t kHasRead = 2;      // the open reads
constexpr off_t kHasWrite = 3;     // the open writes
constexpr off_t kDeniesRead = 4;   // others may not read
constexpr off_t kDeniesWrite = 5;  // others may not write

// The lock record of type on the one byte of a mark.
struct flock markLock(short type, off_t mark)
{
    struct flock lock;
    std::memset(&lock, 0, sizeof lock);
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = kMarkBase + mark;
    lock.l_len = 1;
    return lock;
}

// Sets or clears a lock on one mark; 0 or -1 with errno.
int lockMark(int fd, short type, off_t mark, bool wait)
{
    struct flock lock = markLock(type, mark);
    int result;
    do {
        result = fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock);
    } while (result == -1 && errno == EINTR);
    return result;
}

// True when an open file description other than fd's holds a lock on one
// of the count marks from mark on. A failed query counts as not held: the
// marks are then not supported by the file system, and nothing can be
// enforced.
bool markRangeHeldByOther(int fd, off_t mark, off_t count)
{
    struct flock lock = markLock(F_WRLCK, mark);
    lock.l_len = count;
    if (fcntl(fd, F_OFD_GETLK, &lock) == -1)
        return false;
    return lock.l_type != F_UNLCK;
}

bool markHeldByOther(int fd, off_t mark) { return markRangeHeldByOther(fd, mark, 1); }

// The exclusive guard of one file's marks, a write lock on the guard byte,
// so it needs a descriptor with write access: opens that write take it, and
// so do deletes and renames when the file may be opened for writing.
// Read-only opens go without it (reopening the file for writing only to
// lock it would tell file watchers that a document was written): every open
// takes its own marks before it tests the others', so two racing opens that
// exclude each other can both fail, never both win.
class MarkGuard {
public:
    MarkGuard(int fd, bool writable)
    {
        held_ = writable && fd >= 0 && lockMark(fd, F_WRLCK, kGuardByte, true) == 0;
        lockFd_ = fd;
    }
    ~MarkGuard()
    {
        if (held_)
            lockMark(lockFd_, F_UNLCK, kGuardByte, false);
    }
    MarkGuard(const MarkGuard &) = delete;
    MarkGuard &operator=(const MarkGuard &) = delete;

private:
    int lockFd_ = -1;
    bool held_ = false;
};

// Takes the marks of an open with access and share on fd, then tests
// those of the other opens: false when one of them refuses this open.
bool takeMarks(int fd, uint32_t access, uint32_t share)
{
    const bool wantRead = (access & kGenericRead) != 0;
    const bool wantWrite = (access & kGenericWrite) != 0;
    // Our own marks first: a lock we cannot take means the file system
    // keeps no such locks, and then there is nothing to enforce. Marks side
    // by side are taken in one lock of their range, which holds each byte
    // of it as a lock of its own would.
    const bool wanted[] = {true, wantRead, wantWrite, (share & kFileShareRead) == 0,
                           (share & kFileShareWrite) == 0};
    for (off_t mark = kOpenMark; mark <= kDeniesWrite;) {
        if (!wanted[mark - kOpenMark]) {
            ++mark;
            continue;
        }
        off_t last = mark;
        while (last < kDeniesWrite && wanted[last + 1 - kOpenMark])
            ++last;
        struct flock lock = markLock(F_RDLCK, mark);
        lock.l_len = last - mark + 1;
        while (fcntl(fd, F_OFD_SETLK, &lock) == -1 && errno == EINTR) {
        }
        mark = last + 1;
    }
    // The others' marks that refuse this open, tested as our own were
    // taken: neighbours in one query of their range, which finds a lock of
    // another open on any byte of it.
    const bool refusing[] = {(share & kFileShareRead) == 0, (share & kFileShareWrite) == 0, wantRead,
                             wantWrite};
    for (off_t mark = kHasRead; mark <= kDeniesWrite;) {
        if (!refusing[mark - kHasRead]) {
            ++mark;
            continue;
        }
        off_t last = mark;
        while (last < kDeniesWrite && refusing[last + 1 - kHasRead])
            ++last;
        if (markRangeHeldByOther(fd, mark, last - mark + 1))
            return false;
        mark = last + 1;
    }
    return true;
}

// Gives up every mark fd holds, the guard byte included.
int releaseMarks(int fd)
{
    struct flock lock = markLock(F_UNLCK, kGuardByte);
    lock.l_len = kDeniesWrite - kGuardByte + 1;
    int result;
    do {
        result = fcntl(fd, F_OFD_SETLK, &lock);
    } while (result == -1 && errno == EINTR);
    return result;
}

// The basic figures and birth time of fd's file into st: true, or false
// with st->stx_mask 0.
bool statOpen(int fd, struct statx *st)
{
    if (statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, st) == 0)
        return true;
    st->stx_mask = 0;
    return false;
}

uint32_t fail(uint32_t code, uint32_t *error)
{
    setLastWin32Error(code);
    if (error != nullptr)
        *error = code;
    return code;
}

// Windows tells a missing file (2) from a missing folder on the way (3).
uint32_t missingPathCode(const char *path)
{
    const char *slash = std::strrchr(path, kPathSeparator);
    if (slash == nullptr || slash == path)
        return kWin32FileNotFound;
    const std::string folder(path, static_cast<std::size_t>(slash - path));
    struct stat st;
    if (stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return kWin32FileNotFound;
    return kWin32PathNotFound;
}

uint32_t openErrorCode(int errnoValue, const char *path)
{
    if (errnoValue == ENOENT)
        return missingPathCode(path);
    return win32ErrorFromErrno(errnoValue);
}

void closeQuietly(int fd)
{
    const int saved = errno;
    close(fd);
    errno = saved;
}

// Opens a file for testing its marks only: read-write when allowed (so the
// guard can be taken on it), else read-only. -1 when neither works.
int openForMarkTest(const char *path, bool *writable)
{
    int fd = open(path, O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    *writable = fd >= 0;
    if (fd < 0)
        fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    return fd;
}

// Deletes or renames (change) the file fd was opened on by openForMarkTest,
// unless another handle holds it open; the guard keeps a new open from
// slipping in between the test and the change. With fd -1 the file was not
// testable to us and the folder alone decides. Closes fd.
template <class Change>
uint32_t changeNameUnlessOpen(int fd, bool writable, Change change)
{
    int result;
    int changeErrno = 0;
    {
        MarkGuard guard(fd, writable);
        if (fd >= 0 && markHeldByOther(fd, kOpenMark)) {
            closeQuietly(fd);
            return fail(kWin32SharingViolation, nullptr);
        }
        result = change();
        changeErrno = errno;
    }
    if (fd >= 0)
        closeQuietly(fd);
    if (result != 0)
        return setLastErrorFromErrno(changeErrno);
    return 0;
}

}  // namespace

int sharedFileOpen(const char *path, uint32_t access, uint32_t share,
                   uint32_t creation, uint32_t *error, struct statx *opened)
{
    if (error != nullptr)
        *error = 0;
    struct statx unwanted;
    if (opened == nullptr)
        opened = &unwanted;
    opened->stx_mask = 0;
    if (path == nullptr || *path == '\0') {
        fail(kWin32PathNotFound, error);
        return -1;
    }
    const bool wantWrite = (access & kGenericWrite) != 0;

    // O_NONBLOCK keeps a pipe from stalling the open; it is cleared once
    // the file is known to be a regular file or a device.
    int flags = O_CLOEXEC | O_NONBLOCK | (wantWrite ? O_RDWR : O_RDONLY);
    bool emptyIt = false;
    switch (creation) {
    case kCreateNew: flags |= O_CREAT | O_EXCL; break;
    case kCreateAlways: flags |= O_CREAT; emptyIt = true; break;
    case kOpenAlways: flags |= O_CREAT; break;
    case kOpenExisting: break;
    case kTruncateExisting:
        if (!wantWrite) {
            fail(kWin32InvalidParameter, error);
            return -1;
        }
        emptyIt = true;
        break;
    default:
        fail(kWin32InvalidParameter, error);
        return -1;
    }

    // A file deleted between our open and our marks is opened afresh.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const int fd = open(path, flags, 0666);
        if (fd < 0) {
            fail(openErrorCode(errno, path), error);
            return -1;
        }
        struct stat st;
        if (fstat(fd, &st) != 0) {
            const uint32_t code = win32ErrorFromErrno(errno);
            closeQuietly(fd);
            fail(code, error);
            return -1;
        }
        if (!S_ISREG(st.st_mode) && !S_ISCHR(st.st_mode)) {
            closeQuietly(fd);
            fail(kWin32AccessDenied, error);
            return -1;
        }
        // Of the status flags the open set only O_NONBLOCK, which goes.
        fcntl(fd, F_SETFL, 0);
        if (S_ISCHR(st.st_mode)) {
            statOpen(fd, opened);
            return fd;
        }

        MarkGuard guard(fd, wantWrite);
        if (!takeMarks(fd, access, share)) {
            closeQuietly(fd);
            fail(kWin32SharingViolation, error);
            return -1;
        }
        // Asked after the marks, so a delete that came first is seen; the
        // answer is the caller's too unless the file is emptied now.
        if (statOpen(fd, opened) && opened->stx_nlink == 0) {
            closeQuietly(fd);
            continue;
        }
        if (emptyIt) {
            if (ftruncate(fd, 0) != 0) {
                const uint32_t code = win32ErrorFromErrno(errno);
                closeQuietly(fd);
                fail(code, error);
                return -1;
            }
            statOpen(fd, opened);
        }
        return fd;
    }
    fail(kWin32FileNotFound, error);
    return -1;
}

uint32_t sharedFileClose(int fd)
{
    if (fd < 0)
        return fail(kWin32InvalidHandle, nullptr);
    if (close(fd) != 0 && errno != EINTR)
        return setLastErrorFromErrno(errno);
    return 0;
}

bool sharedFileIsHeld(const char *path)
{
    if (path == nullptr)
        return false;
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    const bool held = markHeldByOther(fd, kOpenMark);
    closeQuietly(fd);
    return held;
}

uint32_t sharedFileDelete(const char *path)
{
    if (path == nullptr || *path == '\0')
        return fail(kWin32PathNotFound, nullptr);
    struct stat st;
    if (lstat(path, &st) != 0)
        return fail(openErrorCode(errno, path), nullptr);
    if (S_ISDIR(st.st_mode))
        return fail(kWin32AccessDenied, nullptr);
    if (!S_ISREG(st.st_mode)) {
        if (unlink(path) != 0)
            return setLastErrorFromErrno(errno);
        return 0;
    }
    bool writable = false;
    const int fd = openForMarkTest(path, &writable);
    return changeNameUnlessOpen(fd, writable, [path] { return unlink(path); });
}

uint32_t sharedFileRename(const char *from, const char *to, bool replace)
{
    if (from == nullptr || to == nullptr || *from == '\0' || *to == '\0')
        return fail(kWin32PathNotFound, nullptr);
    struct stat st;
    if (lstat(from, &st) != 0)
        return fail(openErrorCode(errno, from), nullptr);
    struct stat targetStat;
    const bool targetExists = lstat(to, &targetStat) == 0;
    if (targetExists && !replace)
        return fail(kWin32AlreadyExists, nullptr);
    if (targetExists && S_ISREG(targetStat.st_mode) && sharedFileIsHeld(to))
        return fail(kWin32SharingViolation, nullptr);

    int fd = -1;
    bool writable = false;
    if (S_ISREG(st.st_mode))
        fd = openForMarkTest(from, &writable);
    return changeNameUnlessOpen(fd, writable, [from, to] { return rename(from, to); });
}

uint32_t sharedFileReleaseMarks(int fd)
{
    if (fd < 0)
        return fail(kWin32InvalidHandle, nullptr);
    if (releaseMarks(fd) != 0)
        return setLastErrorFromErrno(errno);
    return 0;
}

uint32_t sharedFileRetakeMarks(int fd, const char *path, uint32_t access, uint32_t share,
                               uint64_t device, uint64_t inode, struct statx *named)
{
    if (fd < 0 || path == nullptr || *path == '\0' || named == nullptr)
        return fail(kWin32InvalidHandle, nullptr);
    {
        MarkGuard guard(fd, (access & kGenericWrite) != 0);
        if (!takeMarks(fd, access, share)) {
            releaseMarks(fd);
            return fail(kWin32SharingViolation, nullptr);
        }
    }
    // Asked after the marks, as an open checks its file: the name must still
    // lead to this very file, or an open by name would find another one.
    if (statx(AT_FDCWD, path, 0, STATX_BASIC_STATS | STATX_BTIME, named) != 0 ||
        makedev(named->stx_dev_major, named->stx_dev_minor) != device || named->stx_ino != inode) {
        releaseMarks(fd);
        return fail(kWin32FileNotFound, nullptr);
    }
    return 0;
}
