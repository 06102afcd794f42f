/*
 * Collects bytes at a moving position and reads them back from that same position, so a caller
 * that has written must call setPos before reading its data again. If the allocation fails the
 * size stays 0, which turns writes and reads into no-ops without further null checks.
 */
#include "objects/strings/charbuffer.h"

#include <cstring>

#include "objects/memory/enginealloc.h"

namespace {

constexpr const char *kModule = "objects\\CHARBUFFER";

}  // namespace

CharBuffer::CharBuffer(uint32_t size) : size_(0), bytes_(nullptr), pos_(0)
{
    bytes_ = static_cast<uint8_t *>(engineAlloc(static_cast<size_t>(size) + 1, kModule, __LINE__));
    if (bytes_ != nullptr)
        size_ = size;
}

CharBuffer::~CharBuffer() { engineFree(bytes_); }

void CharBuffer::appendByte(uint8_t byte)
{
    if (pos_ < size_)
        bytes_[pos_++] = byte;
}

void CharBuffer::append(const char *text)
{
    if (text == nullptr)
        return;
    // Stops one byte earlier than appendByte, which may fill the last usable byte.
    for (; *text != '\0' && pos_ + 1 < size_; ++text)
        bytes_[pos_++] = static_cast<uint8_t>(*text);
}

void CharBuffer::appendBytes(const void *bytes, uint32_t n)
{
    if (bytes == nullptr || pos_ + 1 >= size_)
        return;
    // With size 4 and pos 2 the room is 1, so appendShort would store just its low byte here.
    const uint32_t room = size_ - pos_ - 1;
    if (n > room)
        n = room;
    std::memcpy(bytes_ + pos_, bytes, n);
    pos_ += n;
}

void CharBuffer::appendShort(uint16_t value)
{
    const uint8_t two[2] = {static_cast<uint8_t>(value & 0xff), static_cast<uint8_t>(value >> 8)};
    appendBytes(two, 2);
}

uint32_t CharBuffer::readBytes(void *out, uint32_t n)
{
    if (out == nullptr)
        return 0;
    const uint32_t available = pos_ < size_ ? size_ - pos_ : 0;
    const uint32_t taken = n < available ? n : available;
    if (taken > 0)
        std::memcpy(out, bytes_ + pos_, taken);
    if (n > taken)
        std::memset(static_cast<uint8_t *>(out) + taken, 0, n - taken);
    pos_ += taken;
    return taken;
}

uint16_t CharBuffer::readShort()
{
    uint8_t two[2];
    readBytes(two, 2);
    return static_cast<uint16_t>(two[0] | (two[1] << 8));
}

void CharBuffer::copyOut(void *out) const
{
    if (out != nullptr && pos_ > 0)
        std::memcpy(out, bytes_, pos_);
}

const char *CharBuffer::getText()
{
    if (bytes_ == nullptr)
        return "";
    // pos_ can equal size_, which is why one extra byte is allocated. The byte at pos_ is
    // overwritten, so after setPos(0) the text comes back empty and its first byte is lost.
    bytes_[pos_] = '\0';
    return reinterpret_cast<const char *>(bytes_);
}
