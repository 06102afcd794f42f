// DList: the engine's doubly linked list of pointers. The list object is
// itself the sentinel node of a circular list; a node may own its data (it
// deletes it when the node is removed). DListIter walks it in both
// directions and can remove or release the element it stands on.
#ifndef H_DLIST_H
#define H_DLIST_H

#include "objects/memory/safenew.h"

#include <cstdint>

template <class T>
class DList;
template <class T>
class DListIter;

template <class T>
class DListNode : public SafeObject {
public:
    DListNode *prev = nullptr;
    DListNode *next = nullptr;
    T *data = nullptr;  // always null in the sentinel
    int32_t owns = 0;   // the node deletes its data when it is removed
};

template <class T>
class DList : private DListNode<T> {
public:
    using SafeObject::operator new;
    using SafeObject::operator delete;

    DList()
    {
        this->prev = this;
        this->next = this;
    }
    ~DList() { clear(); }
    DList(const DList &) = delete;
    DList &operator=(const DList &) = delete;

    // A new node at the end holding the data; `owns` hands the data over.
    // Returns the node, or null when it could not be made (the data is not
    // taken then).
    DListNode<T> *append(T *data, bool owns)
    {
        SafeNew::setCaller("h\\DLIST", __LINE__);
        DListNode<T> *node = new (std::nothrow) DListNode<T>();
        if (node == nullptr)
            return nullptr;
        node->data = data;
        node->owns = owns ? 1 : 0;
        node->next = sentinel();
        node->prev = this->prev;
        this->prev->next = node;
        this->prev = node;
        ++count_;
        return node;
    }

    // Unlinks the node (never the sentinel), deletes its data when it owns
    // it, and deletes the node.
    void remove(DListNode<T> *node)
    {
        if (node == nullptr || node == sentinel())
            return;
        node->prev->next = node->next;
        node->next->prev = node->prev;
        --count_;
        if (node->owns)
            delete node->data;
        SafeNew::setCaller("h\\DLIST", __LINE__);
        delete node;
    }

    // Deletes every node, and the data of owning nodes, first to last.
    void clear()
    {
        while (this->next != sentinel())
            remove(this->next);
    }

    int32_t count() const { return count_; }

    // 0 when walking from the first node reaches the sentinel after exactly
    // count nodes with every link present and matched; else -1.
    int32_t verify() const
    {
        const DListNode<T> *node = this->next;
        const DListNode<T> *before = sentinel();
        int32_t walked = 0;
        while (node != sentinel()) {
            if (node == nullptr || node->next == nullptr || node->prev == nullptr || walked >= count_)
                return -1;
            if (node->prev != before || node->prev->next != node || node->next->prev != node)
                return -1;
            before = node;
            node = node->next;
            ++walked;
        }
        if (this->prev != before)
            return -1;
        return walked == count_ ? 0 : -1;
    }

    DListNode<T> *first() const { return this->next == sentinel() ? nullptr : this->next; }
    DListNode<T> *last() const { return this->prev == sentinel() ? nullptr : this->prev; }

private:
    friend class DListIter<T>;
    DListNode<T> *sentinel() { return this; }
    const DListNode<T> *sentinel() const { return this; }

    int32_t count_ = 0;
};

template <class T>
class DListIter : public SafeObject {
public:
    // Stands on the sentinel.
    explicit DListIter(DList<T> &list) : list_(&list), current_(list.sentinel()) {}

    void reset() { current_ = list_->sentinel(); }

    // Step and return the data of the node reached; null once the sentinel
    // is reached again.
    T *next()
    {
        current_ = current_->next;
        return current_->data;
    }
    T *prev()
    {
        current_ = current_->prev;
        return current_->data;
    }
    T *first()
    {
        reset();
        return next();
    }
    T *last()
    {
        reset();
        return prev();
    }
    T *current() const { return current_->data; }
    DListNode<T> *currentNode() const { return current_ == list_->sentinel() ? nullptr : current_; }

    // Removes the current node (deleting owned data) and stands on the node
    // before it; nothing on the sentinel.
    void removeCurrent()
    {
        if (current_ == list_->sentinel())
            return;
        DListNode<T> *before = current_->prev;
        list_->remove(current_);
        current_ = before;
    }

    // Takes the current data out (it is not deleted), removes the node and
    // returns the data; null on the sentinel.
    T *release()
    {
        if (current_ == list_->sentinel())
            return nullptr;
        T *data = current_->data;
        current_->data = nullptr;
        current_->owns = 0;
        removeCurrent();
        return data;
    }

private:
    DList<T> *list_;
    DListNode<T> *current_;  // the sentinel when not on an element
};

#endif
