/*
 * Binds a block buffer to an open file: readBlock and writeBlock move whole blocks, while opening,
 * attaching, cutting and closing are handled around them. The methods share file_, which is null
 * when nothing is open; taking on a second file is refused until the first is let go. A File taken
 * on is counted with addRef and let go through releaseFile. close() has to flush before that
 * release, because writeBlock needs file_. The static variant keeps its File inside itself and
 * closes it without freeing it.
 */
#include "io/iofile.h"

#include "io/filelog.h"
#include "io/fileops.h"
#include "objects/memory/enginealloc.h"
#include "objects/messages/messagehandler.h"
#include "objects/strings/xfilename.h"
#include "platform/win32error.h"

#include <cstring>
#include <new>

namespace {

// Free bytes on the drive below which a failed write is reported as lack of space, whatever the
// error code.
constexpr int32_t kLowDiskSpace = 16384;
constexpr int32_t kMsgUnableToWrite = 143;     // "$E Unable to write file "%s"."
constexpr int32_t kMsgNotEnoughSpace = 159;    // "$E Not enough space on drive %s:"
constexpr int32_t kMsgOverwrite = 211;         // "$Q Overwrite existing file "%s"?"
constexpr int32_t kMsgAppend = 215;            // "$Q Append to existing file "%s"?"

// Gives a File in memory from engineAlloc, or null when there is none. It is built with placement
// new, so it has to be freed through destroyFile, never with delete; the flag lets releaseFile do
// that after the last user.
File *makeFile()
{
    void *block = engineAlloc(sizeof(File), "io\\IOFILE", 77);
    if (block == nullptr)
        return nullptr;
    File *file = new (block) File;
    file->setDeleteWithLastUser(true);
    return file;
}

void destroyFile(File *file)
{
    file->~File();
    engineFree(file);
}

}  // namespace

IOFile::IOFile() : IOBuffer(512), file_(nullptr) {}

IOFile::IOFile(int32_t size) : IOBuffer(size), file_(nullptr) {}

IOFile::IOFile(int32_t size, void *buffer) : IOBuffer(size, buffer), file_(nullptr) {}

IOFile::~IOFile()
{
    if (file_ != nullptr)
        IOFile::close();
}

int IOFile::open(const char *path, int32_t mode)
{
    if (file_ != nullptr)
        return -1;
    restart();
    File *file = makeFile();
    if (file == nullptr) {
        setLastWin32Error(kWin32NotEnoughMemory);
        return -1;
    }
    if (file->open(path, mode) != 0) {
        // The code is read before the File that holds it is destroyed, and set afterwards so that
        // the cleanup cannot replace it.
        const uint32_t error = file->getLastError();
        destroyFile(file);
        setLastWin32Error(error);
        return -1;
    }
    useOpenedFile(file, mode);
    return 0;
}

void IOFile::useOpenedFile(File *file, int32_t mode)
{
    file_ = file;
    file_->addRef();
    file_->seek(0);
    length_ = file_->length();
    seek(0);
    mode_ = mode;
}

int IOFile::attach(File *file, int32_t position)
{
    if (file_ != nullptr) {
        fileErrorf("ERROR IOFile::attach -- already have a file");
        return -1;
    }
    if (file == nullptr) {
        fileErrorf("ERROR IOFile::attach -- attaching NULL");
        return -1;
    }
    InputBuffer::restart();
    flags_ &= ~kWriteFailed;
    file_ = file;
    file_->addRef();
    length_ = file_->length();
    seek(position > 0 ? position : 0);
    mode_ = kModeRead;
    return 0;
}

int IOFile::attachHandle(int fd)
{
    if (file_ != nullptr) {
        fileErrorf("ERROR IOFile::attach -- already have a file");
        return -1;
    }
    File *file = makeFile();
    if (file == nullptr)
        return -1;
    if (file->attach(fd) != 0) {
        destroyFile(file);
        return -1;
    }
    return attach(file);
}

void IOFile::releaseFile()
{
    file_->close();
    if (file_->openCount() < 1 && file_->deleteWithLastUser())
        destroyFile(file_);
    file_ = nullptr;
    mode_ = 0;
}

int IOFile::close()
{
    if (file_ == nullptr)
        return 0;
    int result = 0;
    if ((flags_ & kModified) && flush() != 0)
        result = -1;
    // Tested apart from the flush, so that a write marked as failed earlier gives -1 even when
    // nothing is pending now.
    if (flags_ & kWriteFailed)
        result = -1;
    releaseFile();
    return result;
}

void IOFile::detach()
{
    if (file_ == nullptr)
        return;
    flags_ &= ~kModified;
    releaseFile();
}

