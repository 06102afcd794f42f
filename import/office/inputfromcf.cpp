/*
 * Serves a compound-file stream block by block through the InputBuffer interface. openEntry()
 * binds the member, sizes the buffer to the member's block and rewinds; from then on refill()
 * loads the data, taking the block after blockStart_. rewind() and seek() therefore steer it by
 * setting blockStart_ one block before the one they want. readPos_ and count_ track the unread
 * part of the buffer, while loaded_ keeps the block's valid size so that seek() can move within
 * it. The safe variants turn a thrown CompoundFileError into end of data.
 */
#include "import/office/inputfromcf.h"

#include "import/office/compoundfile.h"
#include "io/openmode.h"
#include "objects/strings/xstring.h"

#include <cstring>

InputFromCF::InputFromCF() : InputBuffer(), loaded_(0), chainBroken_(false)
{
    name_[0] = '\0';
    damaged_[0] = '\0';
}

InputFromCF::~InputFromCF() { close(); }

int InputFromCF::openMember(CompoundFile &file, int32_t member)
{
    const int32_t entry = file.getMemberEntry(member);
    if (entry < 0)
        return -1;
    return openEntry(file, entry);
}

int InputFromCF::openEntry(CompoundFile &file, int32_t entry)
{
    close();
    damaged_[0] = '\0';
    if (member_.open(file, entry) != 0)
        return -1;
    XString name;
    cfEntryName(member_.entryBytes(), name);
    std::strncpy(name_, name.c_str(), kNameSize - 1);
    name_[kNameSize - 1] = '\0';
    if (file.source() != nullptr)
        file.source()->getDateTime(date_);
    // A buffer that already has the member's block size is kept when the object is opened again.
    if (bufferSize_ != member_.getBlockSize() || buffer_ == nullptr) {
        if (setBuffer(member_.getBlockSize(), nullptr) != 0) {
            member_.close();
            return -1;
        }
    }
    length_ = member_.getSize();
    mode_ = kModeRead;
    if (rewind() != 0) {
        close();
        return -1;
    }
    return 0;
}

int32_t InputFromCF::refill()
{
    if (flags_ & kEnd)
        return -1;
    count_ = 0;
    loaded_ = 0;
    // Computed in 64 bits because the next block may start beyond int32_t. A negative blockStart_,
    // as close() and rewind() leave it, selects the first block.
    const int64_t start = blockStart_ < 0 ? 0 : static_cast<int64_t>(blockStart_) + bufferSize_;
    readPos_ = 0;
    const int64_t remaining = static_cast<int64_t>(length_) - start;
    if (remaining < 1 || start > INT32_MAX) {
        flags_ |= kEnd;
        return -1;
    }
    blockStart_ = static_cast<int32_t>(start);
    if (member_.readBlock(blockStart_, buffer_) != 0) {
        chainBroken_ = true;
        flags_ |= kEnd;
        return -1;
    }
    // The last block may be partial: with 512-byte blocks and a length of 1300, the block at 1024
    // yields 276 bytes.
    count_ = static_cast<int32_t>(remaining < bufferSize_ ? remaining : bufferSize_);
    loaded_ = count_;
    return count_;
}

int InputFromCF::open(const char *, int32_t) { return -1; }

void InputFromCF::getDateTime(DateTime &out) { out.assign(date_); }

const char *InputFromCF::getName() { return name_; }

int InputFromCF::close()
{
    member_.close();
    mode_ = 0;
    count_ = 0;
    loaded_ = 0;
    readPos_ = 0;
    blockStart_ = -1;
    flags_ |= kEnd;
    return 0;
}

void InputFromCF::setLength(int32_t length) { length_ = length; }

int InputFromCF::rewind()
{
    InputBuffer::rewind();
    chainBroken_ = false;
    blockStart_ = -bufferSize_;
    readPos_ = 0;
    flags_ &= ~kEnd;
    // An empty stream has no first block to load, and that is no failure.
    return refill() < 0 && (chainBroken_ || length_ > 0) ? -1 : 0;
}

int InputFromCF::seek(int32_t position)
{
    if (position < 0 || bufferSize_ <= 0)
        return -1;
    if (position == 0)
        return rewind();
    if (position > length_) {
        count_ = 0;
        flags_ |= kEnd;
        return -1;
    }
    // Must be cleared before refill(), which loads nothing while the end flag is set.
    flags_ &= ~kEnd;
    // The position at the very end lies behind the last byte of the last block.
    const int32_t inBlock = position == length_ ? position - 1 : position;
    // With 512-byte blocks, position 1300 gives target 1024: blockStart_ becomes 512, refill()
    // loads the block at 1024 and readPos_ ends at 276. Testing loaded_ forces a reload after a
    // failed read, which leaves blockStart_ set but no valid bytes.
    const int32_t target = inBlock / bufferSize_ * bufferSize_;
    if (target != blockStart_ || loaded_ <= 0) {
        blockStart_ = target - bufferSize_;
        if (refill() < 0)
            return -1;
    }
    readPos_ = position - blockStart_;
    // Derived from loaded_, since earlier reads have already reduced count_.
    count_ = loaded_ - readPos_;
    if (count_ < 0) {
        count_ = 0;
        flags_ |= kEnd;
        return -1;
    }
    return 0;
}

void InputFromCF::markDamaged(const char *message)
{
    // An empty message is replaced because isDamaged() looks only at the first character.
    std::strncpy(damaged_, message[0] != '\0' ? message : "damaged", sizeof damaged_ - 1);
    damaged_[sizeof damaged_ - 1] = '\0';
    count_ = 0;
    flags_ |= kEnd;
}

int32_t InputFromCF::readSafely(void *buffer, int32_t count)
{
    if (buffer == nullptr || count < 1)
        return count < 1 ? -1 : 0;
    uint8_t *out = static_cast<uint8_t *>(buffer);
    int32_t copied = 0;
    while (copied < count) {
        if (count_ <= 0) {
            if (flags_ & kEnd)
                break;
            try {
                if (refill() < 1 || count_ <= 0) {
                    flags_ |= kEnd;
                    break;
                }
            } catch (const CompoundFileError &e) {
                markDamaged(e.getMessage());
                break;
            }
        }
        const int32_t n = count - copied < count_ ? count - copied : count_;
        std::memcpy(out + copied, buffer_ + readPos_, static_cast<size_t>(n));
        readPos_ += n;
        count_ -= n;
        copied += n;
    }
    if (copied < count)
        std::memset(out + copied, 0, static_cast<size_t>(count - copied));
    return copied;
}

int InputFromCF::seekSafely(int32_t position)
{
    try {
        return seek(position);
    } catch (const CompoundFileError &e) {
        markDamaged(e.getMessage());
        return -1;
    }
}
