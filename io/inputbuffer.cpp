/*
 * Hands out bytes from a block in memory and asks a derived class for the next block when it is
 * used up, with two smaller in-memory buffers alongside. In InputBuffer, getc(), read() and seek()
 * share one state: blockStart_ plus readPos_ is the absolute position, and count_ says how many
 * bytes are still unread. Once count_ reaches 0 they call refill(), and a refill that brings
 * nothing sets kEnd. CharReadBuffer works with a similar position and count, but its refill()
 * answers 0 for success where InputBuffer's answers a byte count. RwBuffer adds a separate write
 * position for appending little-endian values.
 */
#include "io/inputbuffer.h"

#include "include/trvdll.h"
#include "objects/memory/enginealloc.h"

#include <cstring>

namespace {

constexpr int32_t kDefaultBufferSize = 512;

}  // namespace

// ---- InputBuffer --------------------------------------------------------

InputBuffer::InputBuffer(int32_t size)
{
    // The fields must be cleared before setBuffer(), which starts with freeOwned() and so tests
    // flags_ and buffer_. Called from a constructor, the virtual init() is this class's own
    // version, not a derived one.
    init();
    setBuffer(size, nullptr);
}

InputBuffer::InputBuffer()
{
    init();
    setBuffer(0, nullptr);
}

InputBuffer::InputBuffer(int32_t size, void *buffer)
{
    init();
    setBuffer(size, buffer);
}

InputBuffer::~InputBuffer() { freeOwned(); }

// Releases the buffer only when kOwned is set. A buffer supplied by the caller keeps its pointer
// and size here and stays the caller's to free.
void InputBuffer::freeOwned()
{
    if ((flags_ & kOwned) && buffer_ != nullptr)
        engineFree(buffer_);
    if (flags_ & kOwned) {
        buffer_ = nullptr;
        bufferSize_ = 0;
    }
    flags_ &= ~kOwned;
}

void InputBuffer::init()
{
    buffer_ = nullptr;
    bufferSize_ = 0;
    readPos_ = 0;
    count_ = 0;
    blockStart_ = 0;
    length_ = 0;
    flags_ = 0;
    mode_ = 0;
}

// Length and mode survive this call; position, flags and block do not. A caller's buffer with a
// size of 0 or less is stored with bufferSize_ 0.
int InputBuffer::setBuffer(int32_t size, void *buffer)
{
    freeOwned();
    flags_ = 0;
    readPos_ = 0;
    count_ = 0;
    // The value -1 marks that no block has been brought in yet; position() counts it as 0.
    blockStart_ = -1;
    buffer_ = static_cast<uint8_t *>(buffer);
    bufferSize_ = buffer != nullptr && size > 0 ? size : 0;
    if (buffer == nullptr && size > 0) {
        buffer_ = static_cast<uint8_t *>(engineAlloc(static_cast<std::size_t>(size), "io\\INBUFFER", 71));
        if (buffer_ == nullptr)
            return -1;
        bufferSize_ = size;
        flags_ |= kOwned;
    }
    return 0;
}

void InputBuffer::restart()
{
    count_ = 0;
    readPos_ = 0;
    blockStart_ = 0;
    // kOwned is left set, so a buffer allocated earlier is kept and still freed later.
    flags_ &= ~(kEnd | kModified);
    if (buffer_ == nullptr) {
        setBuffer(kDefaultBufferSize, nullptr);
        // setBuffer() has just put blockStart_ at -1, so it is set to 0 again.
        blockStart_ = 0;
    }
}

// getc() answers 0 both for a stored zero byte and for the end. Only a stored byte moves the
// position, so comparing it before and after tells the two apart.
int InputBuffer::nextByteAtBlockEnd()
{
    const int32_t before = position();
    const int byte = getc();
    return byte == 0 && position() == before ? -1 : byte;
}

int InputBuffer::getc()
{
    if (count_ <= 0) {
        if (flags_ & kEnd)
            return 0;
        // Both tests are needed: a source may claim success and still leave count_ at 0, and
        // reading on would take bytes that are not data.
        if (refill() < 1 || count_ <= 0) {
            flags_ |= kEnd;
            return 0;
        }
    }
    --count_;
    return buffer_[readPos_++];
}

int32_t InputBuffer::fillBlock()
{
    if (count_ > 0)
        return count_;
    if (flags_ & kEnd)
        return 0;
    if (refill() < 1 || count_ <= 0) {
        flags_ |= kEnd;
        return 0;
    }
    return count_;
}

