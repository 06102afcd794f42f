// File: the engine's one wrapper of an open system file. It remembers how
// the file was opened so that the descriptor can be given back and taken
// again (suspend, reopen), counts the buffers that use it, and keeps the
// file's length, position and dates. Open modes are the bits of
// io/openmode.h; they become Windows access and share modes, which the
// platform layer enforces between processes (platform/sharedfile.h).
// IOFile and the importers' input sources read and write through it.
//
// Lengths and positions are 32-bit: a file of 2 GiB or more is refused at
// open with code 223, and so is one that another process has grown to that
// size when its length is read again (reopen, save); a write that would
// reach that size fails.
// Errors are Win32 codes (platform/win32error.h), kept in the object and in
// the thread's last error. One thread at a time.
#ifndef IO_FILE_H
#define IO_FILE_H

#include "io/openmode.h"
#include "objects/messages/datetime.h"
#include "objects/strings/xfilename.h"

#include <cstdint>
#include <ctime>
#include <vector>

struct statx;
struct trvFileInfo;

class File {
public:
    File();
    virtual ~File();                             // closes whatever is held
    File(const File &) = delete;
    File &operator=(const File &) = delete;

    // Opens path with the mode bits; 0, or -1 with getLastError() set
    // (2 missing, 3 folder missing, 5 denied, 32 held by another open,
    // 223 too large). The open count is 0 afterwards: users addRef().
    // With the share-read bit an open that fails with code 6 is tried 5
    // more times, 200 ms apart. With write access and kOpenTruncate the file
    // is emptied.
    int open(const char *path, int32_t mode);
    // Takes an open descriptor as a read-only file (owned from now on) and
    // reads its length and dates. 0, or -1 for a bad descriptor or (code
    // 223) a file of 2 GiB or more; the descriptor is then not taken.
    int attach(int fd);
    // Lowers the open count; below 1 the descriptor is closed and the
    // object can be opened again. Returns 0, -1 when a close failed.
    int close();
    void addRef() { ++openCount_; }
    int32_t openCount() const { return openCount_; }

    // Reopens a suspended file; then true when a descriptor is held.
    bool isOpen();
    bool isSuspended() const { return (flags_ & kSuspended) != 0; }
    // Gives the descriptor back to the system, keeping mode, name, position
    // and length. -1 when already suspended or not open.
    int suspend();
    // As suspend, for a file without write access, but the descriptor
    // stays open holding nothing against other opens, deletes and renames
    // (io/file.h's share rules no longer see it): reopen then takes it
    // again when the name still leads to the same file, which costs far
    // less than opening by name. A file with write access is suspended.
    // -1 when already suspended or not open.
    int park();
    // Opens the file again with the stored name and mode (never emptying
    // it again), takes length and dates afresh. -1 on failure; code 223
    // when the file has grown to 2 GiB or more (no descriptor is then held,
    // and length() keeps its figure).
    int reopen();
    // Commits what the file received to the disk (fsync) while the file
    // stays open, so a lock held by it is never let go. -1 when suspended,
    // not open, or when the system reports the data not written; -1 with
    // code 223 (the file still open) when it has grown to 2 GiB or more.
    int save();

    // Up to `slots` blocks that readers ask to keep (readAt) are kept in
    // memory for a File without write access: while the descriptor is held
    // they stand, and when the file is taken again after park they stay
    // only if the name leads to the same file, of the same length and time
    // of change as the system shows them (a change within the grain of its
    // clock that keeps the length is not seen: callers that need more know
    // of changes otherwise, as an index by its update count). 0 keeps none
    // (the default). A reader that reads the same records and lists job
    // after job (a kept searcher's) so reads them once.
    // With a pageSize (a power of two, at least kKeptReadSize) a slot keeps
    // the whole aligned page of that size around a block to keep, and every
    // block inside a kept page comes from it, whether asked to be kept or
    // not: the many readers of one file whose blocks lie near each other
    // (the lists of neighbouring keys) read each page once. A block across
    // two pages is read from the file and not kept. Memory: slots times
    // pageSize at most.
    void keepReads(int32_t slots, int32_t pageSize = 0);
    // seek(position) and read(buffer, count) into result, the bytes and
    // the result coming from a kept block when the one at the position was
    // kept; a block of at most kKeptReadSize bytes read from the file is
    // kept when `keep` is set. 0, or -1 when the seek failed (nothing read).
    static constexpr int32_t kKeptReadSize = 4096;
    int readAt(int32_t position, void *buffer, int32_t count, bool keep, int32_t &result);
    // For a parked file whose caller knows it unchanged since its blocks
    // were kept (an index whose update count stands): until the file is
    // taken again or parked anew, a kept block comes without the file being
    // taken again. Nothing for a file that is not parked.
    void vouchKeptReads()
    {
        if (parkedFd_ >= 0)
            keptVouched_ = true;
    }

