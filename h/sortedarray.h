// SortedArray: an ArrayAsVector whose elements stay in ascending order of
// the element type's < and ==, with binary search. Equal elements may be
// kept; a new one goes before the equal ones already present.
#ifndef H_SORTEDARRAY_H
#define H_SORTEDARRAY_H

#include "h/arrayasvector.h"

#include <cstdint>

template <class T>
class SortedArray : public ArrayAsVector<T> {
public:
    SortedArray(int32_t capacity = 20, int32_t delta = 5) : ArrayAsVector<T>(capacity, delta) {}

    // Position of v: the index of the first element equal to it when there
    // is one, otherwise the last element below it (0 when none is below);
    // -1 on an empty array.
    int32_t search(const T &v) const
    {
        const int32_t n = this->count();
        if (n == 0)
            return -1;
        const T *e = this->elements();
        int32_t lo = 0;
        int32_t hi = n;
        while (lo < hi) {
            const int32_t mid = (lo + hi) / 2;
            if (e[mid] < v)
                lo = mid + 1;
            else if (e[mid] == v)
                lo = hi = mid;
            else
                hi = mid - 1;
        }
        if (lo >= n)
            return n - 1;
        while (lo > 0 && !(e[lo] < v))
            --lo;
        while (lo < n - 1 && e[lo] < v && (e[lo + 1] < v || e[lo + 1] == v))
            ++lo;
        return lo;
    }

    // Inserts in order and returns the index; with noDuplicates an element
    // equal to one present is not inserted and that one's index returned.
    // -1 when the array could not grow for an appended element.
    int32_t add(const T &v, bool noDuplicates = false)
    {
        const int32_t n = this->count();
        if (n == 0 || this->elements()[n - 1] < v) {
            const int32_t index = ArrayAsVector<T>::add(v);
            return index < 0 ? -1 : this->count() - 1;
        }
        int32_t i = search(v);
        if (i < 0)
            i = 0;
        if (this->elements()[i] < v)
            ++i;
        if (!(noDuplicates && this->elements()[i] == v))
            this->insertAt(v, i);
        return i;
    }

    int32_t addUnique(const T &v) { return add(v, true); }

    // Index of the first element equal to v, or -1.
    int32_t find(const T &v) const
    {
        const int32_t i = search(v);
        return (i >= 0 && this->elements()[i] == v) ? i : -1;
    }
};

#endif
