// Ring: a fixed-size circular array of 32-bit values; the page cache keeps
// its least-recently-used order in one. The head is the oldest value, the
// tail the newest.
#ifndef OBJECTS_RING_H
#define OBJECTS_RING_H

#include "objects/memory/safenew.h"

#include <cstdint>

class Ring : public SafeObject {
public:
    // Zero-filled values, count 0, head 1, tail 0. A capacity below 1 (or
    // values that cannot be had) gives a ring that is always full.
    explicit Ring(int32_t capacity);
    ~Ring();
    Ring(const Ring &) = delete;
    Ring &operator=(const Ring &) = delete;

    // The value becomes the newest (oldest); returns its index, -1 when full.
    int32_t pushTail(int32_t value);
    int32_t pushHead(int32_t value);
    // The oldest (newest) value, removed; -1 when empty.
    int32_t removeHead();
    int32_t removeTail();

    int32_t headValue() const { return valueAt(head_); }
    int32_t tailValue() const { return valueAt(tail_); }
    // The value at index i; -1 outside the ring.
    int32_t at(int32_t i) const { return valueAt(i); }

    // Index of the value, searching from the head over count entries; -1.
    int32_t indexOf(int32_t value) const;
    // Removes the value wherever it stands (the values behind it move one
    // place toward it): 0, or -1 when absent.
    int32_t remove(int32_t value);
    // remove (whether or not present), then push at that end.
    int32_t moveToTail(int32_t value);
    int32_t moveToHead(int32_t value);

    bool isEmpty() const { return count_ == 0; }
    int32_t count() const { return count_; }
    int32_t capacity() const { return capacity_; }

private:
    // The cache steps through the ring on every page access: wrap without
    // a division.
    int32_t nextIndex(int32_t i) const { return i + 1 == capacity_ ? 0 : i + 1; }
    int32_t prevIndex(int32_t i) const { return i == 0 ? capacity_ - 1 : i - 1; }
    int32_t valueAt(int32_t i) const
    {
        return (i >= 0 && i < capacity_) ? values_[i] : -1;
    }

    int32_t capacity_ = 0;
    int32_t count_ = 0;
    int32_t head_ = 1;   // index of the oldest value
    int32_t tail_ = 0;   // index of the newest value
    int32_t *values_ = nullptr;
};

#endif
