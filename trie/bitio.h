// BitIO: fields of 1 to 32 bits read from any InputBuffer or written to an
// IOBuffer, the base of the document-id list writer and reader and the
// carrier of the packed cite blocks.
//
// Bits are packed most significant bit first: the first bit written goes to
// 0x80 of a byte, the eighth to 0x01, and a field of n bits is written from
// its bit n - 1 down to bit 0. Written bits gather in a machine word, which
// passes each 32 of them to a stage of 1 KiB of the stream's own as four
// bytes; they reach the buffer when the stage fills, at flush() (which fills
// a partial byte with zero bits) and at a positioning or resetBits(). Code
// that looks at the buffer's position or bytes while writing flushes first.
// attach(), detach() and the destructor drop what was not flushed without
// touching the old buffer, which its owner may have freed already.
// Reading takes whole bytes from the buffer as a field needs them, so the
// buffer's position is always the byte after the last one touched. Where the
// buffer's block holds eight unread bytes a field comes from one 64-bit load
// of them (InputBuffer's block view), elsewhere byte by byte through getc():
// the bits are the same either way, and no byte beyond the block's data is
// ever looked at. Reading past the end of the data delivers zero bits (the
// buffer's end flag is set). A stream is used either for reading or for
// writing between two positionings.
#ifndef TRIE_BITIO_H
#define TRIE_BITIO_H

#include <cstdint>
#include <cstring>

#include "io/inputbuffer.h"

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
    uint32_t readBits(int32_t n) {
        if (n > 0 && n <= left_) {
            left_ -= n;
            return (static_cast<uint32_t>(current_) >> left_) & ((2u << (n - 1)) - 1u);
        }
        if (n > 0 && n <= 32 && in_ != nullptr && in_->unreadCount() >= 8) {
            // The current byte's bits, then the 1 to 4 bytes the field still
            // needs, all from one load.
            const int32_t need = n - left_;
            const int32_t bytes = (need + 7) >> 3;
            const uint64_t fresh = loadBigEndian(in_->unreadBytes()) >> (64 - 8 * bytes);
            const uint64_t bits = (static_cast<uint64_t>(current_) << (8 * bytes)) | fresh;
            in_->consumeUnread(bytes);
            current_ = static_cast<uint8_t>(fresh);
            left_ = 8 * bytes - need;
            return static_cast<uint32_t>((bits >> left_) & ((uint64_t{1} << n) - 1u));
        }
        return readBitsByByte(n);
    }
    uint32_t readBit() { return readBits(1); }
    // Reads count fields of width bits (1 to 31) into out, as readBits(width)
    // count times would, in one loop of word loads over the buffer's block
    // for the fields that lie in it.
    void readFields(int32_t width, uint32_t count, int32_t *out);
    // Passes over n bits (n >= 0): the rest of the current byte, whole bytes
    // by seeking, then the bits left. -1 when the buffer cannot seek there.
    int skipBits(int64_t n) {
        if (n > 0 && n <= left_) {
            left_ -= static_cast<int32_t>(n);
            return 0;
        }
        if (n > 0 && in_ != nullptr && ((n - left_) >> 3) < in_->unreadCount()) {
            // The bits end inside the block: no seek is needed.
            n -= left_;
            left_ = 0;
            in_->consumeUnread(static_cast<int32_t>(n >> 3));
            if ((n & 7) != 0) readBits(static_cast<int32_t>(n & 7));
            return 0;
        }
        return skipBitsBySeek(n);
    }
    // Appends the low n bits of value (nothing for n <= 0; n above 32 is 32).
    void writeBits(uint32_t value, int32_t n) {
        if (n <= 0 || out_ == nullptr) return;
        if (n > 32) n = 32;
        // Fewer than 32 bits wait in pending_, so a field of 32 still fits.
        pending_ = (pending_ << n) | (value & ((uint64_t{1} << n) - 1u));
        pendingBits_ += n;
        if (pendingBits_ >= 32) stageWord();
    }
    // Appends count fields of width bits (1 to 32), the low bits of each
    // value, as writeBits(values[i], width) would.
    void writeFields(const int32_t *values, int32_t count, int32_t width);
    void writeBit(int32_t flag) { writeBits(flag != 0 ? 1u : 0u, 1); }
    // Writes a partial byte with its low bits 0, then makes what was written
    // part of the buffer's data. At a byte boundary nothing is written.
    void flush();

    // Drops the bit state (the rest of a partly read byte is skipped, bits
    // of a partly written byte are lost; whole written bytes are kept).
    void resetBits() {
        if (pendingBits_ >= 8 || staged_ != 0) keepWholeBytes();
        current_ = 0;
        left_ = 0;
        pending_ = 0;
        pendingBits_ = 0;
    }
    bool atByteBoundary() const { return left_ == 0 && (pendingBits_ & 7) == 0; }
    // Bits of the data not yet read: the unread bits of the current byte
    // and every byte from the buffer's position to its length.
    int64_t bitsLeft() const;

