// MemAllocator: a growable chain of MemBlocks for texts and small records
// of any number that are thrown away together (the string pool of
// SortedStringArray, the field table's names).
#ifndef OBJECTS_MEMALLOCATOR_H
#define OBJECTS_MEMALLOCATOR_H

#include "objects/containers/memblock.h"
#include "objects/memory/safenew.h"

#include <cstdint>

class MemAllocator : public SafeObject {
public:
    static constexpr int32_t kMinBlockSize = 128;
    static constexpr int32_t kLargestPiece = 64000;  // requests this large are refused

    // A block size below 128 becomes 128; makes the first block.
    explicit MemAllocator(int32_t blockSize);
    ~MemAllocator();
    MemAllocator(const MemAllocator &) = delete;
    MemAllocator &operator=(const MemAllocator &) = delete;

    // Makes a first block when there is none: 0 when ready, -1 when no
    // block could be had.
    int32_t init();

    // n bytes from the newest block, or from a new one; a request at or
    // above the block size (below 64000) raises the block size to it. Null
    // for 64000 bytes or more, negative n, or no memory.
    void *alloc(int32_t n);

    // A copy of the text in the pool (a null text copies as ""), or null.
    char *strdup(const char *text);

    // Destroys every block; not ready until init or alloc makes one.
    void freeAll();

    bool isReady() const { return ready_ != 0; }
    int32_t blockSize() const { return blockSize_; }

private:
    int32_t addBlock();

    int32_t ready_ = 0;
    int32_t blockSize_;
    LinkedMemBlock *newest_ = nullptr;  // each links to the one made before
};

#endif
