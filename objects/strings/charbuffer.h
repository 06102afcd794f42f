// CharBuffer: a fixed byte buffer written and read from one position, used
// by the document readers to collect small records and texts. Bounded:
// writes stop at the end of the buffer and reads never go past it.
#ifndef OBJECTS_CHARBUFFER_H
#define OBJECTS_CHARBUFFER_H

#include <cstdint>

class CharBuffer {
public:
    explicit CharBuffer(uint32_t size);
    virtual ~CharBuffer();
    CharBuffer(const CharBuffer &) = delete;
    CharBuffer &operator=(const CharBuffer &) = delete;

    void appendByte(uint8_t byte);                 // when pos < size
    void append(const char *text);                 // never past size - 1
    void appendBytes(const void *bytes, uint32_t n);   // pos stays < size
    void appendShort(uint16_t value);              // low byte first
    // Copies n bytes from pos and advances pos; a read past the end is cut
    // there (the rest of out is zero-filled). Returns the bytes copied.
    uint32_t readBytes(void *out, uint32_t n);
    // Two bytes, low first; bytes past the end read as 0.
    uint16_t readShort();
    // Copies the pos bytes written so far. REQUIRES: out holds pos bytes.
    void copyOut(void *out) const;
    // Terminates the bytes written so far and returns them as a C string
    // (valid until the next write or the buffer's end).
    const char *getText();

    uint32_t size() const { return size_; }
    uint32_t pos() const { return pos_; }
    void setPos(uint32_t pos) { pos_ = pos < size_ ? pos : size_; }
    const uint8_t *bytes() const { return bytes_; }

private:
    uint32_t size_;      // usable bytes
    uint8_t *bytes_;     // size_ + 1 bytes: room for getText's terminator
    uint32_t pos_;       // where the next byte is written or read
};

#endif
