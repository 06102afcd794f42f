// ArrayAsVector: the engine's growable vector. It grows in steps of its
// delta (not by doubling), so every instance states its expected size at
// construction (usually capacity 20, delta 5). It owns its element array,
// never what pointer elements point to. DArrayAsVector is its twin.
#ifndef H_ARRAYASVECTOR_H
#define H_ARRAYASVECTOR_H

#include "h/elementstore.h"
#include "objects/memory/safenew.h"

#include <cstdint>

template <class T>
class ArrayAsVector : public SafeObject {
public:
    // Element array of `capacity` elements (none when it cannot be had),
    // count 0; a delta below 1 becomes 1.
    ArrayAsVector(int32_t capacity = 20, int32_t delta = 5)
        : delta_(delta < 1 ? 1 : delta)
    {
        if (capacity > 0) {
            elements_ = newElements<T>(capacity, "h\\ARRAYVEC", __LINE__);
            capacity_ = elements_ != nullptr ? capacity : 0;
        }
    }

    // Same capacity and delta; the elements are copied by assignment.
    ArrayAsVector(const ArrayAsVector &other) : ArrayAsVector(other.capacity_, other.delta_)
    {
        *this = other;
    }

    // Destroys the element array; pointees of pointer elements stay.
    ~ArrayAsVector()
    {
        deleteElements(elements_, capacity_);
        elements_ = nullptr;
        capacity_ = count_ = 0;
    }

    // Count 0, room for the other's count + 1, its elements copied. When
    // the room cannot be had, as many as fit are copied.
    ArrayAsVector &operator=(const ArrayAsVector &other)
    {
        if (this == &other)
            return *this;
        count_ = 0;
        resize(other.count_ + 1);
        const int32_t n = other.count_ < capacity_ ? other.count_ : capacity_;
        for (int32_t i = 0; i < n; ++i)
            elements_[i] = other.elements_[i];
        count_ = n;
        return *this;
    }

    // When the capacity is below n: new capacity ((n + delta + 1) / delta) x
    // delta, elements copied by assignment. Nothing changes when the new
    // array cannot be had. The count is unchanged.
    void resize(int32_t n)
    {
        if (capacity_ >= n)
            return;
        const int64_t wanted = (static_cast<int64_t>(n) + delta_ + 1) / delta_ * delta_;
        if (wanted > INT32_MAX)
            return;
        const int32_t capacity = static_cast<int32_t>(wanted);
        T *elements = newElements<T>(capacity, "h\\ARRAYVEC", __LINE__);
        if (elements == nullptr)
            return;
        for (int32_t i = 0; i < capacity_; ++i)
            elements[i] = elements_[i];
        deleteElements(elements_, capacity_);
        elements_ = elements;
        capacity_ = capacity;
    }

    // Element i (0 or more), growing the array when needed; the count
    // covers it afterwards. When the array cannot hold i, the reference is
    // to element 0 (or to a scratch element when there is none).
    T &at(int32_t i)
    {
        if (i < 0)
            return fallback();
        if (i >= capacity_)
            resize(i + 1);
        if (i >= capacity_)
            return fallback();
        if (i >= count_)
            count_ = i + 1;
        return elements_[i];
    }
    T &operator[](int32_t i) { return at(i); }

    // Element i without growing; element 0 (or a scratch element) outside
    // the array.
    const T &at(int32_t i) const
    {
        if (i < 0 || i >= capacity_)
            return capacity_ > 0 ? elements_[0] : scratch();
        return elements_[i];
    }
    const T &operator[](int32_t i) const { return at(i); }

    // Appends; returns the new element's index, or -1 when the array could
    // not grow.
    int32_t add(const T &element)
    {
        resize(count_ + 1);
        if (capacity_ < count_ + 1)
            return -1;
        elements_[count_] = element;
        return count_++;
    }

    // Stores the element at i: below the count the elements from i on move
    // up one place; at or behind the count the count becomes i + 1. Without
    // effect when the array cannot grow enough.
    void insertAt(const T &element, int32_t i)
    {
        if (i < 0)
            return;
        if (i < count_) {
            resize(count_ + 1);
            if (capacity_ < count_ + 1)
                return;
            for (int32_t j = count_; j > i; --j)
                elements_[j] = elements_[j - 1];
            ++count_;
        } else {
            resize(i + 1);
            if (capacity_ < i + 1)
                return;
            count_ = i + 1;
        }
        elements_[i] = element;
    }

    // Index of the first of the count elements equal to it, or -1.
    int32_t find(const T &element) const
    {
        for (int32_t i = 0; i < count_; ++i)
            if (elements_[i] == element)
                return i;
        return -1;
    }

    // Count 0; the elements stay constructed.
    void clear() { count_ = 0; }

    int32_t count() const { return count_; }
    int32_t capacity() const { return capacity_; }
    int32_t delta() const { return delta_; }
    T *elements() { return elements_; }
    const T *elements() const { return elements_; }

protected:
    // Fewer elements in use; their storage stays.
    void shrinkTo(int32_t n)
    {
        if (n >= 0 && n < count_)
            count_ = n;
    }

private:
    T &fallback() { return capacity_ > 0 ? elements_[0] : scratch(); }
    static T &scratch()
    {
        thread_local T spare{};
        spare = T{};
        return spare;
    }

    int32_t capacity_ = 0;  // elements allocated
    int32_t delta_;         // growth step, at least 1
    int32_t count_ = 0;     // elements in use
    T *elements_ = nullptr;
};

template <class T>
class DArrayAsVector : public ArrayAsVector<T> {
public:
    DArrayAsVector(int32_t capacity = 20, int32_t delta = 5) : ArrayAsVector<T>(capacity, delta) {}
};

#endif
