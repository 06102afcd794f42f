// AllocPool: a thread-safe pool of fixed-size items, used for the trie key
// code's work buffers. Items are made in batches and kept for reuse; they
// go back to the allocator only when the pool is destroyed. alloc() and
// free() hold globalCriticalSection for their whole body. A broken
// invariant ("valid == validPool", "freeCount >= 0", "item->size ==
// itemSize") goes to debugAssert; when the host lets the process go on,
// the operation is refused (null from alloc, a foreign item not taken).
#ifndef OBJECTS_ALLOCPOOL_H
#define OBJECTS_ALLOCPOOL_H

#include <cstdint>

class AllocPool {
public:
    static constexpr uint32_t kValidPool = 0x12344321;

    // itemSize: bytes of each item (at least 1); initialItems are made now;
    // growBy items are made at once whenever the free list is empty (at
    // least 1).
    AllocPool(int32_t itemSize, int32_t initialItems, int32_t growBy);
    // Frees every item on the free list; items still handed out are not
    // freed and are ignored if given back later.
    ~AllocPool();
    AllocPool(const AllocPool &) = delete;
    AllocPool &operator=(const AllocPool &) = delete;

    // An item of itemSize bytes, aligned to 16 bytes; null only when no
    // memory is left. Contents are what the previous user left (zero when
    // newly made).
    void *alloc();
    // Gives an item back. REQUIRES: it came from this pool's alloc(); null
    // is ignored.
    void free(void *item);

    int32_t itemsMade() const { return itemsMade_; }
    int32_t freeCount() const { return freeCount_; }
    int32_t itemSize() const { return itemSize_; }

private:
    bool makeItem();

    int32_t itemsMade_;    // items created so far
    int32_t freeCount_;    // items on the free list
    uint32_t valid_;       // kValidPool while alive, 0 once destroyed
    int32_t itemSize_;     // bytes of each item handed out
    int32_t growBy_;       // items made at once when the free list is empty
    void *freeList_;       // first free item's header
};

#endif
