// InputBuffer: the engine's abstract byte source, a buffer refilled block by
// block by a derived class (a file, a compound-file stream, a viewer's
// output), with byte, 16-bit and 32-bit little-endian reads, line reads,
// absolute and relative seeking and end-of-data detection. IOBuffer and
// IOFile (io/iobuffer.h, io/iofile.h) build on it, and every importer reads
// its document through it.
//
// Reads past the end never fail loudly: getc() gives 0, read() zero-fills,
// and the end flag is set. One thread at a time.
#ifndef IO_INPUTBUFFER_H
#define IO_INPUTBUFFER_H

#include "objects/messages/datetime.h"
#include "objects/strings/xstring.h"

#include <cstdint>

struct trvFileInfo;

class InputBuffer {
public:
    // Owns a buffer of `size` bytes.
    explicit InputBuffer(int32_t size);
    // No buffer until restart().
    InputBuffer();
    // Uses the caller's buffer of `size` bytes (it must outlive this).
    InputBuffer(int32_t size, void *buffer);
    virtual ~InputBuffer();                      // frees an owned buffer
    InputBuffer(const InputBuffer &) = delete;
    InputBuffer &operator=(const InputBuffer &) = delete;

    // ---- what a derived source provides --------------------------------
    // Called only when the block is consumed (count 0). Brings the data at
    // the absolute position block start + read position (0 before the first
    // block): block start becomes that position, read position 0, count the
    // bytes brought. Returns that count, or a value below 1 at the end.
    virtual int32_t refill() = 0;
    virtual int open(const char *path, int32_t mode) = 0;
    virtual void getDateTime(DateTime &out) = 0;
    virtual const char *getName() = 0;
    virtual int32_t getLength() { return length_; }
    virtual int close() = 0;
    virtual void setLength(int32_t length) { length_ = length; }
    // 0, or -1 when the data ends before the position. A position before the
    // block needs rewind(); a source that cannot rewind fails (-1) and stays
    // where it was.
    virtual int seek(int32_t position);
    // The byte before the position, position unchanged; 0 at position 0.
    virtual int getPrev();
    // Up to count bytes into buffer; the rest of buffer is zero-filled when
    // the data ends first (end flag set). Returns the bytes copied; 0 at the
    // end; -1 for a count below 1. A null buffer skips count bytes and
    // gives seek()'s result.
    virtual int32_t read(void *buffer, int32_t count);
    // Back to the start of the source. This base cannot go back: it empties
    // the block and returns -1.
    virtual int rewind();
    virtual void init();                         // every field 0, no buffer
    // Count, read position and block start 0, end and modified cleared; an
    // owned buffer of 512 bytes when there is none.
    virtual void restart();
    // Name (at most 511 characters), size and modification date.
    virtual void getFileInfo(trvFileInfo &info);

    // ---- reading ---------------------------------------------------------
    // The next byte (0-255); at the end 0 with the end flag set.
    int getc();
    // The next byte (0-255), or -1 at the end: a 0 that moved the position
    // is data, one that did not is the end.
    int nextByte()
    {
        if (count_ > 0) {
            --count_;
            return buffer_[readPos_++];
        }
        return nextByteAtBlockEnd();
    }
    int16_t readShort();
    int32_t readLong();
    // Reads up to and including the delimiter (or a NUL byte) into out;
    // bytes beyond out's capacity are consumed and dropped. -1 when started
    // at or past the length, else out's length.
    int32_t readUntil(XString &out, char delimiter);
    int32_t readUntil(char *out, int32_t size, char delimiter);
    // readUntil with '\n', then trailing white space (CR included) removed.
    // Returns readUntil's count (the line end included), -1 at the end.
    int32_t readLine(XString &out);
    int32_t readLine(char *out, int32_t size);
    int seekRelative(int32_t offset) { return seek(position() + offset); }

