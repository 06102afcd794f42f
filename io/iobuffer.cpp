/*
 * Keeps one aligned block of a random-access store in memory and lets reads and writes share it.
 * seek() is the centre: it turns a position into a block and an offset, has flush() write a
 * modified block back, loads the new one through readBlock() and lets recount() work out the
 * unread bytes from length_. The write calls fill the block, raise length_ and set kModified, so
 * data reaches writeBlock() only when the block is left or flush() is called. A failed write back
 * sets kWriteFailed, which stays set while later blocks are handled.
 */
#include "io/iobuffer.h"

#include "io/filelog.h"
#include "objects/memory/enginealloc.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int32_t kCopyPiece = 512;
constexpr int32_t kPrintfLimit = 2048;

}  // namespace

IOBuffer::IOBuffer() : InputBuffer(512) {}

IOBuffer::IOBuffer(int32_t size) : InputBuffer(size) {}

IOBuffer::IOBuffer(int32_t size, void *buffer) : InputBuffer(size, buffer) {}

// Writes nothing back: writeBlock() belongs to the derived class, which is already gone at this
// point. A derived class has to flush a modified block itself.
IOBuffer::~IOBuffer() = default;

// Bytes past the length are not data, even inside the buffer. With length 1000, block start 512,
// 512-byte blocks and readPos_ 100, the block holds 488 bytes and 388 are unread. A position past
// the end gives 0.
void IOBuffer::recount()
{
    const int32_t start = blockStart_ < 0 ? 0 : blockStart_;
    int32_t inBlock = length_ - start;
    if (inBlock > bufferSize_)
        inBlock = bufferSize_;
    count_ = inBlock - readPos_;
    if (count_ < 0)
        count_ = 0;
}

int IOBuffer::seek(int32_t position)
{
    if (position < 0) {
        fileErrorf("ERROR IOBuffer::seek failed -- negative argument -- file = %s", getName());
        return -1;
    }
    // Without a buffer the remainder below would divide by zero.
    if (bufferSize_ <= 0)
        return -1;
    flags_ &= ~kEnd;
    // Position 1300 with 512-byte blocks gives offset 276 in the block at 1024.
    const int32_t offset = position % bufferSize_;
    const int32_t target = position - offset;
    // A matching block start is not enough: after restart() it is 0 with nothing loaded. Count and
    // read position both 0 mark that state and force a read.
    if (target == blockStart_ && (count_ != 0 || readPos_ != 0)) {
        readPos_ = offset;
    } else {
        // Must come before readBlock() overwrites the buffer and before blockStart_ changes, since
        // flush() writes to the old start. A failure does not stop the move; it is kept in
        // kWriteFailed.
        if (flags_ & kModified)
            flush();
        readBlock(target);
        blockStart_ = target;
        readPos_ = offset;
    }
    recount();
    return 0;
}

// seek() clears the end flag and loads the block, so the flag has to be set after it. A position
// past the length is accepted by seek() and is recognised as the end only here.
int32_t IOBuffer::refill()
{
    const int32_t here = position();
    seek(here);
    if (here >= length_) {
        count_ = 0;
        flags_ |= kEnd;
        return -1;
    }
    return count_;
}

// Stays on the byte it returns, so repeated calls walk backwards through the data. The base
// version leaves the position unchanged.
int IOBuffer::getPrev()
{
    const int32_t here = position();
    if (here <= 0)
        return 0;
    if (seek(here - 1) != 0)
        return 0;
    return buffer_[readPos_];
}

int IOBuffer::rewind()
{
    if (seek(0) != 0)
        return -1;
    // Sets the end flag again when there is no data; the call still counts as a success.
    refill();
    return 0;
}

void IOBuffer::restart()
{
    // This drops the modified mark without writing the block, so changes to be kept need a flush()
    // first.
    InputBuffer::restart();
    flags_ &= ~(kModified | kWriteFailed);
}

