// BitIO: fields of 1 to 32 bits read from any InputBuffer or written to an
// IOBuffer, the base of the document-id list writer and reader and the
// carrier of the packed cite blocks.
//
// Bits are packed most significant bit first: the first bit written goes to
// 0x80 of a byte, the eighth to 0x01, and a field of n bits is written from
// its bit n - 1 down to bit 0. A byte reaches the buffer only after its
// eighth bit or an explicit flush, which fills the rest of it with zero bits.
// Reading past the end of the data delivers zero bits (the buffer's end flag
// is set). A stream is used either for reading or for writing between two
// positionings; both share the same state.
#ifndef TRIE_BITIO_H
#define TRIE_BITIO_H

#include <cstdint>

class InputBuffer;
class IOBuffer;

class BitIO {
public:
    BitIO();
    explicit BitIO(IOBuffer *buffer);
    virtual ~BitIO();
    BitIO(const BitIO &) = delete;
    BitIO &operator=(const BitIO &) = delete;

    // Takes the buffer (not owned) for reading and writing; bit state reset.
    void attach(IOBuffer *buffer);
    // Takes a read-only source; writes are then dropped.
    void attach(InputBuffer *buffer);
    // Forgets the buffer and returns it (null when none or read-only).
    IOBuffer *detach();
    InputBuffer *input() const { return in_; }
    IOBuffer *output() const { return out_; }

    // Positions the buffer for reading at the offset; bit state reset.
    // -1 when there is no buffer or the offset lies beyond the data.
    int seekForRead(int32_t offset);
    // Flushes pending bits, then positions the buffer for writing at the
    // offset. -1 when there is no writable buffer.
    int seekForWrite(int32_t offset);

    // The next n bits as an unsigned number (n from 1 to 32; 0 for n <= 0,
    // and 0 bits beyond the data or without a buffer).
    uint32_t readBits(int32_t n);
    uint32_t readBit() { return readBits(1); }
    // Appends the low n bits of value (nothing for n <= 0; n above 32 is 32).
    void writeBits(uint32_t value, int32_t n);
    void writeBit(int32_t flag) { writeBits(flag != 0 ? 1u : 0u, 1); }
    // Writes a partial byte with its low bits 0, then makes what was written
    // part of the buffer's data. At a byte boundary nothing is written.
    void flush();

    // Drops the bit state (the rest of a partly read byte is skipped).
    void resetBits() {
        current_ = 0;
        mask_ = 0x80;
    }
    bool atByteBoundary() const { return mask_ == 0x80; }
    // Bits of the data not yet read: the unread bits of the current byte
    // and every byte from the buffer's position to its length.
    int64_t bitsLeft() const;

protected:
    uint8_t current_;   // bits gathered (writing) or still to deliver (reading)
    uint32_t mask_;     // bit of current_ used next; 0x80 at a byte boundary
    InputBuffer *in_;   // the source (for a writable buffer, the same object)
    IOBuffer *out_;     // null for a read-only source
};

#endif
