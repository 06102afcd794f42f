// FileLock: the lock protocol between engines in different processes (and
// between two engines in one). A lock is a lock file held open with a share
// mode that keeps others out; the open descriptor is the lock, not the
// file's content. A writer also rewrites the file with "Textrova Lock File",
// a line feed, the user name and a line feed, and commits it to disk while
// holding it. The index lock and the work-directory lock are FileLocks.
//
// Modes (io/openmode.h): 0x401 reader (others read and write), 0x407 shared
// writer (others read), 7 exclusive writer (nobody else). Any number of
// readers coexist, readers coexist with one shared writer, and an exclusive
// writer is alone; a refused open fails with code 32 (sharing violation).
// A lock file left behind by an engine that ended blocks nobody.
#ifndef IO_FILELOCK_H
#define IO_FILELOCK_H

#include "io/openmode.h"
#include "objects/strings/xstring.h"

#include <cstdint>

class File;

class FileLock {
public:
    FileLock();
    // Locks at once (see lock()).
    FileLock(const char *user, const char *path, int32_t mode);
    ~FileLock();                                 // unlock()
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // Releases an earlier attempt, then opens the lock file with the mode.
    // 0 when held. On -1 errorCode() keeps the open's Win32 code; code 2
    // sets notFound(), code 5 isLockedByOther(). A null or blank user is
    // written as "No user specified".
    int lock(const char *user, const char *path, int32_t mode);
    bool isLocked() const;
    // Closes the lock file, which stays on disk; resets the thread's last
    // error to 0.
    void unlock();
    // Lets the lock go as unlock does, but a lock without write access
    // keeps the lock file's descriptor, holding nothing (File::park): the
    // next lock of the same file in the same mode takes it again through
    // it, where the name still leads to that file.
    void park();
    // unlock(), then deletes the lock file; 0, or the delete's result.
    int remove();

    bool isLockedByOther() const { return lockedByOther_ != 0; }
    bool notFound() const { return notFound_ != 0; }
    uint32_t errorCode() const { return error_; }
    // The text of the stored error code (kept in the lock).
    const char *errorText();

private:
    File *file_;              // owned; null when no attempt is held
    uint32_t error_;          // the File's last error after a failed open, else 0
    XString errorText_;
    int32_t notFound_;        // error 2
    int32_t lockedByOther_;   // error 5
};

#endif
