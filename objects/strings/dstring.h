// DString: the growable counterpart of XString, a heap text that enlarges
// itself instead of cutting; used by the document writers and readers that
// build texts of any length. Also isBlank, the engine-wide test for a
// missing or white-space-only text.
#ifndef OBJECTS_DSTRING_H
#define OBJECTS_DSTRING_H

#include <cstddef>
#include <cstdint>

// True for null, an empty text or white space only (C library space class);
// a character with the high bit set is not blank.
bool isBlank(const char *text);
// The same over a fixed field of size bytes that need not end in a NUL.
bool isBlank(const char *field, std::size_t size);

class DString {
public:
    explicit DString(int32_t capacity = 0);    // room for that many characters
    DString(const DString &other);              // capacity = other's length
    DString(const char *text);                  // capacity = strlen; null: empty
    ~DString();
    DString &operator=(const char *text);
    DString &operator=(const DString &other);

    void clear();
    // The appends grow the buffer (capacity at least doubles). When memory
    // runs out or the text would pass 2^31 - 2 characters, what does not fit
    // is dropped.
    DString &append(const char *text);          // null or empty: nothing
    DString &appendBytes(const void *bytes, int32_t count);  // NULs kept
    DString &appendString(const DString &other);
    DString &appendChar(char c);                // NUL: nothing
    DString &appendNumber(int64_t value);       // decimal
    // When the capacity is not above n: a buffer for n characters.
    void reserve(int32_t n);
    // Removes count characters at position when 0 <= position < length and
    // count > 0; cuts at position when they reach the end.
    void remove(int32_t position, int32_t count);
    // Length n (n >= 0, at most the capacity) and a NUL there; a gap behind
    // the old length holds the bytes the buffer held (zero when allocated).
    void setLength(int32_t n);
    bool isBlank() const;

    const char *text() const { return text_; }
    const char *c_str() const { return text_; }
    char *buffer() { return text_; }            // capacity + 1 bytes
    int32_t length() const { return length_; }
    int32_t capacity() const { return capacity_; }

private:
    bool grow(int64_t extra);
    void copyExact(const char *bytes, int32_t n);

    int32_t length_;      // characters in use
    int32_t capacity_;    // characters the buffer holds without the NUL
    char *text_;          // owned, capacity_ + 1 bytes, NUL at length_
};

#endif
