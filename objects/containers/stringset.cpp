/*
 * Keeps two views of one list in step: the texts packed in buffer_ and the inherited array of
 * pointers into it. append adds at the end and updates both, while reindex rebuilds the pointers
 * from the bytes after the buffer has moved or been filled directly. used_ includes the final NUL,
 * so it is 1 for an empty list and the next text starts at used_ - 1. Only grow enlarges the
 * buffer, and only one the set owns.
 */
#include "objects/containers/stringset.h"

#include "objects/strings/casetable.h"
#include "objects/memory/enginealloc.h"
#include "objects/strings/tokenstring.h"

#include <climits>
#include <cstring>
#include <ostream>

namespace {

constexpr int32_t kMinimumSize = 16;

int32_t textLength(const char *text)
{
    const std::size_t n = std::strlen(text);
    // The cap at half the int32_t range leaves room for the small amounts the callers add.
    return n > static_cast<std::size_t>(INT32_MAX / 2) ? INT32_MAX / 2 : static_cast<int32_t>(n);
}

int32_t listLength(const char *list)
{
    const char *p = list;
    while (*p != '\0')
        p += std::strlen(p) + 1;
    // For "ab" and "c" the steps are 3 and 2, and the final NUL makes 6; an empty list gives 1.
    return static_cast<int32_t>(p - list) + 1;
}

}  // namespace

void StringSet::initOwned(int32_t size)
{
    owns_ = 1;
    size_ = size < kMinimumSize ? kMinimumSize : size;
    buffer_ = static_cast<char *>(engineAlloc(static_cast<std::size_t>(size_), "objects\\STRINGSET", __LINE__));
    // With size_ 0 the next append finds no room and asks grow for a buffer again.
    if (buffer_ == nullptr)
        size_ = 0;
    used_ = 1;
}

StringSet::StringSet(int32_t initialSize) : growStep_(initialSize < 1 ? 1 : initialSize)
{
    initOwned(initialSize);
}

StringSet::StringSet(char *buffer, int32_t size)
    : owns_(0), buffer_(buffer), used_(1), size_(buffer != nullptr && size > 0 ? size : 0), growStep_(size)
{
    reindex();
}

StringSet::StringSet(const char *list)
{
    const int32_t size = list == nullptr ? 20 : listLength(list) + 5;
    growStep_ = size;
    initOwned(size);
    if (list != nullptr && buffer_ != nullptr) {
        std::memcpy(buffer_, list, static_cast<std::size_t>(listLength(list)));
        reindex();
    }
}

StringSet::StringSet(const char *text, const char *separators)
{
    const int32_t size = (text == nullptr ? 0 : textLength(text)) + 8;
    growStep_ = size;
    initOwned(size);
    split(text, separators);
}

StringSet::StringSet(const char *text, const char *separators, char quote)
{
    const int32_t size = (text == nullptr ? 0 : textLength(text)) + 4;
    growStep_ = size;
    initOwned(size);
    splitQuoted(text, separators, quote);
}

StringSet::StringSet(const StringSet &other) : ArrayAsVector<const char *>()
{
    growStep_ = other.used_ + 1;
    initOwned(other.used_ + 1);
    copyFrom(other);
}

StringSet::~StringSet()
{
    if (owns_ && buffer_ != nullptr)
        engineFree(buffer_);
}

StringSet &StringSet::operator=(const StringSet &other)
{
    if (this != &other)
        copyFrom(other);
    return *this;
}

void StringSet::reindex()
{
    ArrayAsVector<const char *>::clear();
    used_ = 1;
    if (buffer_ == nullptr || size_ < 1)
        return;
    char *p = buffer_;
    char *const end = buffer_ + size_;
    while (p < end && *p != '\0') {
        const std::size_t n = strnlen(p, static_cast<std::size_t>(end - p));
        // A buffer of 8 bytes filled with "abc" and "def", each with its NUL, has no place for the
        // final one: "def" is cut off, used_ is 5, and a caller's own buffer is changed in the
        // same way.
        if (p + n >= end - 1) {
            // No room for this string's NUL and the final one: the list ends
            // before it.
            *p = '\0';
            break;
        }
        add(p);
        used_ += static_cast<int32_t>(n) + 1;
        p += n + 1;
    }
}

bool StringSet::grow(int64_t size)
{
    if (!owns_)
        return false;
    if (size <= size_)
        return true;
    if (size > INT32_MAX)
        return false;
    char *bigger = static_cast<char *>(engineAlloc(static_cast<std::size_t>(size), "objects\\STRINGSET", __LINE__));
    if (bigger == nullptr)
        return false;
    if (buffer_ != nullptr) {
        std::memcpy(bigger, buffer_, static_cast<std::size_t>(used_ < size_ ? used_ : size_));
        engineFree(buffer_);
    }
    buffer_ = bigger;
    size_ = static_cast<int32_t>(size);
    // The index still points into the freed buffer; addresses that callers got from getString are
    // equally stale.
    reindex();
    return true;
}

void StringSet::append(const char *text)
{
    if (text == nullptr)
        return;
    if (*text == '\0')
        text = " ";
    const int32_t n = textLength(text);
    // A text of n characters needs n + 1 more bytes: with used_ 17 of 20, one of 2 characters fits
    // exactly and one of 3 makes a default set grow to 40.
    if (static_cast<int64_t>(used_) + n >= size_) {
        // At least half again what the buffer holds, so that filling a set
        // of many strings costs linear time, not the square of their number
        // (each growth moves the text and rebuilds the pointers).
        int64_t step = growStep_ > n + 1 ? growStep_ : static_cast<int64_t>(n) + 1;
        if (step < size_ / 2)
            step = size_ / 2;
        if (!grow(static_cast<int64_t>(size_) + step))
            return;
    }
    if (static_cast<int64_t>(used_) + n >= size_)
        return;
    // Writes over the final NUL, which is put back after the new text.
    char *at = buffer_ + used_ - 1;
    std::memcpy(at, text, static_cast<std::size_t>(n) + 1);
    at[n + 1] = '\0';
    used_ += n + 1;
    if (count() >= capacity())
        resize(count() + count() / 2 + 1);
    add(at);
}

