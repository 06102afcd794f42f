// HeapAsVector: a binary heap of fixed capacity. The element at index 1
// ranks highest; the sentinel given at construction ranks above every
// element, stands in index 0 while sifting and is what pop gives on an
// empty heap. Heap indexes are signed 16-bit values, so a heap holds at
// most 32767 elements.
//
// The ranking comes from `Rank`, a functor returning a positive value when
// its first argument ranks above the second; by default a.compare(b).
#ifndef H_HEAPASVECTOR_H
#define H_HEAPASVECTOR_H

#include "h/elementstore.h"
#include "objects/memory/safenew.h"

#include <cstdint>

template <class T>
struct CompareRank {
    int operator()(const T &a, const T &b) const { return a.compare(b); }
};

template <class T, class Rank = CompareRank<T>>
class HeapAsVector : public SafeObject {
public:
    static constexpr int32_t kMaxCapacity = 32767;

    // Room for `capacity` elements (capped at 32767; none when the array
    // cannot be had), count 0.
    HeapAsVector(int32_t capacity, const T &sentinel, Rank rank = Rank())
        : sentinel_(sentinel), rank_(rank)
    {
        if (capacity > kMaxCapacity)
            capacity = kMaxCapacity;
        if (capacity > 0) {
            elements_ = newElements<T>(capacity + 4, "h\\HEAPVEC", __LINE__);
            if (elements_ != nullptr)
                capacity_ = capacity;
        }
    }
    ~HeapAsVector() { deleteElements(elements_, capacity_ > 0 ? capacity_ + 4 : 0); }
    HeapAsVector(const HeapAsVector &) = delete;
    HeapAsVector &operator=(const HeapAsVector &) = delete;

    // Ignored when the heap is full.
    void push(const T &element)
    {
        if (count_ >= capacity_)
            return;
        ++count_;
        elements_[count_] = element;
        empty_ = 0;
        siftUp(count_);
    }

    // The highest element, removed; the sentinel when the heap is empty.
    void pop(T &out)
    {
        if (count_ == 0) {
            out = sentinel_;
            return;
        }
        out = elements_[1];
        elements_[1] = elements_[count_];
        --count_;
        if (count_ == 0)
            empty_ = 1;
        siftDown(1);
    }

    // The highest element without removing it; meaningful only when the
    // heap is not empty.
    void top(T &out) const { out = count_ > 0 ? elements_[1] : sentinel_; }

    int32_t count() const { return count_; }
    int32_t capacity() const { return capacity_; }
    // 1 after the last element was taken out (and before the first push).
    int32_t isEmpty() const { return empty_; }

private:
    bool above(const T &a, const T &b) const { return rank_(a, b) > 0; }

    void siftUp(int32_t i)
    {
        const T x = elements_[i];
        elements_[0] = sentinel_;
        // Never past index 1, even when an element ties with the sentinel.
        while (i > 1 && !above(elements_[i / 2], x)) {
            elements_[i] = elements_[i / 2];
            i /= 2;
        }
        elements_[i] = x;
    }

    void siftDown(int32_t i)
    {
        const T x = elements_[i];
        while (i <= count_ / 2) {
            int32_t j = 2 * i;
            if (j < count_ && rank_(elements_[j], elements_[j + 1]) < 0)
                ++j;
            if (!(rank_(x, elements_[j]) < 0))
                break;
            elements_[i] = elements_[j];
            i = j;
        }
        elements_[i] = x;
    }

    int32_t empty_ = 1;     // 1 after the last element was taken out
    int32_t capacity_ = 0;  // most elements the heap holds
    int32_t count_ = 0;     // elements in the heap (indexes 1 to count)
    T *elements_ = nullptr; // capacity + 4 elements
    T sentinel_;
    Rank rank_;
};

#endif