    // Sets the position of the next read or write. 0, or -1 (logged) for a
    // negative position or a file that cannot be reopened.
    int seek(int32_t position);
    int32_t position() const { return position_; }
    // Reads count bytes at the position. Bytes past the end read as zeros:
    // the result is the number of real bytes, and the position advances by
    // count. At or past the end (or without read access) the whole buffer
    // is zeroed, the position stays and the result is -1.
    int32_t read(void *buffer, int32_t count);
    // Writes count bytes at the position; the bytes written, or -1 (logged,
    // getLastError() set: 112 disk full...) when not all of them were.
    int32_t write(const void *buffer, int32_t count);
    // Cuts a writable file to newLength (not above the length) and moves
    // the position there. 0 or -1.
    int truncate(int32_t newLength);

    int32_t length() const { return length_; }
    const char *name() const { return name_.c_str(); }
    uint32_t getLastError() const { return lastError_; }
    int32_t mode() const { return mode_; }
    bool isReadable() const { return (flags_ & kReadable) != 0; }
    bool isWritable() const { return (flags_ & kWritable) != 0; }
    // The descriptor, -1 when none (suspended or closed).
    int descriptor() const { return fd_; }

    // Dates as seconds since 1970 (UTC); 0 when unknown.
    std::time_t modifiedTime() const { return modified_; }
    std::time_t createdTime() const { return created_; }
    // Last access as a FILETIME (100 ns units since 1601).
    int64_t lastAccessFileTime() const { return lastAccess_; }
    // The dates in local time; cleared when unknown.
    void modified(DateTime &out) const;
    void created(DateTime &out) const;
    // Sets the last-write time of the open file; 0, or -1 logged as
    // "SetFileTime(name, date) failed.  GetLastError() = code".
    int setModifiedTime(std::time_t when);
    int setModified(const DateTime &when);
    // Clears the record and fills its name (at most 511 characters), size,
    // modified and created dates.
    void getFileInfo(trvFileInfo &info) const;
    // Sets the last-access time of a file from a FILETIME; 0 or -1.
    static int setAccessTimeOf(const char *path, int64_t fileTime);

    // Marks a File that the buffered files made for themselves: the last
    // IOFile to close it deletes it. Files of other owners are never deleted.
    void setDeleteWithLastUser(bool on) { deleteWithLastUser_ = on; }
    bool deleteWithLastUser() const { return deleteWithLastUser_; }

    // Descriptors opened through File and not yet closed.
    static int32_t openHandleCount();

private:
    enum Flag : uint32_t {
        kSuspended = 1,
        kReadable = 2,
        kWritable = 4,
        kCreate = 8,
        kTruncate = 16,
        kOthersRead = 32,
        kOthersWrite = 64,
        kCreateNewOnly = 128,
    };

    void setMode(int32_t mode);
    // Opens by name; st receives the file's statx as sharedFileOpen gives it.
    int osOpenRetry(bool firstOpen, struct statx *st);
    // The parked descriptor held again (its marks taken), st filled from
    // the file: true; false when it could not be, and it is closed.
    bool takeParked(struct statx *st);
    // Length and dates from the descriptor (0 without one); -1 (code 223,
    // nothing changed) for a file of 2 GiB or more.
    int refresh();
    // The same from the file's statx (null: unknown).
    int refreshFrom(const struct statx *st);
    void closeDescriptor();
    int ensureOpen();
    void fail(uint32_t code);
    void failFromErrno(int errnoValue);

    int fd_;                 // -1 when none
    int parkedFd_ = -1;      // the descriptor park kept, holding nothing
    uint64_t device_ = 0;    // the file's device and inode, as last read
    uint64_t inode_ = 0;
    int64_t changedNs_ = 0;  // its time of change in nanoseconds, as last read
    // Blocks kept by readAt, one slot each by position and size.
    struct KeptRead {
        int32_t position = -1;
        int32_t count = 0;
        int32_t result = 0;
        std::vector<char> bytes;
    };
    std::vector<KeptRead> kept_;
    int32_t keptPage_ = 0;       // keepReads' pageSize; 0 keeps blocks as asked
    // readAt for a File that keeps pages.
    int readPaged(int32_t position, void *buffer, int32_t count, bool keep, int32_t &result);
    bool keptVouched_ = false;   // vouchKeptReads, until taken again or parked
    void dropKeptReads();
    uint32_t access_;        // kGenericRead / kGenericWrite
    uint32_t share_;         // kFileShareRead / kFileShareWrite
    int32_t openCount_;      // buffers using the file
    uint32_t flags_;
    uint32_t lastError_;     // Win32 code of the last failure
    int32_t position_;
    int32_t length_;
    int32_t mode_;           // the mode bits of the open
    XFilename name_;
    std::time_t modified_;
    std::time_t created_;
    int64_t lastAccess_;
    bool deleteWithLastUser_;
};

#endif