// Writes whether or not the block is marked modified. The last block goes out only up to the
// length: with length 1000, the block at 512 writes 488 bytes.
int IOBuffer::flush()
{
    int result = 0;
    const int32_t start = blockStart_ < 0 ? 0 : blockStart_;
    int32_t n = length_ - start;
    if (n > bufferSize_)
        n = bufferSize_;
    if (n > 0 && writeBlock(start, n) != n) {
        fileErrorf("ERROR IOBuffer::flush failed.  name= %s", getName());
        flags_ |= kWriteFailed;
        result = -1;
    }
    // Cleared after a failure too, so the same block is not tried again on the next move.
    flags_ &= ~kModified;
    return result;
}

int IOBuffer::write(const void *bytes, int32_t count)
{
    if (bytes == nullptr || count <= 0)
        return 0;
    // Loads the block first, so that bytes around a partial overwrite keep their stored values.
    if (blockStart_ < 0 && seek(position()) != 0)
        return -1;
    if (readPos_ < 0) {
        fileErrorf("IOBuffer::write -- bufptr < 0: file = %s", getName());
        return -1;
    }
    const uint32_t failedBefore = flags_ & kWriteFailed;
    flags_ &= ~kWriteFailed;
    const uint8_t *in = static_cast<const uint8_t *>(bytes);
    int32_t p = blockStart_ + readPos_;
    if (static_cast<int64_t>(p) + count > INT32_MAX)
        return -1;
    // The length is raised before any block is left, because flush() writes only up to length_ and
    // would otherwise cut off the new bytes.
    if (p + count > length_)
        length_ = p + count;
    // With 512-byte blocks, 30 bytes written at 500 put 12 here. The seek to 512 then writes that
    // block back, and the loop below puts the other 18 into the next one.
    if (readPos_ < bufferSize_) {
        const int32_t n = count < bufferSize_ - readPos_ ? count : bufferSize_ - readPos_;
        std::memcpy(buffer_ + readPos_, in, static_cast<std::size_t>(n));
        flags_ |= kModified;
        readPos_ += n;
        p += n;
        in += n;
        count -= n;
    }
    if (count == 0 && readPos_ < bufferSize_) {
        // The write ended inside the block: seeking there would only clear
        // the end flag.
        flags_ &= ~kEnd;
    } else {
        seek(p);
        while (count > 0) {
            const int32_t n = count < bufferSize_ ? count : bufferSize_;
            std::memcpy(buffer_, in, static_cast<std::size_t>(n));
            flags_ |= kModified;
            readPos_ = n;
            p += n;
            in += n;
            count -= n;
            seek(p);
        }
    }
    recount();
    const bool failed = (flags_ & kWriteFailed) != 0;
    // Puts back a failure from an earlier write, so the result speaks for this call alone while
    // writeFailed() remembers both.
    flags_ |= failedBefore;
    return failed ? -1 : 0;
}

int IOBuffer::putc(int byte)
{
    if (blockStart_ < 0 || readPos_ >= bufferSize_)
        if (seek(position()) != 0)
            return -1;
    const uint32_t failedBefore = flags_ & kWriteFailed;
    buffer_[readPos_++] = static_cast<uint8_t>(byte);
    // Reads and writes share one position, so overwriting a byte uses up an unread one. At the end
    // of the data count_ stays 0 and the length grows instead.
    if (count_ > 0)
        --count_;
    flags_ |= kModified;
    if (position() > length_)
        length_ = position();
    return (flags_ & kWriteFailed) && !failedBefore ? -1 : 0;
}