    // ---- the current block, for decoders that take several bytes at once --
    // The unread bytes of the block and how many of them hold data; nothing
    // is brought in. The bytes stay valid until the next call that reads,
    // refills, seeks or writes. Bytes past the count are not data.
    const uint8_t *unreadBytes() const { return buffer_ + readPos_; }
    int32_t unreadCount() const { return count_ > 0 ? count_ : 0; }
    // Passes over n of those bytes (0 <= n <= unreadCount()), as n getc()
    // calls would.
    void consumeUnread(int32_t n) {
        readPos_ += n;
        count_ -= n;
    }
    // When the block is used up, brings the next one as getc() would (the
    // end flag is set when none comes). Returns unreadCount(), 0 at the end.
    int32_t fillBlock();

    // ---- state -------------------------------------------------------------
    int32_t position() const { return (blockStart_ < 0 ? 0 : blockStart_) + readPos_; }
    bool atEnd() const { return (flags_ & kEnd) != 0; }
    int32_t getMode() const { return mode_; }
    int32_t getBufferPos() const { return readPos_; }
    int32_t bufferSize() const { return bufferSize_; }
    // Sets the buffer: clears the flags and read position, block start -1.
    // A null buffer with a size allocates an owned one; -1 when that fails.
    int setBuffer(int32_t size, void *buffer);

protected:
    enum Flag : uint32_t { kEnd = 1, kModified = 2, kOwned = 4 };

    void freeOwned();

    // nextByte once the block is consumed: refills, or -1 at the end.
    int nextByteAtBlockEnd();
    uint8_t *buffer_;       // the current block
    int32_t bufferSize_;
    int32_t readPos_;       // offset in the buffer of the next byte
    int32_t count_;         // valid bytes from readPos_ on
    int32_t blockStart_;    // absolute position of buffer_[0]; -1 before the first block
    int32_t length_;        // total length of the data (set by the source)
    uint32_t flags_;
    int32_t mode_;          // open-mode bits of the source
};

// An in-memory reader with push-back and token reading over white-space or
// delimiter sets.
class CharReadBuffer {
public:
    explicit CharReadBuffer(int32_t capacity);
    // A copy of the bytes, all unread.
    CharReadBuffer(const void *bytes, int32_t count);
    virtual ~CharReadBuffer();
    CharReadBuffer(const CharReadBuffer &) = delete;
    CharReadBuffer &operator=(const CharReadBuffer &) = delete;

    // Brings more bytes: 0 when some came, -1 when nothing more (this base).
    virtual int refill() { return -1; }

    int getc();                                  // 0 when nothing is left
    // Steps back one byte: the new bytes-left count, -1 at the start.
    int32_t ungetc();
    bool atEnd();
    int32_t read(void *buffer, int32_t count);   // bytes copied
    int16_t readShort();
    int32_t readLong();
    void skip(int32_t count);
    // Drops NUL bytes and bytes of the set; the first other byte stays.
    void skipChars(const char *set);
    // The next token up to a byte of the set; returns its length.
    int32_t readToken(XString &out, const char *set, bool skipLeading, bool skipTrailing);
    // A token between blanks, tabs, line ends and form feeds.
    int32_t readWord(XString &out);
    // One line; CR LF and LF CR are one line end, CR CR two.
    int32_t readLine(XString &out);
    // Copies at most capacity bytes, all unread from the start.
    void setData(const void *bytes, int32_t count);
    void clear() { left_ = 0; }                  // nothing left; position kept

    int16_t position() const { return static_cast<int16_t>(readPos_); }
    int16_t capacity() const { return static_cast<int16_t>(capacity_); }
    uint8_t *data() { return data_; }
    int32_t bytesLeft() const { return left_; }

protected:
    uint8_t *data_;         // capacity + 2 bytes
    int32_t capacity_;
    int32_t readPos_;
    int32_t left_;          // unread bytes from readPos_ on
};

// A CharReadBuffer that is filled at a write position and then read.
class RwBuffer : public CharReadBuffer {
public:
    explicit RwBuffer(int32_t capacity);

    // Appends at the write position; at most capacity - 1 bytes are ever
    // written, an append that would reach that is cut.
    void putByte(uint8_t value);
    void putShort(int16_t value);
    void putLong(int32_t value);
    void write(const void *bytes, int32_t count);
    int32_t writePosition() const { return writePos_; }
    void clear();                                // nothing left, write position 0

private:
    int32_t writePos_;
};

#endif