int IOFile::create(const char *path, bool offerAppend)
{
    bool append = false;
    // Opening for reading serves as the test for an existing file. It is closed again at once,
    // since the open further down is refused while file_ is set.
    if (open(path, kModeRead) == 0) {
        close();
        if (offerAppend && messageHandler.askMsgf(kMsgAppend, path) != 0) {
            append = true;
        } else {
            if (messageHandler.askMsgf(kMsgOverwrite, path) == 0)
                return -1;
            deleteFile(path);
        }
    }
    if (open(path, kModeCreateExclusive) != 0) {
        messageHandler.showMsgf(kMsgUnableToWrite, path == nullptr ? "" : path);
        return -1;
    }
    if (append)
        seek(getLength());
    return 0;
}

int IOFile::save()
{
    if (file_ == nullptr) {
        fileErrorf("ERROR IOFile::save() -- file = NULL!");
        return -1;
    }
    if (file_->save() != 0) {
        fileErrorf("ERROR IOFile::save() -- file->save() failed!");
        return -1;
    }
    return 0;
}

void IOFile::setLength(int32_t length)
{
    if (length < 0)
        return;
    length_ = length;
    const bool cutAtOrBeforePosition = length <= position();
    if (cutAtOrBeforePosition)
        seek(length > 0 ? length - 1 : 0);
    if (file_ != nullptr && length <= file_->length())
        file_->truncate(length);
    const int32_t start = blockStart_ < 0 ? 0 : blockStart_;
    if (length >= start && length - start <= bufferSize_) {
        // Bytes left to read in the block: with blockStart_ 512, length 1000 and readPos_ 400 this
        // gives 88. A position behind the new end would give a negative count, which becomes 0.
        count_ = length - start - readPos_;
        if (count_ < 0)
            count_ = 0;
    }
    // The block of the last byte kept is now current; the position itself
    // stays at the new end, so that cutting again takes nothing more and
    // writing goes on behind the last byte kept.
    if (cutAtOrBeforePosition && length > 0)
        seek(length);
}

void IOFile::truncate() { setLength(position()); }

int IOFile::readBlock(int32_t position)
{
    // A block right behind the one the buffer held belongs to a run read
    // straight on; only blocks reached by a jump are worth keeping.
    const bool runOn = blockStart_ >= 0 && position == blockStart_ + bufferSize_;
    int32_t got = 0;
    if (file_ == nullptr || file_->readAt(position, buffer_, bufferSize_, !runOn, got) != 0) {
        // After a failed read the buffer holds zeros, not the bytes of the block before.
        std::memset(buffer_, 0, static_cast<std::size_t>(bufferSize_));
        return -1;
    }
    return 0;
}

int32_t IOFile::writeBlock(int32_t position, int32_t n)
{
    if (file_ == nullptr)
        return -1;
    int32_t result = -1;
    if (file_->seek(position) == 0)
        result = file_->write(buffer_, n);
    if (result < 0) {
        const uint32_t error = file_->getLastError();
        fileLogf("writeBlock failed -- getLastError returns %d (%x)", static_cast<int32_t>(error), error);
        XFilename folder(file_->name());
        folder.removeName();
        // A name without a folder part is measured in the current folder. Either sign of a full
        // disk brings up the message; other failures are just logged.
        if (freeDiskSpace(folder.isEmpty() ? "." : folder.c_str()) < kLowDiskSpace ||
            error == kWin32DiskFull) {
            XString root;
            XFilename(file_->name()).getRoot(root);
            messageHandler.showMsgf(kMsgNotEnoughSpace, root.c_str());
        }
    }
    return result;
}

void IOFile::getDateTime(DateTime &out)
{
    out.clear();
    if (file_ != nullptr && file_->modifiedTime() != 0)
        out.fromTimeT(file_->modifiedTime());
}

const char *IOFile::getName()
{
    return file_ != nullptr ? file_->name() : "";
}

int32_t IOFile::getFileError()
{
    return file_ != nullptr ? static_cast<int32_t>(file_->getLastError()) : -1;
}

// ---- IOFile_Static ------------------------------------------------------

IOFile_Static::IOFile_Static() : IOFile(static_cast<int32_t>(sizeof storage_), storage_) {}

// Has to close here: embedded_ is destroyed before the base destructor runs, which then finds
// file_ null and does nothing.
IOFile_Static::~IOFile_Static() { IOFile_Static::close(); }

int IOFile_Static::open(const char *path, int32_t mode)
{
    if (file_ != nullptr)
        return -1;
    restart();
    if (embedded_.open(path, mode) != 0)
        return -1;
    useOpenedFile(&embedded_, mode);
    return 0;
}

int IOFile_Static::close()
{
    if (file_ == nullptr)
        return 0;
    // A File that came through attach() is counted and may have to be freed, so it goes the base
    // class's way. The embedded one must not reach destroyFile, as it was not allocated by itself.
    if (file_ != &embedded_)
        return IOFile::close();
    int result = 0;
    if ((flags_ & kModified) && flush() != 0)
        result = -1;
    if (flags_ & kWriteFailed)
        result = -1;
    embedded_.close();
    file_ = nullptr;
    mode_ = 0;
    return result;
}
