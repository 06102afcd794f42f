#include "trie/bitio.h"

#include "io/iobuffer.h"

namespace {

// Bits still unread in the current byte, for a mask that is not at the
// boundary: 0x40 -> 7 ... 0x01 -> 1.
inline int32_t bitsAtMask(uint32_t mask) { return __builtin_ctz(mask) + 1; }

// The mask that leaves `left` bits of the current byte unread (0 to 7).
inline uint32_t maskFor(int32_t left) { return left == 0 ? 0x80u : (1u << (left - 1)); }

inline uint32_t lowBits(int32_t n) { return n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1u; }

constexpr int32_t kReadPiece = 256;   // bytes taken from the buffer at once by readFields
constexpr int64_t kFieldByField = 256;   // bits below which readFields reads field by field

}  // namespace

BitIO::BitIO()
    : current_(0), mask_(0x80), in_(nullptr), out_(nullptr), pending_(0), pendingBits_(0), staged_(0),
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
    resetBits();
    out_ = buffer;
    in_ = buffer;
}

void BitIO::attach(InputBuffer *buffer) {
    staged_ = 0;   // the old buffer may be gone: nothing more goes to it
    resetBits();
    out_ = nullptr;
    in_ = buffer;
}

IOBuffer *BitIO::detach() {
    staged_ = 0;   // the old buffer may be gone: nothing more goes to it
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

uint32_t BitIO::readBits(int32_t n) {
    if (n <= 0 || in_ == nullptr) return 0;
    if (n > 32) n = 32;
    const int32_t available = mask_ == 0x80 ? 0 : bitsAtMask(mask_);
    if (n <= available) {
        const int32_t left = available - n;
        mask_ = maskFor(left);
        return (static_cast<uint32_t>(current_) >> left) & lowBits(n);
    }
    // The bits of the current byte, then as many whole bytes as the field
    // still needs (at most 4); the last of them becomes the current byte.
    uint64_t bits = static_cast<uint64_t>(current_) & lowBits(available);
    const int32_t bytes = (n - available + 7) >> 3;
    uint8_t last = 0;
    for (int32_t i = 0; i < bytes; ++i) {
        last = static_cast<uint8_t>(in_->getc());
        bits = (bits << 8) | last;
    }
    const int32_t left = available + 8 * bytes - n;
    current_ = last;
    mask_ = maskFor(left);
    return static_cast<uint32_t>(bits >> left) & lowBits(n);
}

void BitIO::readFields(int32_t width, uint32_t count, int32_t *out) {
    if (count == 0) return;
    if (width <= 0 || in_ == nullptr) {
        for (uint32_t i = 0; i < count; ++i) out[i] = 0;
        return;
    }
    if (width > 31) width = 31;
    int32_t available = mask_ == 0x80 ? 0 : bitsAtMask(mask_);
    const int64_t total = static_cast<int64_t>(count) * width;
    // A few fields cost less one by one than a piece taken from the buffer.
    if (total <= available || total <= kFieldByField) {
        for (uint32_t i = 0; i < count; ++i) out[i] = static_cast<int32_t>(readBits(width));
        return;
    }
    // A window of at most 63 bits: fewer than `width` bits wait in it when
    // bytes are added, so four bytes always fit.
    uint64_t window = static_cast<uint64_t>(current_) & lowBits(available);
    int32_t windowBits = available;
    const uint64_t fieldMask = lowBits(width);
    int64_t bytesLeft = (total - available + 7) >> 3;
    uint32_t done = 0;
    uint8_t piece[kReadPiece];
    uint8_t last = current_;
    while (bytesLeft > 0) {
        const int32_t n = bytesLeft < kReadPiece ? static_cast<int32_t>(bytesLeft) : kReadPiece;
        // Zero-filled, with the end flag set, where the data ends first.
        in_->read(piece, n);
        bytesLeft -= n;
        int32_t at = 0;
        while (at < n) {
            if (windowBits <= 31 && n - at >= 4) {
                window = (window << 32) | (static_cast<uint64_t>(piece[at]) << 24) |
                         (static_cast<uint64_t>(piece[at + 1]) << 16) | (static_cast<uint64_t>(piece[at + 2]) << 8) |
                         piece[at + 3];
                windowBits += 32;
                at += 4;
            } else {
                window = (window << 8) | piece[at];
                windowBits += 8;
                ++at;
            }
            while (windowBits >= width && done < count) {
                windowBits -= width;
                out[done++] = static_cast<int32_t>((window >> windowBits) & fieldMask);
            }
        }
        last = piece[n - 1];
    }
    // What the fields left of the last byte read stays to be read.
    current_ = last;
    mask_ = maskFor(windowBits);
}

int BitIO::skipBits(int64_t n) {
    if (n <= 0) return 0;
    if (in_ == nullptr) return -1;
    const int32_t available = mask_ == 0x80 ? 0 : bitsAtMask(mask_);
    if (n <= available) {
        readBits(static_cast<int32_t>(n));
        return 0;
    }
    n -= available;
    const int64_t whole = n >> 3;
    resetBits();
    if (whole > 0) {
        if (whole > 0x7FFFFFFF - in_->position()) return -1;
        if (in_->seekRelative(static_cast<int32_t>(whole)) != 0) return -1;
    }
    if ((n & 7) != 0) readBits(static_cast<int32_t>(n & 7));
    return 0;
}

void BitIO::writeBits(uint32_t value, int32_t n) {
    if (n <= 0 || out_ == nullptr) return;
    if (n > 32) n = 32;
    // Fewer than 8 bits wait in pending_, so a field of 32 still fits.
    pending_ = (pending_ << n) | (value & lowBits(n));
    pendingBits_ += n;
    while (pendingBits_ >= 8) {
        pendingBits_ -= 8;
        stage_[staged_++] = static_cast<uint8_t>(pending_ >> pendingBits_);
    }
    pending_ &= lowBits(pendingBits_);
    if (staged_ > kStageBytes - 8) drainStage();
}

void BitIO::writeFields(const int32_t *values, int32_t count, int32_t width) {
    if (count <= 0 || width <= 0 || out_ == nullptr) return;
    if (width > 32) width = 32;
    const uint32_t fieldMask = lowBits(width);
    uint64_t pending = pending_;
    int32_t pendingBits = pendingBits_;
    int32_t staged = staged_;
    for (int32_t i = 0; i < count; ++i) {
        pending = (pending << width) | (static_cast<uint32_t>(values[i]) & fieldMask);
        pendingBits += width;
        while (pendingBits >= 8) {
            pendingBits -= 8;
            stage_[staged++] = static_cast<uint8_t>(pending >> pendingBits);
        }
        pending &= lowBits(pendingBits);
        if (staged > kStageBytes - 8) {
            staged_ = staged;
            drainStage();
            staged = 0;
        }
    }
    pending_ = pending;
    pendingBits_ = pendingBits;
    staged_ = staged;
}

void BitIO::flush() {
    if (out_ == nullptr) {
        resetBits();
        return;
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
    const int64_t inByte = mask_ == 0x80 ? 0 : bitsAtMask(mask_);
    const int64_t bytes = static_cast<int64_t>(in_->getLength()) - in_->position();
    return inByte + (bytes > 0 ? bytes * 8 : 0);
}
