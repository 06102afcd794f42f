/*
 * Chains elements that carry their own next and prev pointers, so nothing is allocated or copied
 * and an element can be in one list at a time. insertSorted picks a position and hands over to
 * insertAfter, which uses prepend and append at the ends; removeFirst and removeFlagged unlink
 * through remove. Each link change ends in verify, which walks the chain, so building a list takes
 * time quadratic in its length.
 */
#include "objects/containers/doublelist.h"

#include "objects/memory/safenewhooks.h"

#include <cstdio>
#include <cstring>

ListElement::~ListElement() = default;

DoubleList::~DoubleList() = default;

// The elements keep their old links; prepend, append and insertAfter overwrite both, so a
// forgotten element can be linked again.
void DoubleList::reset()
{
    first_ = last_ = nullptr;
    count_ = 0;
}

void DoubleList::prepend(ListElement *element)
{
    if (element == nullptr)
        return;
    element->prev = nullptr;
    element->next = first_;
    if (first_ != nullptr)
        first_->prev = element;
    else
        last_ = element;
    first_ = element;
    ++count_;
    verify();
}

void DoubleList::append(ListElement *element)
{
    if (element == nullptr)
        return;
    element->next = nullptr;
    element->prev = last_;
    if (last_ != nullptr)
        last_->next = element;
    else
        first_ = element;
    last_ = element;
    ++count_;
    verify();
}

void DoubleList::insertAfter(ListElement *element, ListElement *position)
{
    if (element == nullptr)
        return;
    if (position == nullptr) {
        prepend(element);
        return;
    }
    // The last element has no successor, so the write to position->next->prev below would go
    // through null.
    if (position == last_) {
        append(element);
        return;
    }
    element->prev = position;
    element->next = position->next;
    position->next->prev = element;
    position->next = element;
    ++count_;
    verify();
}

void DoubleList::remove(ListElement *element)
{
    if (element == nullptr)
        return;
    // An end element has no neighbour on that side, so first_ or last_ moves instead; for a sole
    // element both become null.
    if (element->prev != nullptr)
        element->prev->next = element->next;
    else if (first_ == element)
        first_ = element->next;
    if (element->next != nullptr)
        element->next->prev = element->prev;
    else if (last_ == element)
        last_ = element->prev;
    element->next = element->prev = nullptr;
    --count_;
    verify();
}

ListElement *DoubleList::removeFirst()
{
    ListElement *element = first_;
    if (element != nullptr)
        remove(element);
    return element;
}

// Stops at the first key that is equal or greater, so the list must already be in key order. With
// keys a and c, inserting b meets c and goes behind c->prev, which is a. With b and c, inserting a
// meets b, whose prev is null, so insertAfter prepends. A null key sorts as an empty one.
void DoubleList::insertSorted(ListElement *element)
{
    if (element == nullptr)
        return;
    const char *key = element->key != nullptr ? element->key : "";
    ListElement *position = nullptr;
    for (ListElement *e = first_; e != nullptr; e = e->next) {
        const int order = std::strcmp(e->key != nullptr ? e->key : "", key);
        if (order == 0) {
            position = e;
            break;
        }
        if (order > 0) {
            position = e->prev;
            break;
        }
        position = e;
    }
    insertAfter(element, position);
}

// Unlike in insertSorted, an element with a null key matches nothing here, not even an empty
// search key.
ListElement *DoubleList::find(const char *key) const
{
    if (key == nullptr)
        return nullptr;
    for (ListElement *e = first_; e != nullptr; e = e->next)
        if (e->key != nullptr && std::strcmp(e->key, key) == 0)
            return e;
    return nullptr;
}

void DoubleList::setFlags(uint32_t value)
{
    for (ListElement *e = first_; e != nullptr; e = e->next)
        e->flags = value;
}

void DoubleList::forEachFlagged(void (*function)(ListElement *element))
{
    if (function == nullptr)
        return;
    ListElement *e = first_;
    while (e != nullptr) {
        // Read before the call, because the function may delete e; the following element itself
        // must survive the call.
        ListElement *following = e->next;
        if (e->flags != 0)
            function(e);
        e = following;
    }
}

void DoubleList::removeFlagged(uint32_t mask, bool deleteThem, DoubleList *other)
{
    ListElement *e = first_;
    while (e != nullptr) {
        // remove clears e->next and append rewrites it, so the way on is saved first. `other` has
        // to be a different list, or moved elements would be met again.
        ListElement *following = e->next;
        if ((e->flags & mask) != 0) {
            remove(e);
            if (deleteThem)
                delete e;
            else if (other != nullptr)
                other->append(e);
        }
        e = following;
    }
}

namespace {

void verifyError(const char *check, const ListElement *element)
{
    const char *key = (element != nullptr && element->key != nullptr) ? element->key : "no key";
    char text[600];
    std::snprintf(text, sizeof text, "DoubleList::verifyError: \"%s\" on item \"%.500s\"\n", check, key);
    hookShowError(text);
}

}  // namespace

int32_t DoubleList::verify() const
{
    if ((first_ == nullptr) != (last_ == nullptr))
        verifyError("either first or last is null", first_ != nullptr ? first_ : last_);
    // Up to count_ + 1 elements are walked, enough to notice a surplus: with count_ 3, a cycle
    // ends the loop at 4, which the count test reports.
    int32_t walked = 0;
    // Bounded, so that a damaged list with a cycle still ends.
    for (const ListElement *e = first_; e != nullptr && walked <= count_; e = e->next) {
        if (e->next != nullptr) {
            if (e->next->prev != e)
                verifyError("item->next->prev != item", e);
        } else if (e != last_) {
            verifyError("item->next = 0 but it is not last", e);
        }
        if (e->prev != nullptr) {
            if (e->prev->next != e)
                verifyError("item->prev->next != item", e);
        } else if (e != first_) {
            verifyError("item->prev = 0 but it is not last", e);
        }
        ++walked;
    }
    if (walked != count_)
        verifyError("Count is incorrect", nullptr);
    return 0;
}
