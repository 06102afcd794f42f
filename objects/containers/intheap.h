// IntHeap: a binary heap of 16-bit items ordered by a caller's comparison,
// for k-way merges (the record sorter, the index merge, the document-id
// merge of the search). 0xFFFF is the sentinel: it ranks above every item,
// stands in slot 0 while sifting and is what pop gives on an empty heap. An
// array for capacity n holds n + 2 entries (slot 0 is the array's second).
#ifndef OBJECTS_INTHEAP_H
#define OBJECTS_INTHEAP_H

#include "objects/memory/safenew.h"

#include <cstdint>

class IntHeap : public SafeObject {
public:
    // Positive when a ranks above b, 0 when equal, negative below.
    using Compare = int (*)(void *userData, uint16_t a, uint16_t b);
    static constexpr uint16_t kSentinel = 0xFFFF;

    // No array (good 0) until init.
    IntHeap() = default;
    // Over the caller's array of capacity + 2 entries (not owned).
    IntHeap(uint16_t *array, uint16_t capacity, Compare compare, void *userData);
    // Over an array of its own; good 0 when it could not be had.
    IntHeap(int16_t capacity, Compare compare, void *userData);
    ~IntHeap();
    IntHeap(const IntHeap &) = delete;
    IntHeap &operator=(const IntHeap &) = delete;

    // Rebinds to a caller's array: count 0, empty 1.
    void init(uint16_t *array, uint16_t capacity, Compare compare, void *userData);

    // Stores the item and sifts it up; a full heap shows "ERROR heap
    // overflow" on the error channel and stores nothing.
    void push(uint16_t item);
    // The top item, removed; 0xFFFF when empty.
    uint16_t pop();
    // The top item; meaningful only when not empty.
    uint16_t top() const;
    // The top item ranks differently now (it stays in the heap): it moves
    // down to its place. Where no two items rank equal, the heap then pops
    // in the order a pop and a push of the item would have left.
    void topChanged();

    int16_t count() const { return count_; }
    int16_t capacity() const { return capacity_; }
    int32_t isEmpty() const { return empty_; }
    int32_t isGood() const { return good_; }

private:
    int rank(uint16_t a, uint16_t b) const;
    void siftUp(int32_t i);
    void siftDown(int32_t i);

    uint16_t *owned_ = nullptr;   // the array the heap allocated itself
    uint16_t *items_ = nullptr;   // slot 0 of the heap
    int16_t capacity_ = 0;
    int16_t count_ = 0;
    void *userData_ = nullptr;
    Compare compare_ = nullptr;
    int32_t empty_ = 1;           // 1 at construction and when the last item left
    int32_t good_ = 0;            // 1 when an array is present
};

#endif
