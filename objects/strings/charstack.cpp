/*
 * Keeps bytes or 32-bit values in one fixed allocation, with count_ as both the fill level and the
 * index of the next free slot. A failed allocation leaves the capacity at 0, so pushes are ignored
 * and pops give 0.
 */
#include "objects/strings/charstack.h"

#include <cstring>

#include "objects/memory/enginealloc.h"

namespace {

constexpr const char *kModule = "objects\\CHARSTACK";

}  // namespace

CharStack::CharStack(int32_t capacity) : capacity_(0), bytes_(nullptr), count_(0)
{
    if (capacity >= 1) {
        bytes_ = static_cast<uint8_t *>(engineAlloc(static_cast<size_t>(capacity), kModule, __LINE__));
        if (bytes_ != nullptr)
            capacity_ = capacity;
    }
}

CharStack::~CharStack() { engineFree(bytes_); }

void CharStack::push(uint8_t byte)
{
    if (count_ < capacity_)
        bytes_[count_++] = byte;
}

void CharStack::pushString(const char *text)
{
    if (text != nullptr)
        pushBytes(text, static_cast<int32_t>(strnlen(text, INT32_MAX)));
}

void CharStack::pushBytes(const void *bytes, int32_t n)
{
    if (bytes == nullptr)
        return;
    const uint8_t *p = static_cast<const uint8_t *>(bytes);
    // When room runs out, the front of the text is what gets dropped: pushing "abc" onto an empty
    // stack of capacity 2 stores 'c' and 'b', and popping then gives "bc". A count of 0 or less
    // pushes nothing.
    for (int32_t i = n - 1; i >= 0; --i)
        push(p[i]);
}

uint8_t CharStack::pop() { return count_ > 0 ? bytes_[--count_] : 0; }

uint8_t CharStack::top() const { return count_ > 0 ? bytes_[count_ - 1] : 0; }

LongStack::LongStack(int32_t capacity) : capacity_(0), values_(nullptr), count_(0)
{
    // The second test keeps the byte count below from overflowing size_t where that type is
    // narrow.
    if (capacity >= 1 && static_cast<uint64_t>(capacity) <= SIZE_MAX / sizeof(int32_t)) {
        values_ = static_cast<int32_t *>(
            engineAlloc(static_cast<size_t>(capacity) * sizeof(int32_t), kModule, __LINE__));
        if (values_ != nullptr)
            capacity_ = capacity;
    }
}

LongStack::~LongStack() { engineFree(values_); }

void LongStack::push(int32_t value)
{
    if (count_ < capacity_)
        values_[count_++] = value;
}

int32_t LongStack::pop() { return count_ > 0 ? values_[--count_] : 0; }

int32_t LongStack::top() const { return count_ > 0 ? values_[count_ - 1] : 0; }
