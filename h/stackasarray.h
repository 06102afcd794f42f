// StackAsArray: a stack on ArrayAsVector; the top is element count - 1.
#ifndef H_STACKASARRAY_H
#define H_STACKASARRAY_H

#include "h/arrayasvector.h"

#include <cstdint>

template <class T>
class StackAsArray : public ArrayAsVector<T> {
public:
    StackAsArray(int32_t capacity = 20, int32_t delta = 5) : ArrayAsVector<T>(capacity, delta) {}

    // ArrayAsVector::add: the new index, or -1 when the stack could not grow.
    int32_t push(const T &element) { return this->add(element); }

    // Copies the top element out and removes it: 0, or -1 on an empty
    // stack (the out element unchanged).
    int32_t pop(T &out)
    {
        const int32_t n = this->count();
        if (n == 0)
            return -1;
        out = this->elements()[n - 1];
        this->shrinkTo(n - 1);
        return 0;
    }
};

#endif