void StringSet::appendAll(const StringSet &other)
{
    // Appending to the list being read would raise count() with each pass, and growth would move
    // the texts under the loop.
    if (&other == this) {
        const StringSet copy(other);
        appendAll(copy);
        return;
    }
    for (int32_t i = 0; i < other.count(); ++i)
        append(other.getString(i));
}

void StringSet::appendMissing(const StringSet &other)
{
    // find sees the strings just added, so a text repeated in other is appended once.
    for (int32_t i = 0; i < other.count(); ++i)
        if (find(other.getString(i)) < 0)
            append(other.getString(i));
}

// Rebuilds the whole list, so it costs time in proportion to it; a null text leaves the strings as
// they were.
void StringSet::prepend(const char *text)
{
    const StringSet copy(*this);
    clear();
    append(text);
    appendAll(copy);
}

void StringSet::clear()
{
    ArrayAsVector<const char *>::clear();
    used_ = 1;
    if (buffer_ != nullptr && size_ > 0) {
        buffer_[0] = '\0';
        if (size_ > 1)
            buffer_[1] = '\0';
    }
}

void StringSet::setData(const void *bytes, int32_t length)
{
    if (bytes == nullptr || length < 0)
        return;
    if (length > size_ && !grow(length))
        return;
    // An empty list over a caller's empty buffer has no buffer to copy into.
    if (length > 0)
        std::memmove(buffer_, bytes, static_cast<std::size_t>(length));
    // Ends the list here when bytes lacks its final NUL; otherwise older strings behind it could
    // be read as part of it.
    if (length < size_)
        buffer_[length] = '\0';
    reindex();
}

void StringSet::copyFrom(const StringSet &other)
{
    // The clear below would erase the source if it were this set.
    if (this == &other)
        return;
    clear();
    // Makes room in one go; the result may be ignored, since append drops what does not fit a
    // caller's buffer.
    grow(other.used_);
    for (int32_t i = 0; i < other.count(); ++i)
        append(other.getString(i));
}

void StringSet::split(const char *text, const char *separators)
{
    clear();
    if (text == nullptr)
        return;
    const char *seps = separators == nullptr ? "" : separators;
    const char *p = text;
    while (*p != '\0') {
        // Runs of separators give no empty tokens: "a,,b" split at "," yields "a" and "b"; with no
        // separators the whole text is one token.
        const std::size_t n = std::strcspn(p, seps);
        if (n > 0) {
            XString token(static_cast<int32_t>(n) + 1);
            token.append(p, static_cast<int32_t>(n));
            append(token.c_str());
        }
        p += n;
        // Steps over one separator, but never past the final NUL.
        if (*p != '\0')
            ++p;
    }
}

void StringSet::splitQuoted(const char *text, const char *separators, char quote)
{
    clear();
    if (text == nullptr)
        return;
    TokenString tokens(text, separators == nullptr ? "" : separators, quote);
    while (const char *token = tokens.next())
        append(token);
}

const char *StringSet::getString(int32_t index) const
{
    if (index < 0 || index >= count())
        return "";
    return at(index);
}

void StringSet::getString(int32_t index, XString &out) const
{
    out = getString(index);
}

int32_t StringSet::find(const char *text) const
{
    if (text == nullptr)
        return -1;
    for (int32_t i = 0; i < count(); ++i)
        if (std::strcmp(at(i), text) == 0)
            return i;
    return -1;
}

int32_t StringSet::findPrefixNoCase(const char *text, int32_t length) const
{
    if (text == nullptr)
        return -1;
    const int32_t n = length > 0 ? length : textLength(text);
    for (int32_t i = 0; i < count(); ++i) {
        const char *s = at(i);
        int32_t k = 0;
        while (k < n && s[k] != '\0' && text[k] != '\0' && CaseTable::lower(s[k]) == CaseTable::lower(text[k]))
            ++k;
        // Accepts n equal characters, or two texts that end together: "ab" with length 5 finds
        // "AB" but not "ABC". An empty text with length 0 finds the first string.
        if (k == n || (text[k] == '\0' && s[k] == '\0'))
            return i;
    }
    return -1;
}

bool StringSet::equals(const StringSet &other) const
{
    if (count() != other.count())
        return false;
    for (int32_t i = 0; i < count(); ++i)
        if (std::strcmp(at(i), other.at(i)) != 0)
            return false;
    return true;
}

void StringSet::toDelimitedString(XString &out, char separator) const
{
    out.clear();
    for (int32_t i = 0; i < count(); ++i) {
        if (i > 0)
            out << separator;
        const char *s = at(i);
        // The strings "a" and "b,c" joined with a comma give a,"b,c" with quotes round the second
        // only.
        const bool quoted = std::strchr(s, separator) != nullptr;
        if (quoted)
            out << '"';
        out << s;
        if (quoted)
            out << '"';
    }
}

void StringSet::toDelimitedString(char *out, int32_t size, char separator) const
{
    if (out == nullptr || size < 1)
        return;
    XString text(out, size);
    toDelimitedString(text, separator);
}

std::ostream &operator<<(std::ostream &out, const StringSet &set)
{
    if (set.count() == 0)
        return out << "(null)" << '\n';
    for (int32_t i = 0; i < set.count(); ++i)
        out << set.getString(i) << '\n';
    return out;
}
