/*
 * Keeps a NUL-terminated text with an explicit length in one heap buffer that is replaced by a
 * larger one when an append needs room. The append functions all end in appendBytes, which asks
 * grow for space, and grow leaves the allocation to reserve. An allocation that fails changes
 * nothing, so the old text stays valid and the append is dropped. Until a first buffer is
 * obtained, text_ points at the shared gEmptyText, which must never be freed or given any byte but
 * NUL.
 */
#include "objects/strings/dstring.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "objects/memory/enginealloc.h"

namespace {

constexpr const char *kModule = "objects\\DSTRING";
// One below the 32-bit maximum, so that the capacity plus the terminator still fits in an int32_t.
constexpr int64_t kMaxCapacity = INT32_MAX - 1;

// What a DString points at while it has no buffer of its own (no memory).
char gEmptyText[1] = {'\0'};

}  // namespace

namespace {

// The C library's white space below 0x80 only, so that no locale of the
// host's turns a letter into a blank.
bool isBlankChar(char ch)
{
    const unsigned char c = static_cast<unsigned char>(ch);
    return c < 0x80 && std::isspace(c) != 0;
}

}  // namespace

bool isBlank(const char *text)
{
    if (text == nullptr)
        return true;
    for (; *text != '\0'; ++text)
        if (!isBlankChar(*text))
            return false;
    return true;
}

bool isBlank(const char *field, std::size_t size)
{
    if (field == nullptr)
        return true;
    // The size is tested before the byte is read, so a field filled to its end without a NUL is
    // not overrun.
    for (std::size_t i = 0; i < size && field[i] != '\0'; ++i)
        if (!isBlankChar(field[i]))
            return false;
    return true;
}

DString::DString(int32_t capacity) : length_(0), capacity_(0), text_(gEmptyText)
{
    reserve(capacity < 0 ? 0 : capacity);
}

DString::DString(const DString &other) : length_(0), capacity_(0), text_(gEmptyText)
{
    copyExact(other.text_, other.length_);
}

DString::DString(const char *text) : length_(0), capacity_(0), text_(gEmptyText)
{
    const size_t n = text != nullptr ? std::strlen(text) : 0;
    // A text over the limit is not copied at all and leaves an empty string.
    if (n <= static_cast<size_t>(kMaxCapacity))
        copyExact(text, static_cast<int32_t>(n));
}

// A copy whose capacity is exactly its length (the growth rule would
// double it).
void DString::copyExact(const char *bytes, int32_t n)
{
    // With n of 0 this still gives the string its own one-byte buffer, whose NUL reserve copies
    // from the old text.
    reserve(n);
    if (capacity_ < n || n <= 0)
        return;
    std::memcpy(text_, bytes, static_cast<size_t>(n));
    length_ = n;
    text_[length_] = '\0';
}

DString::~DString()
{
    if (text_ != gEmptyText)
        engineFree(text_);
}

DString &DString::operator=(const char *text)
{
    if (text >= text_ && text <= text_ + length_ && text != nullptr) {
        // A text inside this buffer: keep it while clearing.
        DString copy(text);
        return *this = copy;
    }
    clear();
    return append(text);
}

DString &DString::operator=(const DString &other)
{
    if (this != &other) {
        clear();
        appendString(other);
    }
    return *this;
}

void DString::clear()
{
    length_ = 0;
    text_[0] = '\0';
}

void DString::reserve(int32_t n)
{
    // An equal capacity does not return here: that is how a new string, whose capacity is 0, gets
    // its own buffer from reserve(0).
    if (n < 0 || capacity_ > n)
        return;
    char *fresh = static_cast<char *>(engineAlloc(static_cast<size_t>(n) + 1, kModule, __LINE__));
    if (fresh == nullptr)
        return;
    // The copy includes the terminator and must come before the old buffer is released.
    std::memcpy(fresh, text_, static_cast<size_t>(length_) + 1);
    if (text_ != gEmptyText)
        engineFree(text_);
    text_ = fresh;
    capacity_ = n;
}

bool DString::grow(int64_t extra)
{
    const int64_t needed = static_cast<int64_t>(length_) + extra;
    if (needed > kMaxCapacity)
        return false;
    if (capacity_ <= needed) {
        // With length and capacity 10, appending 1 character needs 11 and asks for 21, so repeated
        // small appends seldom reallocate.
        int64_t wanted = needed + capacity_;
        if (wanted > kMaxCapacity)
            wanted = kMaxCapacity;
        reserve(static_cast<int32_t>(wanted));
    }
    // Tests the capacity and not the allocation: when it already equals what is needed, a failed
    // reserve does no harm.
    return capacity_ >= needed;
}

DString &DString::appendBytes(const void *bytes, int32_t count)
{
    if (bytes == nullptr || count <= 0)
        return *this;
    // The bytes may lie inside this buffer, which growing frees.
    const char *source = static_cast<const char *>(bytes);
    if (source >= text_ && source < text_ + capacity_ + 1 && text_ != gEmptyText) {
        // The offset outlives the old buffer, so the source can be found again in the new one.
        const ptrdiff_t offset = source - text_;
        if (!grow(count))
            return *this;
        source = text_ + offset;
    } else if (!grow(count)) {
        return *this;
    }
    std::memmove(text_ + length_, source, static_cast<size_t>(count));
    length_ += count;
    text_[length_] = '\0';
    return *this;
}

DString &DString::append(const char *text)
{
    if (text == nullptr || *text == '\0')
        return *this;
    const size_t n = std::strlen(text);
    if (n > static_cast<size_t>(kMaxCapacity))
        return *this;
    return appendBytes(text, static_cast<int32_t>(n));
}

DString &DString::appendString(const DString &other)
{
    return appendBytes(other.text_, other.length_);
}

DString &DString::appendChar(char c)
{
    if (c != '\0')
        appendBytes(&c, 1);
    return *this;
}

DString &DString::appendNumber(int64_t value)
{
    // The longest 64-bit value takes 20 characters with its sign, plus the NUL.
    char buf[24];
    const int n = std::snprintf(buf, sizeof buf, "%" PRId64, value);
    return appendBytes(buf, n);
}

void DString::remove(int32_t position, int32_t count)
{
    if (position < 0 || position >= length_ || count <= 0)
        return;
    // The sum is taken in 64 bits, since a very large count would overflow 32 bits.
    if (static_cast<int64_t>(position) + count >= length_) {
        length_ = position;
        text_[length_] = '\0';
        return;
    }
    // The extra byte moves the terminator along with the tail.
    std::memmove(text_ + position, text_ + position + count,
                 static_cast<size_t>(length_ - position - count) + 1);
    length_ -= count;
}

void DString::setLength(int32_t n)
{
    if (n < 0)
        return;
    if (n > capacity_)
        n = capacity_;
    length_ = n;
    text_[length_] = '\0';
}

bool DString::isBlank() const { return ::isBlank(text_); }
