// LiveRegistry: the set of live objects of one class, so that an address a
// caller hands back (a record's user data, a viewer handle) is recognised
// as one of ours without touching the memory behind it. Objects enter in
// their constructor and leave in their destructor; lookups are by address.
// Thread-safe; the lists are short (open documents, open viewers).
#ifndef IMPORT_LIVEREGISTRY_H
#define IMPORT_LIVEREGISTRY_H

#include <mutex>

template <class T> class LiveRegistry {
public:
    // Intrusive links every registered object carries.
    struct Links {
        T *prev = nullptr;
        T *next = nullptr;
    };

    void enter(T *object)
    {
        std::lock_guard<std::mutex> guard(lock_);
        Links &links = object->liveLinks();
        links.prev = nullptr;
        links.next = head_;
        if (head_ != nullptr)
            head_->liveLinks().prev = object;
        head_ = object;
    }

    void leave(T *object)
    {
        std::lock_guard<std::mutex> guard(lock_);
        Links &links = object->liveLinks();
        if (links.prev != nullptr)
            links.prev->liveLinks().next = links.next;
        else if (head_ == object)
            head_ = links.next;
        if (links.next != nullptr)
            links.next->liveLinks().prev = links.prev;
        links.prev = nullptr;
        links.next = nullptr;
    }

    // The live object at this address, or null.
    T *find(const void *address)
    {
        if (address == nullptr)
            return nullptr;
        std::lock_guard<std::mutex> guard(lock_);
        for (T *object = head_; object != nullptr; object = object->liveLinks().next)
            if (static_cast<const void *>(object) == address)
                return object;
        return nullptr;
    }

private:
    std::mutex lock_;
    T *head_ = nullptr;
};

#endif
