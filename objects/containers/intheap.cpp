/*
 * Keeps the highest-ranking item in slot 1, with the children of slot i in slots 2i and 2i + 1.
 * push adds at the end and sifts up; pop and topChanged sift down from the root. Both directions
 * order items through rank, which settles the sentinel before asking the caller's comparison. The
 * array is either allocated here or borrowed, and a borrowed one must outlive its use by the heap.
 */
#include "objects/containers/intheap.h"

#include "objects/memory/enginealloc.h"
#include "objects/memory/safenewhooks.h"

IntHeap::IntHeap(uint16_t *array, uint16_t capacity, Compare compare, void *userData)
{
    init(array, capacity, compare, userData);
}

IntHeap::IntHeap(int16_t capacity, Compare compare, void *userData)
    : userData_(userData), compare_(compare)
{
    if (capacity < 0)
        capacity = 0;
    owned_ = static_cast<uint16_t *>(engineAlloc(
        (static_cast<std::size_t>(capacity) + 2) * sizeof(uint16_t), "objects\\INTHEAP", __LINE__));
    if (owned_ != nullptr) {
        items_ = owned_ + 1;
        capacity_ = capacity;
        good_ = 1;
    }
}

IntHeap::~IntHeap()
{
    if (owned_ != nullptr) {
        SafeNew::setCaller("objects\\INTHEAP", __LINE__);
        engineFree(owned_);
    }
}

void IntHeap::init(uint16_t *array, uint16_t capacity, Compare compare, void *userData)
{
    if (owned_ != nullptr) {
        SafeNew::setCaller("objects\\INTHEAP", __LINE__);
        engineFree(owned_);
        owned_ = nullptr;
    }
    // Indexes are signed 16-bit values.
    capacity_ = static_cast<int16_t>(capacity > 0x7FFF ? 0x7FFF : capacity);
    items_ = array != nullptr ? array + 1 : nullptr;
    good_ = array != nullptr ? 1 : 0;
    // With capacity 0, push reports an overflow before it could touch a null array.
    if (!good_)
        capacity_ = 0;
    compare_ = compare;
    userData_ = userData;
    count_ = 0;
    empty_ = 1;
}

int IntHeap::rank(uint16_t a, uint16_t b) const
{
    if (a == kSentinel)
        return 1;
    if (b == kSentinel)
        return -1;
    return compare_ != nullptr ? compare_(userData_, a, b) : 0;
}

void IntHeap::push(uint16_t item)
{
    if (count_ >= capacity_) {
        hookShowError("ERROR heap overflow");
        return;
    }
    ++count_;
    items_[count_] = item;
    empty_ = 0;
    siftUp(count_);
}

uint16_t IntHeap::pop()
{
    if (count_ <= 0)
        return kSentinel;
    const uint16_t top = items_[1];
    // The last item fills the root, and the count drops before siftDown so that the item's old
    // slot no longer takes part.
    items_[1] = items_[count_];
    --count_;
    if (count_ == 0)
        empty_ = 1;
    siftDown(1);
    return top;
}

uint16_t IntHeap::top() const
{
    return good_ ? items_[1] : kSentinel;
}

void IntHeap::topChanged()
{
    if (count_ > 0)
        siftDown(1);
}

void IntHeap::siftUp(int32_t i)
{
    const uint16_t x = items_[i];
    items_[0] = kSentinel;
    // Parents that rank equal move down too, so a new item ends up above equals on its path.
    while (i > 1 && rank(items_[i / 2], x) <= 0) {
        items_[i] = items_[i / 2];
        i /= 2;
    }
    items_[i] = x;
}

void IntHeap::siftDown(int32_t i)
{
    const uint16_t x = items_[i];
    // Slots up to count_ / 2 have a child: with 5 items, slot 2 has 4 and 5, slot 3 has none. The
    // test j < count_ guards the right child.
    while (i <= count_ / 2) {
        int32_t j = 2 * i;
        if (j < count_ && rank(items_[j], items_[j + 1]) < 0)
            ++j;
        if (!(rank(x, items_[j]) < 0))
            break;
        items_[i] = items_[j];
        i = j;
    }
    items_[i] = x;
}
