/*
 * Keeps count_ values in consecutive places from head_ forward to tail_, wrapping at the end of
 * the array. Full and empty rings look alike by position, with tail_ just before head_, so each
 * push and removal at an end tests count_ first and updates it afterwards.
 */
#include "objects/containers/ring.h"

#include "objects/memory/enginealloc.h"
#include "objects/memory/safenewhooks.h"

Ring::Ring(int32_t capacity)
{
    hookLogEvent("Ring::Ring");
    if (capacity > 0) {
        values_ = static_cast<int32_t *>(engineAlloc(
            static_cast<std::size_t>(capacity) * sizeof(int32_t), "objects\\RING", __LINE__));
        if (values_ != nullptr)
            capacity_ = capacity;
    }
    // A single place has only index 0; with more, head_ 1 just after tail_ 0 is the empty
    // position.
    head_ = capacity_ > 1 ? 1 : 0;
    hookLogEvent("Ring::Ring done");
}

Ring::~Ring()
{
    if (values_ != nullptr) {
        SafeNew::setCaller("objects\\RING", __LINE__);
        engineFree(values_);
    }
}

int32_t Ring::pushTail(int32_t value)
{
    if (count_ >= capacity_)
        return -1;
    tail_ = nextIndex(tail_);
    values_[tail_] = value;
    ++count_;
    return tail_;
}

int32_t Ring::pushHead(int32_t value)
{
    if (count_ >= capacity_)
        return -1;
    head_ = prevIndex(head_);
    values_[head_] = value;
    ++count_;
    return head_;
}

int32_t Ring::removeHead()
{
    if (count_ == 0)
        return -1;
    const int32_t value = values_[head_];
    head_ = nextIndex(head_);
    --count_;
    return value;
}

int32_t Ring::removeTail()
{
    if (count_ == 0)
        return -1;
    const int32_t value = values_[tail_];
    tail_ = prevIndex(tail_);
    --count_;
    return value;
}

int32_t Ring::indexOf(int32_t value) const
{
    int32_t i = head_;
    for (int32_t n = 0; n < count_; ++n) {
        if (values_[i] == value)
            return i;
        i = nextIndex(i);
    }
    return -1;
}

int32_t Ring::remove(int32_t value)
{
    int32_t i = indexOf(value);
    if (i < 0)
        return -1;
    // Removing B from A B C D copies C and D back one place, so indexes handed out earlier for
    // them no longer hold.
    while (i != tail_) {
        const int32_t following = nextIndex(i);
        values_[i] = values_[following];
        i = following;
    }
    tail_ = prevIndex(tail_);
    --count_;
    return 0;
}

int32_t Ring::moveToTail(int32_t value)
{
    // The result is ignored: an absent value is simply pushed, which gives -1 when the ring is
    // full.
    remove(value);
    return pushTail(value);
}

int32_t Ring::moveToHead(int32_t value)
{
    remove(value);
    return pushHead(value);
}