// Copies block by block, refilling between pieces. With 4 bytes left in the source and a count of
// 10, it copies 4, zeroes the other 6, sets kEnd and returns 4.
int32_t InputBuffer::read(void *buffer, int32_t count)
{
    if (count < 1)
        return -1;
    if ((flags_ & kEnd) && count_ <= 0) {
        if (buffer != nullptr)
            std::memset(buffer, 0, static_cast<std::size_t>(count));
        return 0;
    }
    // Skipping goes through seek(), so success is 0 here and not the number of bytes skipped.
    if (buffer == nullptr)
        return seek(position() + count);
    uint8_t *out = static_cast<uint8_t *>(buffer);
    if (count_ <= 0 && (refill() < 1 || count_ <= 0)) {
        flags_ |= kEnd;
        std::memset(out, 0, static_cast<std::size_t>(count));
        return 0;
    }
    int32_t copied = 0;
    while (copied < count) {
        if (count_ <= 0 && (refill() < 1 || count_ <= 0)) {
            flags_ |= kEnd;
            std::memset(out + copied, 0, static_cast<std::size_t>(count - copied));
            break;
        }
        // Takes the smaller of what is still wanted and what the block holds, so the copy never
        // runs past the valid bytes.
        const int32_t n = count - copied < count_ ? count - copied : count_;
        std::memcpy(out + copied, buffer_ + readPos_, static_cast<std::size_t>(n));
        readPos_ += n;
        count_ -= n;
        copied += n;
    }
    return copied;
}

// The low byte comes first: 0x34 0x12 gives 0x1234. The array needs no initial value because
// read() zero-fills what the source cannot supply, so a lone 0x34 at the end gives 0x0034.
int16_t InputBuffer::readShort()
{
    uint8_t bytes[2];
    read(bytes, 2);
    return static_cast<int16_t>(bytes[0] | (bytes[1] << 8));
}

int32_t InputBuffer::readLong()
{
    uint8_t bytes[4];
    read(bytes, 4);
    // The bytes are widened to unsigned before shifting, since a top byte of 0x80 or more shifted
    // by 24 would not fit a signed int.
    return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                                (static_cast<uint32_t>(bytes[2]) << 16) |
                                (static_cast<uint32_t>(bytes[3]) << 24));
}

// Moves forward by dropping whole blocks, and backward past the block by rewinding and reading
// forward again. With 512-byte blocks, seeking from block 0 to 700 drops the first 512 bytes,
// brings the block at 512, and ends with readPos_ 188 and count_ 324.
int InputBuffer::seek(int32_t position)
{
    if (position < 0)
        return -1;
    const int32_t start = blockStart_ < 0 ? 0 : blockStart_;
    if (position < start) {
        // Without a way back the stream stays where it was: refilling from
        // here would hand out later data as if it were the data sought.
        const int32_t savedStart = blockStart_, savedPos = readPos_, savedCount = count_;
        // The state is saved beforehand because rewind() may clear it even when it fails, as this
        // class's version does.
        const uint32_t savedFlags = flags_;
        if (rewind() < 0) {
            blockStart_ = savedStart;
            readPos_ = savedPos;
            count_ = savedCount;
            flags_ = savedFlags;
            return -1;
        }
    }
    // The absolute position just past the last valid byte of the block.
    auto dataEnd = [this]() { return (blockStart_ < 0 ? 0 : blockStart_) + readPos_ + count_; };
    while (!(flags_ & kEnd) && position > dataEnd()) {
        const int32_t before = dataEnd();
        // Stepping over the unread bytes makes position() the end of this block, which is where
        // refill() takes up the data.
        readPos_ += count_;
        count_ = 0;
        // A source that brings nothing new has ended, whatever it answers.
        if (refill() < 1 || dataEnd() <= before)
            flags_ |= kEnd;
    }
    if (position > dataEnd())
        return -1;
    const int32_t end = dataEnd();
    readPos_ = position - (blockStart_ < 0 ? 0 : blockStart_);
    count_ = end - position;
    return 0;
}

// Seeks one back and lets getc() step forward again, which leaves the position unchanged. IOBuffer
// overrides this with a version that stays on the earlier byte.
int InputBuffer::getPrev()
{
    const int32_t here = position();
    if (here <= 0 || seek(here - 1) != 0)
        return 0;
    return getc();
}

