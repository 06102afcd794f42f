// IOFile: an IOBuffer bound to a File. Several IOFiles may share one File
// (attach), which counts them; the last close closes and deletes it.
// IOFile_Static keeps its File and a 1024-byte buffer inside itself, for
// owners that must not allocate (the trie key file). Every data file of the
// engine is read and written through these classes.
//
// A modified block is written back when the buffer moves to another block,
// on flush() and on close(); a block that cannot be written makes those
// return -1, and getFileError() gives the File's Win32 code (112 disk full).
#ifndef IO_IOFILE_H
#define IO_IOFILE_H

#include "io/file.h"
#include "io/iobuffer.h"

#include <cstdint>

class IOFile : public IOBuffer {
public:
    IOFile();                                    // 512-byte buffer, no file
    explicit IOFile(int32_t size);
    IOFile(int32_t size, void *buffer);          // the caller's buffer
    ~IOFile() override;                          // close() when a file is attached

    // Opens path with the mode bits (io/openmode.h) and loads block 0.
    // 0, or -1 (also when a file is already attached: that one stays as it
    // was, pending block included). The File's error tells why.
    int open(const char *path, int32_t mode) override;
    // Uses an open File (raising its count), at the position (the block
    // holding it is read; a negative one counts as 0), mode 1. -1 when a
    // file is attached already or the pointer is null (reported).
    int attach(File *file, int32_t position = 0);
    // A new File over an open descriptor (read mode), attached.
    int attachHandle(int fd);
    // Writes a modified block back, closes the File (deleted when no other
    // IOFile uses it), mode 0. 0, or -1 when data could not be written.
    int close() override;
    // As close(), without writing a modified block back.
    void detach();
    // Creates path for writing (mode 7). When it exists: with offerAppend the
    // user is asked (message 215) whether to append, and on yes the position
    // goes to the end; otherwise (or on no) asked whether to overwrite
    // (message 211), -1 on no, else the old file is deleted. A file that
    // cannot be created shows message 143 and gives -1.
    int create(const char *path, bool offerAppend);
    // Commits what the File received to disk. The buffer is not flushed:
    // owners flush() first. 0 or -1 (reported).
    int save();
    // Sets the length: cuts the file when it is shorter (never makes it
    // longer here), keeps the current block valid.
    void setLength(int32_t length) override;
    // setLength(position()).
    virtual void truncate();

    int readBlock(int32_t position) override;
    int32_t writeBlock(int32_t position, int32_t n) override;
    void getDateTime(DateTime &out) override;
    const char *getName() override;
    int32_t getFileError() override;
    File *file() { return file_; }
    // The File let go (File::park: a file without write access keeps its
    // descriptor, holding nothing against others), with the buffer and
    // every figure kept; the next read takes it again (io/file.h). Only for
    // a file that holds nothing to write. Nothing when closed.
    void suspend()
    {
        if (file_ != nullptr)
            file_->park();
    }

protected:
    // Takes on a File just opened in mode: counts this user and puts both
    // the File and this buffer at the start.
    void useOpenedFile(File *file, int32_t mode);
    // Frees a File made by open() or attachHandle() once no one uses it.
    void releaseFile();

    File *file_;   // shared; null when none
};

class IOFile_Static : public IOFile {
public:
    IOFile_Static();
    ~IOFile_Static() override;

    // As IOFile::open, with the embedded File.
    int open(const char *path, int32_t mode) override;
    int close() override;

private:
    File embedded_;
    uint8_t storage_[1024];
};

#endif
