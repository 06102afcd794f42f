// IOBuffer: a block cache over random-access storage. One block of the data
// is held in memory; reads and writes go to that block, and moving to
// another block writes a modified block back first. Blocks are whole
// buffers aligned on multiples of the buffer size. IOFile (io/iofile.h)
// binds it to a File; the key file, the record files, bit streams and
// settings files are read and written through it.
//
// A block that cannot be written back is reported: flush() and the write
// that caused it return -1, and writeFailed() stays true until restart(),
// so owners can check once at the end. One thread at a time.
#ifndef IO_IOBUFFER_H
#define IO_IOBUFFER_H

#include "io/inputbuffer.h"

#include <cstdint>

class IOBuffer : public InputBuffer {
public:
    IOBuffer();                                  // 512 bytes, owned
    explicit IOBuffer(int32_t size);             // size bytes, owned
    IOBuffer(int32_t size, void *buffer);        // the caller's buffer
    ~IOBuffer() override;

    // ---- the block cache ------------------------------------------------
    int32_t refill() override;
    // Moves to the block holding the position (writing back a modified
    // block first). 0, or -1 for a negative position (reported).
    int seek(int32_t position) override;
    // Steps back one byte and returns the byte there; 0 at position 0.
    int getPrev() override;
    int rewind() override;                       // seek(0) and refill()
    void restart() override;                     // also clears modified
    // Reads the block at an absolute position into the buffer.
    virtual int readBlock(int32_t position) = 0;
    // Writes n bytes of the buffer at an absolute position; n or -1.
    virtual int32_t writeBlock(int32_t position, int32_t n) = 0;
    // Writes at a position and comes back to where it was; 0 or -1.
    virtual int writeAt(int32_t position, const void *bytes, int32_t count);
    // Writes the block back (the bytes up to the length when the data ends
    // in it) and clears the modified flag. 0, or -1 when the write failed
    // (reported as "ERROR IOBuffer::flush failed.  name= ...").
    virtual int flush();
    // The attached file's last error; -1 without a file.
    virtual int32_t getFileError() { return -1; }

    // ---- writing: 0, or -1 when a block could not be written back -------
    int write(const void *bytes, int32_t count);
    int putc(int byte);
    int writeShort(int16_t value);
    int writeLong(int32_t value);
    int writeString(const char *text);           // no terminator, no line end
    int writeLine(const char *text);             // the text, then CR LF
    // Formatted text; every LF of the format becomes CR LF. The text is
    // bounded to 2047 characters. REQUIRES: format is our own literal.
    int printf(const char *format, ...) __attribute__((format(printf, 2, 3)));
    // Moves count bytes from the input in pieces of 512 (only consumes them
    // with noWrite). REQUIRES: the input holds count bytes from its position.
    int copyBlock(InputBuffer &input, int32_t count, bool noWrite, const char *name);
    // Copies the input from its position to its end.
    int appendAll(InputBuffer &input);

    // ---- for code that writes straight into the buffer ---------------------
    // When the block is full, moves to the next one (writing this one back).
    void nextBlockIfFull();
    // After bytes were placed into the buffer: marks the block modified,
    // raises the length to the position and recounts.
    void commitWrite();
    uint8_t *bufferData() { return buffer_; }

    // The 16-bit value in the two bytes before the position; moves back 2.
    int16_t readShortBackwards();
    bool isModified() const { return (flags_ & kModified) != 0; }
    bool writeFailed() const { return (flags_ & kWriteFailed) != 0; }

protected:
    static constexpr uint32_t kWriteFailed = 8;
    void recount();
};

#endif