int InputBuffer::rewind()
{
    count_ = 0;
    readPos_ = 0;
    blockStart_ = 0;
    flags_ &= ~kEnd;
    return -1;
}

int32_t InputBuffer::readUntil(XString &out, char delimiter)
{
    out.clear();
    if (position() >= getLength()) {
        flags_ |= kEnd;
        return -1;
    }
    while (!(flags_ & kEnd)) {
        // If the block was empty before getc() and kEnd is set after it, the 0 came from the end
        // of the data and must not be added to the line.
        const bool hadData = count_ > 0;
        const int c = getc();
        if (!hadData && (flags_ & kEnd))
            break;
        out.addChar(static_cast<char>(c));
        if (c == 0 || c == static_cast<unsigned char>(delimiter))
            break;
    }
    return out.length();
}

int32_t InputBuffer::readUntil(char *out, int32_t size, char delimiter)
{
    if (out == nullptr || size < 1)
        return -1;
    XString line(out, size);
    return readUntil(line, delimiter);
}

int32_t InputBuffer::readLine(XString &out)
{
    // The count is taken before trimming, so "ab" with CR LF returns 4 while out keeps 2
    // characters. An empty line therefore still gives at least 1 and differs from the -1 at the
    // end.
    const int32_t count = readUntil(out, '\n');
    out.trimRight();
    return count;
}

int32_t InputBuffer::readLine(char *out, int32_t size)
{
    if (out == nullptr || size < 1)
        return -1;
    XString line(out, size);
    return readLine(line);
}

void InputBuffer::getFileInfo(trvFileInfo &info)
{
    const char *name = getName();
    // Clearing the whole field and copying at most its size less one keeps the name terminated
    // even when it is cut. A null name leaves it empty.
    std::memset(info.filename, 0, sizeof info.filename);
    if (name != nullptr)
        std::strncpy(info.filename, name, sizeof info.filename - 1);
    info.size = static_cast<uint32_t>(getLength());
    DateTime modified;
    getDateTime(modified);
    modified.toPacked(info.modified);
}

// ---- CharReadBuffer --------------------------------------------------------

CharReadBuffer::CharReadBuffer(int32_t capacity)
    : data_(nullptr), capacity_(capacity < 0 ? 0 : capacity), readPos_(0), left_(0)
{
    data_ = static_cast<uint8_t *>(engineAlloc(static_cast<std::size_t>(capacity_) + 2, "io\\INBUFFER", 200));
    // With capacity_ at 0, setData() copies nothing into the null pointer, and RwBuffer::write()
    // finds no room.
    if (data_ == nullptr)
        capacity_ = 0;
}

CharReadBuffer::CharReadBuffer(const void *bytes, int32_t count) : CharReadBuffer(count)
{
    setData(bytes, count);
}

CharReadBuffer::~CharReadBuffer() { engineFree(data_); }

int CharReadBuffer::getc()
{
    for (;;) {
        if (left_ > 0) {
            --left_;
            return data_[readPos_++];
        }
        // A refill that claims data but brings none ends the data too.
        if (refill() != 0 || left_ <= 0)
            return 0;
    }
}

// Works because the byte is still in data_. Call it only after a getc() that returned a real byte:
// the 0 given at the end moved nothing, so stepping back would return the byte before it. The
// callers here test atEnd() first.
int32_t CharReadBuffer::ungetc()
{
    if (readPos_ <= 0)
        return -1;
    --readPos_;
    return ++left_;
}

// May call refill(), so asking can itself bring in data.
bool CharReadBuffer::atEnd()
{
    return left_ <= 0 && (refill() != 0 || left_ <= 0);
}

// Unlike InputBuffer::read(), a short read leaves the rest of the buffer untouched, which is why
// readShort() and readLong() start from zeroed arrays. A null buffer only skips.
int32_t CharReadBuffer::read(void *buffer, int32_t count)
{
    uint8_t *out = static_cast<uint8_t *>(buffer);
    int32_t copied = 0;
    while (copied < count) {
        if (left_ <= 0 && (refill() != 0 || left_ <= 0))
            break;
        const int32_t n = count - copied < left_ ? count - copied : left_;
        if (out != nullptr)
            std::memcpy(out + copied, data_ + readPos_, static_cast<std::size_t>(n));
        readPos_ += n;
        left_ -= n;
        copied += n;
    }
    return copied;
}