protected:
    // Writes the staged whole bytes to the buffer.
    void drainStage();
    // Stages the whole bytes waiting in pending_ and writes the stage out.
    void keepWholeBytes();
    // Moves the oldest 32 of the pending bits to the stage.
    void stageWord() {
        pendingBits_ -= 32;
        uint32_t word = static_cast<uint32_t>(pending_ >> pendingBits_);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        word = __builtin_bswap32(word);
#endif
        std::memcpy(stage_ + staged_, &word, sizeof word);
        staged_ += 4;
        if (staged_ > kStageBytes - 4) drainStage();
    }
    // The eight bytes at p as one number, the first byte highest.
    static uint64_t loadBigEndian(const uint8_t *p) {
        uint64_t word;
        std::memcpy(&word, p, sizeof word);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        word = __builtin_bswap64(word);
#endif
        return word;
    }
    // readBits and skipBits where the block does not hold what they need.
    uint32_t readBitsByByte(int32_t n);
    int skipBitsBySeek(int64_t n);

    // Reading straight from the block, for decoders that take many fields
    // in a row: openSpan(), then take() and skipping by moving bit, then
    // closeSpan() to leave the stream where the span ended. Nothing of the
    // stream changes before closeSpan(), so a decoder may drop a span and
    // read the same bits the ordinary way instead.
    struct Span {
        const uint8_t *base;   // the byte that holds the next unread bit
        int64_t bit;           // bits of base already read, then further on
        int64_t limit;         // a field that ends at or before this bit may be taken
        int32_t held;          // 1 when base is the current byte (already consumed)
    };
    // A span over the block's unread bytes, at most dataBytes of them (the
    // data left from the buffer's position). False when the block holds
    // fewer than 16 of them or not the current byte's bits.
    bool openSpan(Span &span, int64_t dataBytes) const {
        const int32_t unread = in_ != nullptr ? in_->unreadCount() : 0;
        const int64_t usable = unread < dataBytes ? unread : dataBytes;
        if (usable < 16) return false;
        if (left_ != 0 && (in_->getBufferPos() <= 0 || in_->unreadBytes()[-1] != current_)) return false;
        span.held = left_ != 0 ? 1 : 0;
        span.base = in_->unreadBytes() - span.held;
        span.bit = span.held != 0 ? 8 - left_ : 0;
        span.limit = (usable + span.held - 8) * 8;
        return true;
    }
    // The next n bits (1 to 32). REQUIRES: span.bit + n <= span.limit.
    static uint32_t take(Span &span, int32_t n) {
        const uint64_t word = loadBigEndian(span.base + (span.bit >> 3)) << (span.bit & 7);
        span.bit += n;
        return static_cast<uint32_t>(word >> (64 - n));
    }
    void closeSpan(const Span &span) {
        const int32_t touched = static_cast<int32_t>((span.bit + 7) >> 3);
        if (touched == 0) return;
        in_->consumeUnread(touched - span.held);
        current_ = span.base[touched - 1];
        left_ = static_cast<int32_t>(8 * static_cast<int64_t>(touched) - span.bit);
    }

    static constexpr int32_t kStageBytes = 1024;

    uint8_t current_;   // reading: the byte whose low left_ bits are still to deliver
    int32_t left_;      // reading: 0 to 7; 0 at a byte boundary
    InputBuffer *in_;   // the source (for a writable buffer, the same object)
    IOBuffer *out_;     // null for a read-only source
    uint64_t pending_;      // writing: the low pendingBits_ bits are still to stage (higher ones are stale)
    int32_t pendingBits_;   // 0 to 31 between calls
    int32_t staged_;        // whole bytes waiting in stage_
    uint8_t stage_[kStageBytes];
};

#endif
