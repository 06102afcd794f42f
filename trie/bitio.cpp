#include "trie/bitio.h"

#include "io/iobuffer.h"

namespace {

inline uint32_t lowBits(int32_t n) { return n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1u; }

}  // namespace

BitIO::BitIO()
    : current_(0), left_(0), in_(nullptr), out_(nullptr), pending_(0), pendingBits_(0), staged_(0),
      stage_() {}

BitIO::BitIO(IOBuffer *buffer) : BitIO() { attach(buffer); }

// The buffer may be gone by now (owners often free it first): unflushed
// bits are dropped, never written.
BitIO::~BitIO() = default;

void BitIO::drainStage() {
    if (out_ != nullptr && staged_ > 0) {
        if (staged_ == 1)
            out_->putc(stage_[0]);
        else
            out_->write(stage_, staged_);
    }
    staged_ = 0;
}

void BitIO::attach(IOBuffer *buffer) {
    staged_ = 0;   // the old buffer may be gone: nothing more goes to it
    pendingBits_ = 0;
    resetBits();
    out_ = buffer;
    in_ = buffer;
}

void BitIO::attach(InputBuffer *buffer) {
    staged_ = 0;   // the old buffer may be gone: nothing more goes to it
    pendingBits_ = 0;
    resetBits();
    out_ = nullptr;
    in_ = buffer;
}

IOBuffer *BitIO::detach() {
    staged_ = 0;   // the old buffer may be gone: nothing more goes to it
    pendingBits_ = 0;
    resetBits();
    IOBuffer *buffer = out_;
    out_ = nullptr;
    in_ = nullptr;
    return buffer;
}

int BitIO::seekForRead(int32_t offset) {
    resetBits();
    if (in_ == nullptr) return -1;
    return in_->seek(offset) == 0 ? 0 : -1;
}

int BitIO::seekForWrite(int32_t offset) {
    flush();
    if (out_ == nullptr) return -1;
    if (out_->seek(offset) != 0) return -1;
    out_->nextBlockIfFull();
    return 0;
}

uint32_t BitIO::readBitsByByte(int32_t n) {
    if (n <= 0 || in_ == nullptr) return 0;
    if (n > 32) n = 32;
    if (n <= left_) {
        left_ -= n;
        return (static_cast<uint32_t>(current_) >> left_) & lowBits(n);
    }
    // The bits of the current byte, then as many whole bytes as the field
    // still needs (at most 4); the last of them becomes the current byte.
    uint64_t bits = static_cast<uint64_t>(current_) & lowBits(left_);
    const int32_t bytes = (n - left_ + 7) >> 3;
    uint8_t last = 0;
    for (int32_t i = 0; i < bytes; ++i) {
        last = static_cast<uint8_t>(in_->getc());
        bits = (bits << 8) | last;
    }
    const int32_t left = left_ + 8 * bytes - n;
    current_ = last;
    left_ = left;
    return static_cast<uint32_t>(bits >> left) & lowBits(n);
}

void BitIO::readFields(int32_t width, uint32_t count, int32_t *out) {
    if (count == 0) return;
    if (width <= 0 || in_ == nullptr) {
        for (uint32_t i = 0; i < count; ++i) out[i] = 0;
        return;
    }
    if (width > 31) width = 31;
    uint32_t done = 0;
    while (done < count) {
        // Fields that lie wholly inside the block come from 64-bit loads at
        // their first byte; the field-by-field step settles the rest (and a
        // current byte that a refill left outside the block).
        Span span;
        if (openSpan(span, in_->unreadCount())) {
            while (done < count && span.bit + width <= span.limit) out[done++] = static_cast<int32_t>(take(span, width));
            closeSpan(span);
            if (done == count) break;
        }
        out[done++] = static_cast<int32_t>(readBits(width));
    }
}

int BitIO::skipBitsBySeek(int64_t n) {
    if (n <= 0) return 0;
    if (in_ == nullptr) return -1;
    if (n <= left_) {
        left_ -= static_cast<int32_t>(n);
        return 0;
    }
    n -= left_;
    const int64_t whole = n >> 3;
    resetBits();
    if (whole > 0) {
        if (whole > 0x7FFFFFFF - in_->position()) return -1;
        if (in_->seekRelative(static_cast<int32_t>(whole)) != 0) return -1;
    }
    if ((n & 7) != 0) readBits(static_cast<int32_t>(n & 7));
    return 0;
}

void BitIO::keepWholeBytes() {
    while (pendingBits_ >= 8) {
        pendingBits_ -= 8;
        stage_[staged_++] = static_cast<uint8_t>(pending_ >> pendingBits_);
    }
    drainStage();
}

void BitIO::writeFields(const int32_t *values, int32_t count, int32_t width) {
    if (count <= 0 || width <= 0 || out_ == nullptr) return;
    if (width > 32) width = 32;
    const uint64_t fieldMask = (uint64_t{1} << width) - 1u;
    uint64_t pending = pending_;
    int32_t pendingBits = pendingBits_;
    for (int32_t i = 0; i < count; ++i) {
        pending = (pending << width) | (static_cast<uint32_t>(values[i]) & fieldMask);
        pendingBits += width;
        if (pendingBits >= 32) {
            pending_ = pending;
            pendingBits_ = pendingBits;
            stageWord();
            pendingBits = pendingBits_;
        }
    }
    pending_ = pending;
    pendingBits_ = pendingBits;
}

void BitIO::flush() {
    if (out_ == nullptr) {
        resetBits();
        return;
    }
    while (pendingBits_ >= 8) {
        pendingBits_ -= 8;
        stage_[staged_++] = static_cast<uint8_t>(pending_ >> pendingBits_);
    }
    if (pendingBits_ != 0) {
        stage_[staged_++] = static_cast<uint8_t>(pending_ << (8 - pendingBits_));
        pendingBits_ = 0;
        pending_ = 0;
    }
    drainStage();
    resetBits();
    out_->commitWrite();
}

int64_t BitIO::bitsLeft() const {
    if (in_ == nullptr) return 0;
    const int64_t inByte = left_;
    const int64_t bytes = static_cast<int64_t>(in_->getLength()) - in_->position();
    return inByte + (bytes > 0 ? bytes * 8 : 0);
}
