// HeapPtr and ArrayPtr: owning pointers to one engine object or one array.
// The destructor destroys what they hold (through the virtual destructor of
// classes that have one) and leaves null.
#ifndef H_HEAPPTR_H
#define H_HEAPPTR_H

template <class T>
class HeapPtr {
public:
    explicit HeapPtr(T *object = nullptr) : object_(object) {}
    ~HeapPtr() { reset(); }
    HeapPtr(const HeapPtr &) = delete;
    HeapPtr &operator=(const HeapPtr &) = delete;
    HeapPtr(HeapPtr &&other) noexcept : object_(other.release()) {}
    HeapPtr &operator=(HeapPtr &&other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }

    // Destroys the object held and takes the new one.
    HeapPtr &operator=(T *object)
    {
        reset(object);
        return *this;
    }
    void reset(T *object = nullptr)
    {
        T *old = object_;
        object_ = object;
        delete old;
    }
    // Gives the object up without destroying it.
    T *release()
    {
        T *object = object_;
        object_ = nullptr;
        return object;
    }

    T *get() const { return object_; }
    T *operator->() const { return object_; }
    T &operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T *object_;
};

template <class T>
class ArrayPtr {
public:
    explicit ArrayPtr(T *array = nullptr) : array_(array) {}
    ~ArrayPtr() { reset(); }
    ArrayPtr(const ArrayPtr &) = delete;
    ArrayPtr &operator=(const ArrayPtr &) = delete;

    ArrayPtr &operator=(T *array)
    {
        reset(array);
        return *this;
    }
    void reset(T *array = nullptr)
    {
        T *old = array_;
        array_ = array;
        delete[] old;
    }
    T *release()
    {
        T *array = array_;
        array_ = nullptr;
        return array;
    }

    T *get() const { return array_; }
    T &operator[](int i) const { return array_[i]; }
    explicit operator bool() const { return array_ != nullptr; }

private:
    T *array_;
};

#endif
