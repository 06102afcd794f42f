/*
 * Hands out pieces from a table of memory blocks that are all obtained up front, so running out
 * shows as a null piece and the full flag, not as growth. The inline alloc serves what fits the
 * current block; allocFromNextBlock takes the other cases and moves along the table. Both record
 * the piece size and the block that was current before, which lets freeLast step back once. reset
 * keeps the blocks for reuse, while release destroys them.
 */
#include "objects/containers/hugebuffer.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

HugeBuffer::HugeBuffer(int32_t size)
{
    if (size != 0)
        allocate(size);
}

HugeBuffer::~HugeBuffer()
{
    release();
}

int32_t HugeBuffer::allocate(int32_t size)
{
    release();
    if (size < 1)
        return -1;
    // The last 512 bytes of the size need no block of their own: 65912 gives 130799 / 65400 = 1
    // block, 65913 gives 2. Sizes from 1 to 512 give 0 and are refused below. The 64-bit sum
    // cannot overflow for sizes near the int32_t limit.
    const int64_t count = (static_cast<int64_t>(size) - kReserve + kBlockLimit - 1) / kBlockLimit;
    // A buffer too small for one block would leave nothing to stand on.
    if (count < 1)
        return -1;
    SafeNew::setCaller("objects\\HUGEBUF", __LINE__);
    blocks_ = static_cast<MemBlock **>(
        SafeNew::allocObject(static_cast<std::size_t>(count) * sizeof(MemBlock *), std::nothrow));
    if (blocks_ == nullptr) {
        std::printf("HugeBuf 1\n");
        return -1;
    }
    blockCount_ = static_cast<int32_t>(count);
    int32_t remaining = size;
    for (int32_t i = 0; i < blockCount_; ++i) {
        const int32_t blockSize = remaining < kBlockLimit ? remaining : kBlockLimit;
        SafeNew::setCaller("objects\\HUGEBUF", __LINE__);
        MemBlock *block = new (std::nothrow) MemBlock();
        if (block == nullptr ||
            block->allocate(blockSize, "objects\\HUGEBUF", __LINE__) != 0) {
            delete block;
            release();
            std::printf("HugeBuf 2\n");
            return -1;
        }
        block->setMarked(1);
        blocks_[i] = block;
        remaining -= blockSize;
    }
    size_ = size;
    ready_ = 1;
    reserve_ = kReserve;
    reset();
    return 0;
}

// The bytes in the blocks are not cleared, so pieces handed out afterwards may hold old data.
void HugeBuffer::reset()
{
    for (int32_t i = 0; i < blockCount_; ++i)
        if (blocks_[i] != nullptr)
            blocks_[i]->reset();
    currentIndex_ = previousIndex_ = 0;
    current_ = previous_ = blockCount_ > 0 ? blocks_[0] : nullptr;
    freeTotal_ = blockCount_ > 0 ? size_ : 0;
    lastSize_ = 0;
    full_ = 0;
}

void *HugeBuffer::allocFromNextBlock(int32_t n)
{
    if (current_ == nullptr || n < 0) {
        full_ = 1;
        lastSize_ = 0;
        return nullptr;
    }
    previous_ = current_;
    previousIndex_ = currentIndex_;
    lastSize_ = n;
    void *piece = current_->alloc(n);
    while (piece == nullptr && currentIndex_ + 1 < blockCount_) {
        // The unused rest is given up: with 100 bytes left and n = 300, freeTotal_ falls by 400 in
        // all, and freeLast would add back the 300 and the 100.
        freeTotal_ -= current_->getFree();
        ++currentIndex_;
        current_ = blocks_[currentIndex_];
        piece = current_->alloc(n);
    }
    if (piece == nullptr) {
        full_ = 1;
        // Nothing was handed out, so there is nothing to give back.
        lastSize_ = 0;
        previous_ = current_;
        previousIndex_ = currentIndex_;
        return nullptr;
    }
    freeTotal_ -= n;
    if (freeTotal_ < reserve_)
        full_ = 1;
    return piece;
}

char *HugeBuffer::strdup(const char *text)
{
    if (text == nullptr)
        text = "";
    const std::size_t length = std::strlen(text);
    // The longest text accepted has 65399 bytes, which with its NUL fills one whole block; a
    // longer one returns null without setting full_.
    if (length >= static_cast<std::size_t>(kBlockLimit))
        return nullptr;
    char *copy = static_cast<char *>(alloc(static_cast<int32_t>(length + 1)));
    if (copy != nullptr)
        std::memcpy(copy, text, length + 1);
    return copy;
}

// full_ stays as it is, so a buffer that became full still reports it until reset.
void HugeBuffer::freeLast()
{
    if (current_ == nullptr || lastSize_ == 0)
        return;
    // The block that served the piece gives it back; when the piece had
    // moved on to a new block, the rest of the block before counts again.
    current_->undoLast();
    freeTotal_ += lastSize_;
    if (previous_ != current_)
        freeTotal_ += previous_->getFree();
    current_ = previous_;
    currentIndex_ = previousIndex_;
    lastSize_ = 0;
}

const MemBlock *HugeBuffer::block(int32_t i) const
{
    return (i >= 0 && i < blockCount_) ? blocks_[i] : nullptr;
}

void HugeBuffer::release()
{
    if (blocks_ != nullptr) {
        for (int32_t i = 0; i < blockCount_; ++i) {
            SafeNew::setCaller("objects\\HUGEBUF", __LINE__);
            delete blocks_[i];
        }
        SafeNew::setCaller("objects\\HUGEBUF", __LINE__);
        SafeNew::release(blocks_);
    }
    blocks_ = nullptr;
    blockCount_ = 0;
    current_ = previous_ = nullptr;
    currentIndex_ = previousIndex_ = 0;
    freeTotal_ = size_ = lastSize_ = 0;
    ready_ = 0;
}

void *HugeBuffer::placeObject(std::size_t size) noexcept
{
    // Pieces are not aligned; an object is, so it gets room to be moved up
    // to the next 16-byte boundary.
    constexpr std::size_t alignment = alignof(std::max_align_t);
    if (size > static_cast<std::size_t>(HugeBuffer::kBlockLimit) - alignment)
        return nullptr;
    void *piece = alloc(static_cast<int32_t>(size + alignment - 1));
    if (piece == nullptr)
        return nullptr;
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(piece);
    // With an alignment of 16, a piece whose address is 5 past a boundary moves up 11 bytes; the
    // 15 extra bytes asked for cover the largest shift. freeLast gives back this padding too.
    return reinterpret_cast<void *>((address + alignment - 1) & ~(alignment - 1));
}

// Neither reset nor release runs the destructors of objects placed here.
void *operator new(std::size_t size, HugeBuffer &buffer) noexcept
{
    return buffer.placeObject(size);
}

// Called when a constructor throws during placement; the room stays taken until freeLast or reset.
void operator delete(void *, HugeBuffer &) noexcept {}
