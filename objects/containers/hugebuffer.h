// HugeBuffer: a large arena of fixed total size made of blocks of at most
// 65400 bytes, for data built up piece by piece and thrown away at once
// (the record sorter's keys, the indexer's word collection and its tree).
// Its users poll the full flag, which is set once fewer than the reserve of
// 512 bytes are free or an allocation failed. Classes may derive from it.
#ifndef OBJECTS_HUGEBUFFER_H
#define OBJECTS_HUGEBUFFER_H

#include "objects/containers/memblock.h"
#include "objects/memory/safenew.h"

#include <cstddef>
#include <cstdint>

// The engine's default cache size in bytes.
constexpr int32_t defaultCacheSize() { return 1048576; }

class HugeBuffer : public SafeObject {
public:
    static constexpr int32_t kBlockLimit = 65400;
    static constexpr int32_t kReserve = 512;

    // Empty; allocate(size) when size is not 0.
    explicit HugeBuffer(int32_t size = 0);
    ~HugeBuffer();
    HugeBuffer(const HugeBuffer &) = delete;
    HugeBuffer &operator=(const HugeBuffer &) = delete;

    // Releases any blocks and builds (size - 512 + 65399) / 65400 blocks of
    // at most 65400 bytes from `size`: 0, or -1 (with "HugeBuf 1" or
    // "HugeBuf 2" on the standard output when memory failed). A size too
    // small to give one block fails with -1 and leaves the buffer empty.
    int32_t allocate(int32_t size);

    // Every block empty, the first one current, freeTotal = size, full 0.
    void reset();

    // n bytes from the current block, moving on to the next block when it
    // has not enough (the rest of the block is given up); null and full
    // when the last block has not enough, or when nothing is allocated.
    void *alloc(int32_t n)
    {
        // Most pieces fit the current block.
        if (current_ != nullptr && n > 0 && n <= current_->getFree()) {
            previous_ = current_;
            previousIndex_ = currentIndex_;
            lastSize_ = n;
            void *piece = current_->alloc(n);
            freeTotal_ -= n;
            if (freeTotal_ < reserve_)
                full_ = 1;
            return piece;
        }
        return allocFromNextBlock(n);
    }
    // The block that served the most recent piece (the current block).
    int32_t currentBlock() const { return currentIndex_; }

    // A copy of the text with its NUL (null copies as ""), or null.
    char *strdup(const char *text);

    // Gives back the most recent piece; nothing when the most recent
    // allocation failed or was already given back.
    void freeLast();

    // Room for an object of `size` bytes, 16-byte aligned; null when full.
    void *placeObject(std::size_t size) noexcept;

    int32_t getFree() const { return freeTotal_; }
    int32_t isFull() const { return full_; }
    int32_t isReady() const { return ready_; }
    int32_t blockCount() const { return blockCount_; }
    // The block at index i, or null.
    const MemBlock *block(int32_t i) const;

    // Destroys the blocks and the table.
    void release();

protected:
    int32_t full_ = 0;

private:
    void *allocFromNextBlock(int32_t n);

    int32_t ready_ = 0;
    int32_t reserve_ = kReserve;   // full once fewer bytes are free
    int32_t freeTotal_ = 0;        // bytes free over all blocks
    int32_t size_ = 0;             // the size asked for
    int32_t lastSize_ = 0;
    MemBlock **blocks_ = nullptr;
    int32_t blockCount_ = 0;
    int32_t currentIndex_ = 0;
    MemBlock *current_ = nullptr;
    MemBlock *previous_ = nullptr;  // current block before the most recent piece
    int32_t previousIndex_ = 0;
};

// Places an object inside the arena, 16-byte aligned; null (and no
// construction) when the arena is full. freeLast gives its room back.
void *operator new(std::size_t size, HugeBuffer &buffer) noexcept;
void operator delete(void *, HugeBuffer &) noexcept;

#endif