int16_t CharReadBuffer::readShort()
{
    uint8_t bytes[2] = {0, 0};
    read(bytes, 2);
    return static_cast<int16_t>(bytes[0] | (bytes[1] << 8));
}

int32_t CharReadBuffer::readLong()
{
    uint8_t bytes[4] = {0, 0, 0, 0};
    read(bytes, 4);
    return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                                (static_cast<uint32_t>(bytes[2]) << 16) |
                                (static_cast<uint32_t>(bytes[3]) << 24));
}

void CharReadBuffer::skip(int32_t count)
{
    if (count > 0)
        read(nullptr, count);
}

void CharReadBuffer::skipChars(const char *set)
{
    while (!atEnd()) {
        const int c = getc();
        if (c == 0 || (set != nullptr && std::strchr(set, c) != nullptr))
            continue;
        ungetc();
        break;
    }
}

// With neither skip flag set, a delimiter at the front gives an empty token and stays unread, so a
// repeated call returns 0 again without moving.
int32_t CharReadBuffer::readToken(XString &out, const char *set, bool skipLeading, bool skipTrailing)
{
    out.clear();
    if (skipLeading)
        skipChars(set);
    while (!atEnd()) {
        const int c = getc();
        // strchr() also finds the terminator of the set, so without the test for 0 a NUL byte
        // would end the token.
        if (c != 0 && set != nullptr && std::strchr(set, c) != nullptr) {
            // For "a,,b" with the set ",", skipping leaves b as the next byte; otherwise the first
            // comma is next.
            if (skipTrailing)
                skipChars(set);
            else
                ungetc();
            break;
        }
        out.addChar(static_cast<char>(c));
    }
    return out.length();
}

int32_t CharReadBuffer::readWord(XString &out)
{
    return readToken(out, " \t\n\r\f", true, false);
}

int32_t CharReadBuffer::readLine(XString &out)
{
    out.clear();
    int end = -1;
    while (!atEnd()) {
        const int c = getc();
        if (c == '\n' || c == '\r' || c == 0) {
            end = c;
            break;
        }
        out.addChar(static_cast<char>(c));
    }
    // Looks one byte ahead for the other half of a two-byte line end. After CR a LF is swallowed,
    // while a second CR is pushed back and ends a line of its own. A NUL also ends the line but
    // has no second half.
    if ((end == '\n' || end == '\r') && !atEnd()) {
        const int next = getc();
        if (!((next == '\n' || next == '\r') && next != end))
            ungetc();
    }
    return out.length();
}

void CharReadBuffer::setData(const void *bytes, int32_t count)
{
    const int32_t n = count < 0 ? 0 : count > capacity_ ? capacity_ : count;
    if (n > 0 && bytes != nullptr)
        std::memcpy(data_, bytes, static_cast<std::size_t>(n));
    readPos_ = 0;
    left_ = bytes != nullptr ? n : 0;
}

// ---- RwBuffer --------------------------------------------------------------

RwBuffer::RwBuffer(int32_t capacity) : CharReadBuffer(capacity), writePos_(0) {}

void RwBuffer::write(const void *bytes, int32_t count)
{
    if (bytes == nullptr || count <= 0)
        return;
    // One byte of the capacity stays unused: with capacity 10 and 8 bytes written, an append of 4
    // stores 1. The cut is silent, so a 16-bit or 32-bit value can be stored in part.
    const int32_t room = capacity_ - 1 - writePos_;
    const int32_t n = count < room ? count : room;
    if (n <= 0)
        return;
    std::memcpy(data_ + writePos_, bytes, static_cast<std::size_t>(n));
    writePos_ += n;
}

void RwBuffer::putByte(uint8_t value) { write(&value, 1); }

void RwBuffer::putShort(int16_t value)
{
    const uint16_t v = static_cast<uint16_t>(value);
    const uint8_t bytes[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    write(bytes, 2);
}

void RwBuffer::putLong(int32_t value)
{
    const uint32_t v = static_cast<uint32_t>(value);
    const uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                              static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
    write(bytes, 4);
}

// Hides the base's clear(), which is not virtual: called through a CharReadBuffer reference, the
// write position would stay.
void RwBuffer::clear()
{
    CharReadBuffer::clear();
    writePos_ = 0;
}
