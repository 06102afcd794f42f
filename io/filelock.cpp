/*
 * Keeps one heap-allocated File whose open descriptor is the lock. lock() first tries to revive a
 * File that park() suspended; otherwise it releases what is left and opens anew. A failed open
 * leaves the File object in place, so isLocked() asks for a descriptor as well as a pointer. The
 * destructor, remove() and the fallback in park() all end in unlock(), which closes and frees the
 * File.
 */
#include "io/filelock.h"

#include "io/file.h"
#include "io/filelog.h"
#include "io/fileops.h"
#include "objects/strings/dstring.h"
#include "objects/memory/enginealloc.h"
#include "platform/win32error.h"

#include <cstring>
#include <new>

FileLock::FileLock() : file_(nullptr), error_(0), notFound_(0), lockedByOther_(0) {}

FileLock::FileLock(const char *user, const char *path, int32_t mode) : FileLock()
{
    lock(user, path, mode);
}

FileLock::~FileLock() { unlock(); }

int FileLock::lock(const char *user, const char *path, int32_t mode)
{
    // A parked descriptor serves only the same mode and the byte-identical path, and never a
    // writer, since a writer must rewrite the content below. If reopen() fails, control falls
    // through to a fresh open.
    if (file_ != nullptr && file_->isSuspended() && (mode & kOpenWrite) == 0 && file_->mode() == mode &&
        path != nullptr && std::strcmp(file_->name(), path) == 0 && file_->reopen() == 0) {
        error_ = 0;
        notFound_ = 0;
        lockedByOther_ = 0;
        return 0;
    }
    unlock();
    error_ = 0;
    notFound_ = 0;
    lockedByOther_ = 0;
    const char *userName = isBlank(user) ? "No user specified" : user;

    void *block = engineAlloc(sizeof(File), "io\\FILELOCK", __LINE__);
    if (block == nullptr) {
        error_ = kWin32NotEnoughMemory;
        return -1;
    }
    // Built in engineAlloc memory, so unlock() must run the destructor by hand before engineFree.
    file_ = new (block) File;
    if (file_->open(path, mode) != 0) {
        error_ = file_->getLastError();
        notFound_ = error_ == kWin32FileNotFound;
        lockedByOther_ = error_ == kWin32AccessDenied;
        return -1;
    }
    file_->addRef();
    if (mode & kOpenWrite) {
        const char *head = "Textrova Lock File\n";
        const int32_t userLength = static_cast<int32_t>(std::strlen(userName));
        // A failed write is only logged and the lock stays held, because the descriptor excludes
        // others and the text does not.
        if (file_->truncate(0) != 0 || file_->seek(0) != 0 ||
            file_->write(head, static_cast<int32_t>(std::strlen(head))) < 0 ||
            file_->write(userName, userLength) < 0 || file_->write("\n", 1) < 0 ||
            file_->save() != 0)
            fileLogf("FileLock::lock -- could not write the lock file %s, error %u",
                     file_->name(), file_->getLastError());
    }
    return 0;
}

bool FileLock::isLocked() const
{
    return file_ != nullptr && file_->descriptor() >= 0;
}

void FileLock::unlock()
{
    if (file_ != nullptr) {
        if (file_->descriptor() >= 0)
            file_->close();
        file_->~File();
        engineFree(file_);
        file_ = nullptr;
    }
    setLastWin32Error(0);
}

void FileLock::park()
{
    if (file_ == nullptr || file_->descriptor() < 0 || file_->isWritable() || file_->park() != 0)
        unlock();
    else
        setLastWin32Error(0);
}

int FileLock::remove()
{
    // Copied first, because unlock() destroys the File that holds the name.
    XString path(file_ != nullptr ? file_->name() : "");
    unlock();
    if (path.isEmpty())
        return 0;
    return deleteFile(path.c_str());
}

const char *FileLock::errorText()
{
    char text[128];
    win32ErrorText(error_, text, sizeof text);
    errorText_ = text;
    return errorText_.c_str();
}
