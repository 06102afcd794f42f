// CachingAllocator: a pool of reusable objects, process-wide if need be
// (take and giveBack hold globalCriticalSection). Objects handed out are
// the caller's until given back; only free objects are destroyed with the
// pool.
//
// REQUIRES: T is default-constructible and has a public member
// `T *cachingLink`, which chains the free objects (null while handed out).
#ifndef H_CACHINGALLOCATOR_H
#define H_CACHINGALLOCATOR_H

#include "objects/memory/safenew.h"
#include "objects/memory/xcriticalsection.h"

#include <cstdint>
#include <new>

template <class T>
class CachingAllocator : public SafeObject {
public:
    // Makes n objects and chains them as free.
    explicit CachingAllocator(int32_t n) : initial_(n)
    {
        for (int32_t i = 0; i < n; ++i)
            if (make() == nullptr)
                break;
    }

    // Destroys every free object (through its virtual destructor).
    ~CachingAllocator()
    {
        while (free_ != nullptr) {
            T *object = free_;
            free_ = object->cachingLink;
            SafeNew::setCaller("h\\CACHEALL", __LINE__);
            delete object;
        }
    }
    CachingAllocator(const CachingAllocator &) = delete;
    CachingAllocator &operator=(const CachingAllocator &) = delete;

    // A free object, made anew when none is free, with its link cleared;
    // null only when no memory is left.
    T *take()
    {
        XCriticalSection::Lock lock(globalCriticalSection());
        if (free_ == nullptr && make() == nullptr)
            return nullptr;
        T *object = free_;
        free_ = object->cachingLink;
        object->cachingLink = nullptr;
        return object;
    }

    // Chains the object as free again; null is ignored.
    void giveBack(T *object)
    {
        if (object == nullptr)
            return;
        XCriticalSection::Lock lock(globalCriticalSection());
        object->cachingLink = free_;
        free_ = object;
    }

    int32_t made() const { return made_; }
    int32_t initial() const { return initial_; }

private:
    T *make()
    {
        SafeNew::setCaller("h\\CACHEALL", __LINE__);
        T *object = new (std::nothrow) T();
        if (object == nullptr)
            return nullptr;
        object->cachingLink = free_;
        free_ = object;
        ++made_;
        return object;
    }

    T *free_ = nullptr;  // first free object
    int32_t initial_;    // objects made at construction
    int32_t made_ = 0;   // objects created so far
};

#endif
