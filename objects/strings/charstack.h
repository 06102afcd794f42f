// CharStack and LongStack: small bounded stacks used by the document
// readers (nesting of formatting groups and the like). A push onto a full
// stack is ignored; pop and top of an empty stack give 0.
#ifndef OBJECTS_CHARSTACK_H
#define OBJECTS_CHARSTACK_H

#include <cstdint>

class CharStack {
public:
    explicit CharStack(int32_t capacity);    // no storage when below 1
    virtual ~CharStack();
    CharStack(const CharStack &) = delete;
    CharStack &operator=(const CharStack &) = delete;

    void push(uint8_t byte);
    // Pushes the characters from the last to the first, so popping yields
    // them in order; what does not fit is ignored (null is ignored).
    void pushString(const char *text);
    void pushBytes(const void *bytes, int32_t n);
    uint8_t pop();
    uint8_t top() const;
    int32_t count() const { return count_; }
    int32_t capacity() const { return capacity_; }
    void clear() { count_ = 0; }

private:
    int32_t capacity_;
    uint8_t *bytes_;     // capacity_ bytes, null when capacity_ < 1
    int32_t count_;
};

class LongStack {
public:
    explicit LongStack(int32_t capacity);    // no storage when below 1
    virtual ~LongStack();
    LongStack(const LongStack &) = delete;
    LongStack &operator=(const LongStack &) = delete;

    void push(int32_t value);
    int32_t pop();
    int32_t top() const;
    int32_t count() const { return count_; }
    int32_t capacity() const { return capacity_; }
    void clear() { count_ = 0; }

private:
    int32_t capacity_;
    int32_t *values_;    // capacity_ values, null when capacity_ < 1
    int32_t count_;
};

#endif
