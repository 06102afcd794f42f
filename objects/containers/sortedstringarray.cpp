/*
 * Stores each text as a copy in pool_ and sorts only pointers to the copies in strings_. The two
 * live and die together: wherever the pool is deleted, the pointers are dropped first, and a fresh
 * pool must exist before a text can be added.
 */
#include "objects/containers/sortedstringarray.h"

#include "objects/containers/memallocator.h"

#include <new>

SortedStringArray::SortedStringArray(int32_t capacity, int32_t delta) : strings_(capacity, delta)
{
    newPool();
}

SortedStringArray::SortedStringArray(const SortedStringArray &other) : strings_(20, 5)
{
    newPool();
    copyFrom(other);
}

SortedStringArray &SortedStringArray::operator=(const SortedStringArray &other)
{
    // Clearing first would destroy the texts to be copied if both were the same object.
    if (this != &other) {
        clear();
        copyFrom(other);
    }
    return *this;
}

SortedStringArray::~SortedStringArray()
{
    strings_.clear();
    SafeNew::setCaller("objects\\SORTSTRA", __LINE__);
    delete pool_;
}

void SortedStringArray::newPool()
{
    SafeNew::setCaller("objects\\SORTSTRA", __LINE__);
    pool_ = new (std::nothrow) MemAllocator(kPoolBlockSize);
}

// The other's texts are in order already: appended, not searched for.
void SortedStringArray::copyFrom(const SortedStringArray &other)
{
    for (int32_t i = 0; i < other.count(); ++i) {
        const char *copy = pool_ != nullptr ? pool_->strdup(other.at(i)) : nullptr;
        // A failed copy ends the loop, leaving the leading texts of the other, still in order.
        if (copy == nullptr)
            break;
        strings_.ArrayAsVector<CharPtr>::add(CharPtr(copy));
    }
}

int32_t SortedStringArray::add(const char *text)
{
    if (pool_ == nullptr)
        return -1;
    const char *copy = pool_->strdup(text);
    if (copy == nullptr)
        return -1;
    return strings_.add(CharPtr(copy));
}

int32_t SortedStringArray::find(const char *text) const
{
    return strings_.find(CharPtr(text));
}

void SortedStringArray::clear()
{
    strings_.clear();
    SafeNew::setCaller("objects\\SORTSTRA", __LINE__);
    delete pool_;
    // Should this allocation fail, pool_ is null and add returns -1 until a later clear succeeds.
    newPool();
}

const char *SortedStringArray::at(int32_t i) const
{
    if (i < 0 || i >= strings_.count())
        return "";
    return strings_.at(i).text;
}
