// The element store of the engine's container templates: one array per
// container, taken from the debugging allocator (zero-filled before the
// elements' constructors run) and given back to it.
#ifndef H_ELEMENTSTORE_H
#define H_ELEMENTSTORE_H

#include "objects/memory/safenew.h"

#include <cstddef>
#include <cstdint>
#include <new>

// An array of `count` default-constructed elements, or null when the count
// is negative, too large or no memory is left. `module` must be a literal.
template <class T>
T *newElements(int32_t count, const char *module, int32_t line)
{
    if (count < 0 || static_cast<std::size_t>(count) > static_cast<std::size_t>(INT32_MAX) / sizeof(T))
        return nullptr;
    SafeNew::setCaller(module, line);
    void *block = SafeNew::allocObject(static_cast<std::size_t>(count) * sizeof(T), std::nothrow);
    if (block == nullptr)
        return nullptr;
    T *elements = static_cast<T *>(block);
    int32_t made = 0;
    try {
        for (; made < count; ++made)
            new (static_cast<void *>(elements + made)) T;
    } catch (...) {
        while (made > 0)
            elements[--made].~T();
        SafeNew::release(block);
        throw;
    }
    return elements;
}

// Destroys the `count` elements and gives the array back; null is ignored.
template <class T>
void deleteElements(T *elements, int32_t count) noexcept
{
    if (elements == nullptr)
        return;
    for (int32_t i = count; i > 0; --i)
        elements[i - 1].~T();
    SafeNew::release(elements);
}

#endif