int IOBuffer::writeShort(int16_t value)
{
    const uint16_t v = static_cast<uint16_t>(value);
    const uint8_t bytes[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    return write(bytes, 2);
}

int IOBuffer::writeLong(int32_t value)
{
    const uint32_t v = static_cast<uint32_t>(value);
    const uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                              static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
    return write(bytes, 4);
}

int IOBuffer::writeString(const char *text)
{
    if (text == nullptr)
        return 0;
    return write(text, static_cast<int32_t>(std::strlen(text)));
}

int IOBuffer::writeLine(const char *text)
{
    const int first = writeString(text);
    // The line end is written even if the text is null or its write failed.
    const int second = write("\r\n", 2);
    return first != 0 || second != 0 ? -1 : 0;
}

int IOBuffer::printf(const char *format, ...)
{
    if (format == nullptr)
        return 0;
    std::string windowsFormat;
    // Only line feeds in the format gain a CR; those inside string arguments go out as they are.
    for (const char *c = format; *c != '\0'; ++c) {
        if (*c == '\n')
            windowsFormat += '\r';
        windowsFormat += *c;
    }
    char text[kPrintfLimit];
    va_list args;
    va_start(args, format);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::vsnprintf(text, sizeof text, windowsFormat.c_str(), args);
#pragma GCC diagnostic pop
    va_end(args);
    return writeString(text);
}

int IOBuffer::writeAt(int32_t position, const void *bytes, int32_t count)
{
    const int32_t here = this->position();
    if (seek(position) != 0)
        return -1;
    const int result = write(bytes, count);
    seek(here);
    return result;
}

int IOBuffer::copyBlock(InputBuffer &input, int32_t count, bool noWrite, const char *name)
{
    const bool logged = count > 500;
    if (logged)
        fileLogf("IOBuffer::copyBlock -- \"%s\" %d bytes...", name == nullptr ? "" : name, count);
    int result = 0;
    uint8_t piece[kCopyPiece];
    while (count > 0) {
        int32_t n = count < kCopyPiece ? count : kCopyPiece;
        // Copying from itself must use the separate piece, because write() moves the very block
        // and position that unreadBytes() points into.
        if (&input != this && input.unreadCount() > 0) {
            // What the input's block holds goes over without a copy between.
            if (n > input.unreadCount())
                n = input.unreadCount();
            if (!noWrite && write(input.unreadBytes(), n) != 0)
                result = -1;
            // Consumed only after the write, and also when the write failed, so the input always
            // advances by the full count.
            input.consumeUnread(n);
        } else {
            input.read(piece, n);
            if (!noWrite && write(piece, n) != 0)
                result = -1;
        }
        count -= n;
    }
    if (logged)
        fileLog("IOBuffer::copyBlock done");
    return result;
}

int IOBuffer::appendAll(InputBuffer &input)
{
    if (bufferSize_ <= 0)
        return -1;
    int result = 0;
    const int32_t piece = bufferSize_;
    uint8_t *chunk = static_cast<uint8_t *>(engineAlloc(static_cast<std::size_t>(piece), "io\\IOBUFFER", __LINE__));
    if (chunk == nullptr)
        return -1;
    for (;;) {
        const int32_t n = input.read(chunk, piece);
        if (n <= 0)
            break;
        if (write(chunk, n) != 0)
            result = -1;
        // A short read means the input has ended. When its length is an exact multiple of the
        // piece, a further read returning 0 ends the loop.
        if (n < piece)
            break;
    }
    engineFree(chunk);
    return result;
}

void IOBuffer::nextBlockIfFull()
{
    if (readPos_ >= bufferSize_)
        seek(position());
}

// The caller must first move the read position past the bytes it placed, as consumeUnread() does,
// because the length is raised to that position. The recount then corrects count_.
void IOBuffer::commitWrite()
{
    if (readPos_ > 0)
        flags_ |= kModified;
    if (position() > length_)
        length_ = position();
    recount();
}

int16_t IOBuffer::readShortBackwards()
{
    // Walking backwards meets the high byte of a little-endian value first: with 0x34 0x12 before
    // the position, this gives 0x12 and the next call 0x34, making 0x1234. The order of the two
    // calls matters.
    const int high = getPrev();
    const int low = getPrev();
    return static_cast<int16_t>((low & 0xFF) | ((high & 0xFF) << 8));
}
