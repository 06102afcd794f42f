// SortedStringArray: a sorted set of texts (strcmp order, equal texts all
// kept) whose copies live in a pooled string store, not one allocation a
// text. The texts stay valid until clear or destruction.
#ifndef OBJECTS_SORTEDSTRINGARRAY_H
#define OBJECTS_SORTEDSTRINGARRAY_H

#include "h/charptr.h"
#include "h/sortedarray.h"
#include "objects/memory/safenew.h"

#include <cstdint>

class MemAllocator;

class SortedStringArray : public SafeObject {
public:
    static constexpr int32_t kPoolBlockSize = 1024;

    SortedStringArray(int32_t capacity = 20, int32_t delta = 5);
    // Capacity 20, delta 5, then a copy of every text.
    SortedStringArray(const SortedStringArray &other);
    // Clear, then every text of the other copied in the other's order.
    SortedStringArray &operator=(const SortedStringArray &other);
    ~SortedStringArray();

    // Copies the text into the pool (null copies as "") and inserts it in
    // strcmp order; returns its index, or -1 when it could not be stored.
    int32_t add(const char *text);

    // Index of the text (exact match), or -1.
    int32_t find(const char *text) const;

    // Count 0; the pool and with it every text is replaced by a new pool.
    void clear();

    int32_t count() const { return strings_.count(); }
    // Text i, or "" outside the array.
    const char *at(int32_t i) const;
    const char *operator[](int32_t i) const { return at(i); }

private:
    void newPool();
    void copyFrom(const SortedStringArray &other);

    MemAllocator *pool_ = nullptr;  // owns the copies of the texts
    SortedArray<CharPtr> strings_;
};

#endif
