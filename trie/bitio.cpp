#include "trie/bitio.h"

#include "io/iobuffer.h"

namespace {

// Bits still free (writing) or unread (reading) in the current byte, for a
// mask that is not at the boundary: 0x40 -> 7 ... 0x01 -> 1.
inline int32_t bitsAtMask(uint32_t mask) { return __builtin_ctz(mask) + 1; }

}  // namespace

BitIO::BitIO() : current_(0), mask_(0x80), in_(nullptr), out_(nullptr) {}

BitIO::BitIO(IOBuffer *buffer) : BitIO() { attach(buffer); }

BitIO::~BitIO() = default;

void BitIO::attach(IOBuffer *buffer) {
    out_ = buffer;
    in_ = buffer;
    resetBits();
}

void BitIO::attach(InputBuffer *buffer) {
    out_ = nullptr;
    in_ = buffer;
    resetBits();
}

IOBuffer *BitIO::detach() {
    IOBuffer *buffer = out_;
    out_ = nullptr;
    in_ = nullptr;
    resetBits();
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
    uint32_t result = 0;
    while (n > 0) {
        if (mask_ == 0x80) current_ = static_cast<uint8_t>(in_->getc());
        int32_t available = bitsAtMask(mask_);
        const int32_t take = n < available ? n : available;
        const uint32_t bits = (static_cast<uint32_t>(current_) >> (available - take)) &
                              ((1u << take) - 1u);
        result = (result << take) | bits;
        n -= take;
        available -= take;
        mask_ = available == 0 ? 0x80u : (1u << (available - 1));
    }
    return result;
}

void BitIO::writeBits(uint32_t value, int32_t n) {
    if (n <= 0 || out_ == nullptr) return;
    if (n > 32) n = 32;
    while (n > 0) {
        int32_t available = bitsAtMask(mask_);
        const int32_t take = n < available ? n : available;
        const uint32_t bits = (value >> (n - take)) & ((1u << take) - 1u);
        current_ = static_cast<uint8_t>(current_ | (bits << (available - take)));
        n -= take;
        available -= take;
        if (available == 0) {
            out_->putc(current_);
            current_ = 0;
            mask_ = 0x80;
        } else {
            mask_ = 1u << (available - 1);
        }
    }
}

void BitIO::flush() {
    if (out_ == nullptr) {
        resetBits();
        return;
    }
    if (mask_ != 0x80) out_->putc(current_);
    resetBits();
    out_->commitWrite();
}

int64_t BitIO::bitsLeft() const {
    if (in_ == nullptr) return 0;
    const int64_t inByte = mask_ == 0x80 ? 0 : bitsAtMask(mask_);
    const int64_t bytes = static_cast<int64_t>(in_->getLength()) - in_->position();
    return inByte + (bytes > 0 ? bytes * 8 : 0);
}
