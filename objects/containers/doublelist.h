// DoubleList: an intrusive doubly linked list of ListElement objects that
// checks its own links after every change; meant for short lists (the path
// components of file names). ListElement carries the key text and the flag
// word that the list's key and flag operations read; derived elements set
// them.
#ifndef OBJECTS_DOUBLELIST_H
#define OBJECTS_DOUBLELIST_H

#include "objects/memory/safenew.h"

#include <cstdint>

class ListElement : public SafeObject {
public:
    ListElement() = default;
    virtual ~ListElement();
    ListElement(const ListElement &) = delete;
    ListElement &operator=(const ListElement &) = delete;

    ListElement *next = nullptr;
    ListElement *prev = nullptr;
    const char *key = nullptr;  // not owned; null for elements without one
    uint32_t flags = 0;
};

class DoubleList : public SafeObject {
public:
    DoubleList() = default;
    // Forgets the elements without deleting them.
    virtual ~DoubleList();
    DoubleList(const DoubleList &) = delete;
    DoubleList &operator=(const DoubleList &) = delete;

    // Forgets the elements without deleting them: an empty list.
    virtual void reset();

    // Links the element first or last; null is ignored.
    void prepend(ListElement *element);
    void append(ListElement *element);
    // Links the element after `position`; a null position prepends.
    void insertAfter(ListElement *element, ListElement *position);
    // Unlinks the element (not deleted). REQUIRES: it is in this list.
    void remove(ListElement *element);
    // Unlinks and returns the first element; null when empty.
    ListElement *removeFirst();
    // Links it after the last element whose key sorts before its key
    // (strcmp), behind an element with an equal key, or first.
    void insertSorted(ListElement *element);
    // The element with exactly that key, or null.
    ListElement *find(const char *key) const;
    // Every element's flag word becomes the value.
    void setFlags(uint32_t value);
    // Calls the function for every element whose flag word is not 0; the
    // function may unlink or delete the element it is given.
    void forEachFlagged(void (*function)(ListElement *element));
    // Removes every element whose flag word has a bit of the mask; deletes
    // it when `deleteThem` is set, else appends it to `other` when given.
    void removeFlagged(uint32_t mask, bool deleteThem, DoubleList *other);

    // Checks the links, showing each finding on the error channel as
    // "DoubleList::verifyError: ..."; returns 0.
    int32_t verify() const;

    ListElement *first() const { return first_; }
    ListElement *last() const { return last_; }
    int32_t count() const { return count_; }

private:
    ListElement *first_ = nullptr;
    ListElement *last_ = nullptr;
    int32_t count_ = 0;
};

#endif
