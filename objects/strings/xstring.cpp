/*
 * Keeps a counted, NUL-terminated byte text in a buffer of fixed capacity and builds, parses,
 * searches and edits it in place. Construction goes through initOwned or initBorrowed, which set
 * the buffer, its capacity and one flags byte holding ownership, number radix and digit grouping.
 * Appended text passes through appendRaw or addChar, which cut what does not fit; reserve is the
 * step that enlarges a buffer, and readAll relies on it. The word and number forms of >> consume
 * the front of the text through nextWord, and numbers are read in the radix held by the flags. The
 * thousands separator is shared by all strings.
 */
#include "objects/strings/xstring.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <ostream>

#include "objects/strings/casetable.h"
#include "objects/strings/cstrings.h"
#include "objects/memory/enginealloc.h"
#include "objects/memory/safenew.h"
#include "objects/memory/safenewhooks.h"
#include "platform/codepage.h"

namespace {

constexpr const char *kModule = "objects\\XSTRING";

// These share one flags byte: bit 0 for ownership, bits 2-6 for the radix and bit 7 for grouping,
// so a change to one must mask the others through.
constexpr uint8_t kOwned = 0x01;
constexpr uint8_t kRadixMask = 0x7c;    // bits 2-6
constexpr int kRadixShift = 2;
constexpr uint8_t kGrouping = 0x80;

constexpr int32_t kReadPiece = 256;
// Compared with the doubled capacity, not the text length: readAll gives up before it would
// allocate more than this.
constexpr int32_t kReadAllLimit = 16 * 1024 * 1024;
constexpr int32_t kAppendfFormatLimit = 1024;
constexpr int32_t kEnvResultSize = 512;
constexpr int32_t kEnvNameMax = 39;

// The one separator of grouped numbers; written only while the library's
// national settings are applied.
char gThousandsSeparator = ',';

// The cast is needed because std::isspace is undefined for a negative char, which bytes above 0x7f
// are where char is signed.
inline bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

inline uint8_t radixBits(int32_t radix)
{
    // Radix 10 is stored as 0x28 and radix 16 as 0x40; five bits leave room for values up to 31.
    return static_cast<uint8_t>((radix << kRadixShift) & kRadixMask);
}

// Writes value in radix (2..16) backwards into the end of buf; returns the
// first digit.
char *unsignedDigits(uint64_t value, uint32_t radix, char *bufEnd)
{
    static const char digits[] = "0123456789abcdef";
    char *p = bufEnd;
    // The test comes after the digit so that zero still gives "0". The caller's buffer must hold
    // every digit, 32 of them for a 32-bit value in binary.
    do {
        *--p = digits[value % radix];
        value /= radix;
    } while (value != 0);
    return p;
}

bool isEnvNameChar(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return std::isalnum(u) != 0 || c == '_';
}

// 32-bit strtol: the Windows long the engine's texts were written for.
int32_t toLong32(const char *text, int radix)
{
    errno = 0;
    return clamp32(std::strtoll(text, nullptr, radix));
}

// 32-bit strtoul: a magnitude above 32 bits gives the maximum, a leading
// minus negates in 32-bit arithmetic.
uint32_t toULong32(const char *text, int radix)
{
    const char *p = text;
    while (isSpace(*p))
        ++p;
    // The sign is taken here because strtoull would negate in 64 bits: "-2" would come back far
    // above 32 bits and be clamped, where this function gives 0xfffffffe.
    bool negative = false;
    if (*p == '-' || *p == '+') {
        negative = (*p == '-');
        ++p;
    }
    if (*p == '-' || *p == '+')
        return 0;    // "--1" is no number
    // strtoull sets errno on overflow but does not reset it on success, so an old ERANGE would
    // spoil the test below.
    errno = 0;
    const unsigned long long magnitude = std::strtoull(p, nullptr, radix);
    if (errno == ERANGE || magnitude > UINT32_MAX)
        return UINT32_MAX;
    const uint32_t m = static_cast<uint32_t>(magnitude);
    return negative ? static_cast<uint32_t>(0u - m) : m;
}

}  // namespace

// ---------------------------------------------------------------- storage ---

void XString::initOwned(int32_t capacity)
{
    if (capacity <= 0)
        capacity = kDefaultCapacity;
    text_ = static_cast<char *>(engineAlloc(static_cast<size_t>(capacity), kModule, __LINE__));
    if (text_ == nullptr) {
        // No memory: an unowned one-byte buffer keeps every operation safe
        // (everything is cut to nothing).
        static char emptyBuffer[1];
        emptyBuffer[0] = '\0';
        text_ = emptyBuffer;
        capacity_ = 1;
        // Without kOwned neither the destructor nor reserve hands the static byte to engineFree.
        // With a capacity of 1 the append functions find no room and write nothing into it.
        flags_ = radixBits(10);
    } else {
        capacity_ = capacity;
        flags_ = static_cast<uint8_t>(kOwned | radixBits(10));
    }
    length_ = 0;
    text_[0] = '\0';
    text_[capacity_ - 1] = '\0';
}

// The caller keeps ownership and the buffer must outlive its use here; what it held is discarded.
// A null buffer or a size of zero or less gives an owned default buffer instead.
void XString::initBorrowed(char *buffer, int32_t size)
{
    if (buffer == nullptr || size <= 0) {
        initOwned(kDefaultCapacity);
        return;
    }
    text_ = buffer;
    capacity_ = size;
    length_ = 0;
    flags_ = radixBits(10);
    text_[0] = '\0';
    text_[capacity_ - 1] = '\0';
}

XString::XString() { initOwned(kDefaultCapacity); }

XString::XString(int32_t capacity) { initOwned(capacity); }

XString::XString(char *buffer, int32_t size) { initBorrowed(buffer, size); }

XString::XString(unsigned char *buffer, int32_t size)
{
    initBorrowed(reinterpret_cast<char *>(buffer), size);
}

XString::XString(const char *text)
{
    const size_t n = text != nullptr ? std::strlen(text) : 0;
    // One byte more than the text for its terminator, but at least the default capacity, so that a
    // short text leaves room for appending.
    const int32_t want = n + 1 > static_cast<size_t>(kDefaultCapacity)
                             ? static_cast<int32_t>(n < INT32_MAX ? n + 1 : INT32_MAX)
                             : kDefaultCapacity;
    initOwned(want);
    *this << text;
}

// The copy is sized by the other string's length, not its capacity, so spare room is not
// inherited. Radix and grouping start again as plain decimal.
XString::XString(const XString &other)
{
    const int32_t want = other.length_ + 1 > kDefaultCapacity ? other.length_ + 1 : kDefaultCapacity;
    initOwned(want);
    assign(other);
}

XString::~XString()
{
    if ((flags_ & kOwned) != 0)
        engineFree(text_);
}

// n counts bytes including the terminator. A failed allocation returns -1 with the string
// untouched; success moves the text to an owned block, so pointers into the old buffer must not be
// used through this string any more. A borrowed buffer is left to its owner.
int XString::reserve(int32_t n)
{
    if (n < capacity_)
        return 0;
    char *fresh = static_cast<char *>(engineAlloc(static_cast<size_t>(n), kModule, __LINE__));
    if (fresh == nullptr)
        return -1;
    // The extra byte carries the terminator across. It fits because n is at least the old capacity
    // here, and that is greater than length_.
    std::memcpy(fresh, text_, static_cast<size_t>(length_) + 1);
    fresh[n - 1] = '\0';
    if ((flags_ & kOwned) != 0)
        engineFree(text_);
    text_ = fresh;
    capacity_ = n;
    // Only the ownership bit is added, so radix and grouping survive the growth.
    flags_ = static_cast<uint8_t>(flags_ | kOwned);
    return 0;
}

// Appends the rest of the stream to the present text. It returns -1 at the size limit or without
// memory; pieces appended before that stay, and the piece in hand is dropped.
int XString::readAll(std::istream &in)
{
    char piece[kReadPiece];
    for (;;) {
        in.read(piece, kReadPiece);
        // The last read usually comes up short and sets the fail state, so the bytes it did
        // deliver are taken before the stream is tested below.
        const int32_t got = static_cast<int32_t>(in.gcount());
        if (got > 0) {
            // Double until the piece fits: one doubling is not enough for a
            // small string.
            while (static_cast<int64_t>(length_) + got >= capacity_) {
                // With capacity 100, an empty text and a piece of 256 bytes, the loop goes to 200
                // and then 400. The product is formed in 64 bits so it cannot overflow before the
                // limit is checked.
                const int64_t doubled = static_cast<int64_t>(capacity_) * 2;
                if (doubled > kReadAllLimit)
                    return -1;
                if (reserve(static_cast<int32_t>(doubled)) != 0)
                    return -1;
            }
            appendRaw(piece, got);
        }
        if (!in)
            return 0;
    }
}

// ------------------------------------------------------ appending -------

void XString::appendRaw(const char *bytes, int32_t n)
{
    // The count alone decides how much is copied, so the bytes may include NULs.
    if (bytes == nullptr || n <= 0)
        return;
    // One byte is kept for the terminator: capacity 8, length 5 and n 4 give n = 2. The sum is
    // 64-bit so a huge n cannot wrap past the test.
    if (static_cast<int64_t>(length_) + n >= capacity_)
        n = capacity_ - length_ - 1;
    if (n <= 0)
        return;
    // memmove, because the source may be part of this same buffer.
    std::memmove(text_ + length_, bytes, static_cast<size_t>(n));
    length_ += n;
    text_[length_] = '\0';
}

XString &XString::operator=(const char *text)
{
    if (text == nullptr) {
        clear();
        return *this;
    }
    // The text may lie inside this buffer: move it before cutting.
    size_t n = std::strlen(text);
    if (n > static_cast<size_t>(capacity_ - 1))
        n = static_cast<size_t>(capacity_ - 1);
    std::memmove(text_, text, n);
    length_ = static_cast<int32_t>(n);
    text_[length_] = '\0';
    return *this;
}

// Goes through the C-string form, so it stops at the first NUL of the other text; assign copies
// the full counted length.
XString &XString::operator=(const XString &other)
{
    if (this != &other)
        *this = other.text_;
    return *this;
}

XString &XString::operator=(char c)
{
    clear();
    return addChar(c);
}

// Copies by count, embedded NULs included, and cuts to this capacity. The number settings and the
// buffer of this string stay its own.
XString &XString::assign(const XString &other)
{
    if (this == &other)
        return *this;
    int32_t n = other.length_;
    if (n > capacity_ - 1)
        n = capacity_ - 1;
    std::memmove(text_, other.text_, static_cast<size_t>(n));
    length_ = n;
    text_[length_] = '\0';
    return *this;
}

XString &XString::operator<<(const char *text) { return addString(text); }

XString &XString::addString(const char *text)
{
    // The scan stops at the capacity, since nothing beyond it could fit; that also keeps the count
    // within 32 bits for any length of text.
    if (text != nullptr)
        appendRaw(text, static_cast<int32_t>(strnlen(text, static_cast<size_t>(capacity_))));
    return *this;
}

XString &XString::operator<<(const XString &other)
{
    // Takes the other text up to its first NUL. The count is fixed before copying, so a string can
    // be appended to itself.
    appendRaw(other.text_, static_cast<int32_t>(strnlen(other.text_, static_cast<size_t>(other.length_))));
    return *this;
}

XString &XString::operator<<(char c) { return addChar(c); }

XString &XString::addChar(char c)
{
    // A full string drops the character without any sign; callers that care must check spaceLeft
    // first.
    if (length_ < capacity_ - 1) {
        text_[length_++] = c;
        text_[length_] = '\0';
    }
    return *this;
}

XString &XString::append(const void *bytes, int32_t n)
{
    appendRaw(static_cast<const char *>(bytes), n);
    return *this;
}

XString &XString::appendFill(char c, int32_t n)
{
    if (n <= 0)
        return *this;
    if (static_cast<int64_t>(length_) + n >= capacity_)
        n = capacity_ - length_ - 1;
    if (n <= 0)
        return *this;
    std::memset(text_ + length_, c, static_cast<size_t>(n));
    length_ += n;
    text_[length_] = '\0';
    // Filling with NUL clears the space without lengthening the text: "ab" followed by three NULs
    // has length 2 again.
    if (c == '\0')
        length_ = static_cast<int32_t>(std::strlen(text_));
    return *this;
}

XString &XString::fill(char c) { return appendFill(c, capacity_ - length_ - 1); }

// Only ever lengthens: a text already n characters or longer is left alone, and n is held to what
// the buffer can carry.
XString &XString::padTo(int32_t n, char c)
{
    if (n > capacity_ - 1)
        n = capacity_ - 1;
    if (n > length_)
        appendFill(c, n - length_);
    return *this;
}

// A format at the length limit, or no memory for the work buffer, appends nothing.
XString &XString::appendf(const char *format, ...)
{
    if (format == nullptr)
        return *this;
    const size_t formatLength = std::strlen(format);
    if (formatLength >= static_cast<size_t>(kAppendfFormatLimit))
        return *this;
    // The output is bounded by the format's length, not by the arguments: "%d items" has 8
    // characters, so the buffer is 272 bytes and the result is cut at 271 characters.
    const size_t size = 2 * formatLength + 256;
    char *buffer = static_cast<char *>(engineAlloc(size, kModule, __LINE__));
    if (buffer == nullptr)
        return *this;
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, size, format, args);
    va_end(args);
    // vsnprintf returns the length the full output would have had, which can exceed the buffer, so
    // only its sign is used and addString measures the real text.
    if (written > 0)
        addString(buffer);
    engineFree(buffer);
    return *this;
}

XString &XString::appendHexDump(const void *address, int32_t n)
{
    if (address == nullptr || n <= 0)
        return *this;
    const uint8_t *bytes = static_cast<const uint8_t *>(address);
    char column[17];
    int32_t columnLength = 0;
    static const char hex[] = "0123456789abcdef";
    for (int32_t i = 0; i < n; ++i) {
        // Each 16th byte closes the previous row with its readable column and opens a new one with
        // its offset. At offset 0 the column is still empty, so the dump starts with three spaces
        // and a line break.
        if (i % 16 == 0) {
            *this << "   ";
            appendRaw(column, columnLength);
            *this << '\n';
            columnLength = 0;
            appendf("%8.8x: ", static_cast<uint32_t>(i));
        }
        const uint8_t b = bytes[i];
        addChar(hex[b >> 4]);
        addChar(hex[b & 0x0f]);
        addChar(' ');
        column[columnLength++] = (b >= 0x20 && b <= 0x7e) ? static_cast<char>(b) : '.';
    }
    *this << "   ";
    // The loop closes a row only when the next begins, so the last one, full or partial, gets its
    // readable column here.
    appendRaw(column, columnLength);
    return *this;
}

XString &XString::hexDump(const void *address, int32_t n) { return appendHexDump(address, n); }

XString &XString::addDoubleNull()
{
    if (capacity_ < 2)
        return *this;
    // Both NULs must fit: with capacity 8 a text of 7 is cut to 6, and the NULs stand at 6 and 7.
    // The second is not counted in length_, so a later append overwrites it.
    if (length_ > capacity_ - 2) {
        length_ = capacity_ - 2;
        text_[length_] = '\0';
    }
    text_[length_ + 1] = '\0';
    return *this;
}

// ---------------------------------------------------------------- numbers ---

void XString::appendGrouped(uint64_t n, bool negative)
{
    // Writes decimal whatever the radix. The callers pass magnitudes of 32-bit values, for which
    // four groups are enough.
    if (negative)
        addChar('-');
    // 1234567 splits into 0, 1, 234 and 567 and is written with three-digit padding after the
    // first group shown: "1,234,567".
    const uint64_t groups[4] = {n / 1000000000u, (n % 1000000000u) / 1000000u,
                                (n % 1000000u) / 1000u, n % 1000u};
    bool written = false;
    char buf[32];
    for (int g = 0; g < 4; ++g) {
        // The last group is written even when all are zero, so 0 gives "0".
        const bool last = (g == 3);
        // Once a group is written every lower group is written too: a
        // billion and one is "1,000,000,001", not "1,000,001".
        if (!last && groups[g] == 0 && !written)
            continue;
        const int len = std::snprintf(buf, sizeof buf, written ? "%03llu" : "%llu",
                                      static_cast<unsigned long long>(groups[g]));
        appendRaw(buf, len);
        written = true;
        if (!last)
            addChar(gThousandsSeparator);
    }
}

void XString::appendUnsigned(uint32_t value, bool negative)
{
    // The longest case is 32 binary digits and a sign, 33 characters.
    char buf[40];
    char *end = buf + sizeof buf;
    char *p = unsignedDigits(value, static_cast<uint32_t>(radix()), end);
    if (negative)
        *--p = '-';
    appendRaw(p, static_cast<int32_t>(end - p));
}

// Grouping takes precedence over the radix. A negative number gets a minus sign in decimal only;
// in other radixes its 32-bit pattern is written, so -1 in hex is "ffffffff".
void XString::appendSigned32(int32_t value)
{
    if (thousands()) {
        const int64_t v = value;
        appendGrouped(static_cast<uint64_t>(v < 0 ? -v : v), v < 0);
    } else if (radix() == 10 && value < 0) {
        // Negated in 64 bits because the lowest 32-bit value has no positive counterpart in 32
        // bits.
        appendUnsigned(static_cast<uint32_t>(-static_cast<int64_t>(value)), true);
    } else {
        appendUnsigned(static_cast<uint32_t>(value), false);
    }
}

void XString::appendUnsigned32(uint32_t value)
{
    if (thousands())
        appendGrouped(value, false);
    else
        appendUnsigned(value, false);
}

XString &XString::operator<<(int16_t value)
{
    appendSigned32(value);
    return *this;
}

XString &XString::operator<<(uint16_t value)
{
    appendUnsigned32(value);
    return *this;
}

XString &XString::operator<<(int32_t value)
{
    appendSigned32(value);
    return *this;
}

XString &XString::operator<<(uint32_t value)
{
    appendUnsigned32(value);
    return *this;
}

// Written as a 32-bit number whatever the width of long on the platform; higher bits are not
// written.
XString &XString::operator<<(long value)
{
    appendSigned32(static_cast<int32_t>(value));
    return *this;
}

XString &XString::operator<<(unsigned long value)
{
    appendUnsigned32(static_cast<uint32_t>(value));
    return *this;
}

void XString::setDecimal() { flags_ = static_cast<uint8_t>((flags_ & ~kRadixMask) | radixBits(10)); }
void XString::setHex() { flags_ = static_cast<uint8_t>((flags_ & ~kRadixMask) | radixBits(16)); }
void XString::setOctal() { flags_ = static_cast<uint8_t>((flags_ & ~kRadixMask) | radixBits(8)); }
void XString::setBinary() { flags_ = static_cast<uint8_t>((flags_ & ~kRadixMask) | radixBits(2)); }

int32_t XString::radix() const { return (flags_ & kRadixMask) >> kRadixShift; }

void XString::setThousands(bool on)
{
    flags_ = static_cast<uint8_t>(on ? (flags_ | kGrouping) : (flags_ & ~kGrouping));
}

bool XString::thousands() const { return (flags_ & kGrouping) != 0; }

// The allocator's heap report groups its numbers with the same sign.
void XString::setThousandsSeparator(char c)
{
    gThousandsSeparator = c;
    // The installed set is read first and put back with one entry changed, so the other hooks stay
    // in force. The hook is a function, so the allocator can ask for the current separator.
    SafeNewHooks hooks = installedSafeNewHooks();
    hooks.thousandsSeparator = &XString::thousandsSeparator;
    installSafeNewHooks(hooks);
}

char XString::thousandsSeparator() { return gThousandsSeparator; }

// ------------------------------------------------------------- reading ---

bool XString::nextWord(XString &out)
{
    // out must be another string than this one, since it is emptied before the text is read.
    out.clear();
    int32_t i = 0;
    while (i < length_ && isSpace(text_[i]))
        ++i;
    const int32_t start = i;
    while (i < length_ && !isSpace(text_[i]))
        ++i;
    out.appendRaw(text_ + start, i - start);
    // Removes the leading space and the whole word, even when out was too small to take all of it;
    // the space after the word stays. "  ab cd" gives "ab" and leaves " cd". A blank text is used
    // up and gives false.
    remove(0, i);
    return i > start;
}

XString &XString::operator>>(XString &out)
{
    if (&out == this) {
        // Reading a string into itself needs a second buffer, because nextWord clears its target
        // first. The string ends up as its own first word.
        XString word(capacity_);
        nextWord(word);
        *this = word;
        return *this;
    }
    nextWord(out);
    return *this;
}

XString &XString::operator>>(char &out)
{
    // Unlike the word form this takes one character, the first that is not white space; NUL
    // reports that none was left.
    int32_t i = 0;
    while (i < length_ && isSpace(text_[i]))
        ++i;
    if (i >= length_) {
        out = '\0';
        clear();
        return *this;
    }
    out = text_[i];
    remove(0, i + 1);
    return *this;
}

// Number words go through a stack buffer: a string grown by readAll must
// not cost a buffer of its own size for every number read.
constexpr int32_t kNumberWordSize = 128;

XString &XString::operator>>(int32_t &out)
{
    char buffer[kNumberWordSize];
    XString word(buffer, kNumberWordSize);
    nextWord(word);
    // The radix is this string's; the temporary word has its own settings, which are decimal.
    out = toLong32(word.text_, radix());
    return *this;
}

XString &XString::operator>>(uint32_t &out)
{
    char buffer[kNumberWordSize];
    XString word(buffer, kNumberWordSize);
    nextWord(word);
    // A word without leading digits of the radix gives 0, the same as a written zero, so callers
    // cannot tell the two apart.
    out = toULong32(word.text_, radix());
    return *this;
}

XString &XString::operator>>(int16_t &out)
{
    int32_t v = 0;
    *this >> v;
    // Narrowed after the 32-bit conversion, not clamped: 70000 becomes 4464.
    out = static_cast<int16_t>(v);
    return *this;
}

XString &XString::operator>>(uint16_t &out)
{
    uint32_t v = 0;
    *this >> v;
    out = static_cast<uint16_t>(v);
    return *this;
}

XString &XString::operator>>(long &out)
{
    int32_t v = 0;
    *this >> v;
    out = v;
    return *this;
}

XString &XString::operator>>(unsigned long &out)
{
    uint32_t v = 0;
    *this >> v;
    out = v;
    return *this;
}

// ------------------------------------------------------------- searching ---

int32_t XString::find(const char *sub) const
{
    // An empty sub is found at 0, as strstr has it, while findLast answers -1 for one.
    if (sub == nullptr)
        return -1;
    const char *p = std::strstr(text_, sub);
    return p != nullptr ? static_cast<int32_t>(p - text_) : -1;
}

int32_t XString::find(char c) const
{
    // strchr would find the terminator when asked for NUL and report the text's length as a match.
    if (c == '\0')
        return -1;
    const char *p = std::strchr(text_, c);
    return p != nullptr ? static_cast<int32_t>(p - text_) : -1;
}

int32_t XString::findLast(const char *sub) const
{
    if (sub == nullptr || *sub == '\0')
        return -1;
    const size_t n = std::strlen(sub);
    const size_t len = std::strlen(text_);
    if (n > len)
        return -1;
    // The index is unsigned, so it is tested before being lowered and visits len - n down to 0.
    // For "." in "a.b.c" it tries 4, then matches at 3.
    for (size_t i = len - n + 1; i-- > 0;)
        if (std::memcmp(text_ + i, sub, n) == 0)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t XString::findLast(char c) const
{
    if (c == '\0')
        return -1;
    const char *p = std::strrchr(text_, c);
    return p != nullptr ? static_cast<int32_t>(p - text_) : -1;
}

int32_t XString::findFirstOf(const char *set, int32_t start) const
{
    if (set == nullptr || start < 0 || start >= length_)
        return -1;
    // The scan must stop at a NUL, because strchr would match it against the terminator of the
    // set.
    for (int32_t i = start; i < length_ && text_[i] != '\0'; ++i)
        if (std::strchr(set, text_[i]) != nullptr)
            return i;
    return -1;
}

int32_t XString::findNoCase(const char *sub) const
{
    const char *p = strFindNoCase(text_, sub);
    return p != nullptr ? static_cast<int32_t>(p - text_) : -1;
}

int32_t XString::countChar(char c) const
{
    int32_t count = 0;
    for (int32_t i = 0; i < length_; ++i)
        if (text_[i] == c)
            ++count;
    return count;
}

bool XString::matches(const char *pattern) const { return wildcardMatch(text_, pattern); }

// An empty text counts as blank.
bool XString::isBlank() const
{
    for (int32_t i = 0; i < length_; ++i)
        if (!isSpace(text_[i]))
            return false;
    return true;
}

bool XString::hasMixedCase() const
{
    bool upper = false;
    bool lower = false;
    for (int32_t i = 0; i < length_; ++i) {
        const char c = text_[i];
        if (!CaseTable::isLetter(c))
            continue;
        if (CaseTable::isUpper(c))
            upper = true;
        else if (CaseTable::isLower(c))
            lower = true;
        if (upper && lower)
            return true;
    }
    return false;
}

// ------------------------------------------------------------- editing ---

void XString::clear()
{
    // Capacity, ownership and number settings are kept; only the text goes.
    length_ = 0;
    text_[0] = '\0';
}

void XString::setLength(int32_t n)
{
    // A length that does not fit is ignored. Raising the length takes in bytes already lying in
    // the buffer, so they must have been written first.
    if (n >= 0 && n < capacity_) {
        length_ = n;
        text_[n] = '\0';
    }
}

void XString::truncate(int32_t n)
{
    // Zero or more is the greatest length to keep, a negative n the number of characters to drop
    // from the end: "report" becomes "repo" with 4 and with -2.
    if (n >= 0) {
        if (n < length_)
            setLength(n);
    } else if (-static_cast<int64_t>(n) >= length_) {
        clear();
    } else {
        setLength(length_ + n);
    }
}

void XString::shortenTo(int32_t n, const char *suffix)
{
    if (suffix == nullptr)
        suffix = "...";
    if (length_ <= n)
        return;
    // n includes the suffix: for "longfilename", 8 and the default suffix, keep is 5 and the
    // result is "longf...".
    const int64_t keep = static_cast<int64_t>(n) - static_cast<int64_t>(std::strlen(suffix));
    truncate(keep < INT32_MIN ? INT32_MIN : static_cast<int32_t>(keep));
    *this << suffix;
}

// A position outside the text or a count of zero or less changes nothing; a count past the end
// removes the rest.
void XString::remove(int32_t position, int32_t count)
{
    if (position < 0 || position >= length_ || count <= 0)
        return;
    if (static_cast<int64_t>(position) + count >= length_) {
        setLength(position);
        return;
    }
    // The added byte moves the terminator along with the tail.
    std::memmove(text_ + position, text_ + position + count,
                 static_cast<size_t>(length_ - position - count) + 1);
    length_ -= count;
}

void XString::insert(const char *text, int32_t position)
{
    if (text == nullptr || *text == '\0' || position < 0)
        return;
    if (position >= length_) {
        *this << text;
        return;
    }
    int32_t n = static_cast<int32_t>(strnlen(text, static_cast<size_t>(capacity_)));
    // Lack of room shortens the inserted text, never the tail already in the string.
    if (n > spaceLeft())
        n = spaceLeft();
    if (n <= 0)
        return;
    // The text may lie inside this buffer, where moving the tail would
    // overwrite it: copy it aside first.
    char local[256];
    char *copy = local;
    const bool inside = text >= text_ && text < text_ + capacity_;
    if (inside) {
        if (n > static_cast<int32_t>(sizeof local)) {
            copy = static_cast<char *>(engineAlloc(static_cast<size_t>(n), kModule, __LINE__));
            if (copy == nullptr)
                return;
        }
        std::memcpy(copy, text, static_cast<size_t>(n));
        text = copy;
    }
    // The tail must move, terminator included, before the gap is filled: putting "cd" at 2 in
    // "abef" first shifts "ef" to 4.
    std::memmove(text_ + position + n, text_ + position, static_cast<size_t>(length_ - position) + 1);
    std::memcpy(text_ + position, text, static_cast<size_t>(n));
    length_ += n;
    if (copy != local)
        engineFree(copy);
}

void XString::insert(char c, int32_t position)
{
    // A NUL makes an empty text here, so inserting one does nothing.
    const char text[2] = {c, '\0'};
    insert(text, position);
}

void XString::setCharAt(char c, int32_t position)
{
    // The final byte is kept out of reach so it can stay a terminator. length_ is not adjusted,
    // even when c is NUL or the position lies past the text.
    if (position >= 0 && position < capacity_ - 1)
        text_[position] = c;
}

namespace {

// Replaces each place of search by replacement, searching again from the
// start after each; a replacement that holds the search is refused, since it
// would never end. With text cut at the capacity the loop can still meet the
// same string again, so its rounds are bounded.
void replaceEach(XString &text, const char *search, const char *replacement, bool noCase)
{
    if (search == nullptr)
        return;
    if (replacement == nullptr)
        replacement = "";
    // strstr finds an empty search in any text, so this refuses an empty search as well.
    if (std::strstr(replacement, search) != nullptr)
        return;
    const int32_t n = static_cast<int32_t>(std::strlen(search));
    const int64_t capacity = text.capacity();
    for (int64_t round = capacity * capacity + capacity; round > 0; --round) {
        // Starting again from the front means that joins made by a replacement are replaced too:
        // "ab" to "b" turns "aab" into "ab" and then "b".
        const int32_t at = noCase ? text.findNoCase(search) : text.find(search);
        if (at < 0)
            return;
        text.remove(at, n);
        text.insert(replacement, at);
    }
}

}  // namespace

void XString::replaceAll(const char *search, const char *replacement)
{
    replaceEach(*this, search, replacement, false);
}

void XString::replaceAllNoCase(const char *search, const char *replacement)
{
    replaceEach(*this, search, replacement, true);
}

void XString::translate(const char *sourceSet, const char *targetSet)
{
    if (sourceSet == nullptr)
        return;
    // Without a target set the characters of the source set are deleted. Writing stays at or
    // behind reading, so it works in place.
    if (targetSet == nullptr || *targetSet == '\0') {
        int32_t out = 0;
        // NUL is tested separately since strchr would find the set's own terminator and count it
        // as a member.
        for (int32_t i = 0; i < length_; ++i)
            if (text_[i] == '\0' || std::strchr(sourceSet, text_[i]) == nullptr)
                text_[out++] = text_[i];
        text_[out] = '\0';
        length_ = out;
        recomputeLength();
        return;
    }
    // The pairs are applied one after another over the whole text, so their order matters: "ab" to
    // "bc" turns an 'a' into 'b' and then into 'c'. Characters of the longer set without a partner
    // are ignored.
    for (; *sourceSet != '\0' && *targetSet != '\0'; ++sourceSet, ++targetSet)
        for (int32_t i = 0; i < length_; ++i)
            if (text_[i] == *sourceSet)
                text_[i] = *targetSet;
}

void XString::recomputeLength()
{
    // Restores the length from the first NUL after the bytes were changed directly; the bound
    // keeps the scan inside the buffer when there is none.
    length_ = static_cast<int32_t>(strnlen(text_, static_cast<size_t>(capacity_ - 1)));
    text_[length_] = '\0';
}

void XString::trimRight()
{
    text_[capacity_ - 1] = '\0';
    recomputeLength();
    while (length_ > 0 && isSpace(text_[length_ - 1]))
        --length_;
    text_[length_] = '\0';
}

void XString::trimLeft()
{
    recomputeLength();
    int32_t i = 0;
    while (i < length_ && isSpace(text_[i]))
        ++i;
    if (i > 0)
        remove(0, i);
}

void XString::trim()
{
    // The right end goes first, so trimLeft has fewer bytes to move.
    trimRight();
    trimLeft();
}

void XString::stripQuotes()
{
    // Trimming first brings the quotes to the ends of the text. stripQuotesC works on the bare
    // buffer and cannot update length_, so it is measured again afterwards.
    trim();
    stripQuotesC(text_);
    recomputeLength();
}

void XString::packSpaces()
{
    recomputeLength();
    // out never passes i, so the text is packed over itself. Each run of white space becomes one
    // blank, tabs and line breaks included, also at either end.
    int32_t out = 0;
    bool inSpace = false;
    for (int32_t i = 0; i < length_; ++i) {
        if (isSpace(text_[i])) {
            if (!inSpace)
                text_[out++] = ' ';
            inSpace = true;
        } else {
            text_[out++] = text_[i];
            inSpace = false;
        }
    }
    length_ = out;
    text_[length_] = '\0';
}

void XString::toUpper() { CaseTable::translateBytes(text_, length_, CaseTable::kUpper); }

void XString::toLower(int32_t start)
{
    if (start < 0)
        start = 0;
    if (start < length_)
        CaseTable::translateBytes(text_ + start, length_ - start, CaseTable::kLower);
}

void XString::ansiToOem() { CaseTable::translateBytes(text_, length_, CaseTable::kAnsiToOem); }

void XString::oemToAnsi() { CaseTable::translateBytes(text_, length_, CaseTable::kOemToAnsi); }

void XString::expandEnvironment(int32_t resultCapacity)
{
    // Built aside because a value may be longer than the name it replaces, which would overwrite
    // text not yet read.
    XString result(resultCapacity > kEnvResultSize ? resultCapacity : kEnvResultSize);
    const char *p = text_;
    while (*p != '\0') {
        if (p[0] == '%' && p[1] != '%' && isEnvNameChar(p[1])) {
            const char *nameEnd = p + 1;
            while (isEnvNameChar(*nameEnd))
                ++nameEnd;
            const ptrdiff_t nameLength = nameEnd - (p + 1);
            // A name longer than the engine's limit is treated as unset:
            // looking up its first 39 characters would find another name.
            if (*nameEnd == '%' && nameLength <= kEnvNameMax) {
                char name[kEnvNameMax + 1];
                std::memcpy(name, p + 1, static_cast<size_t>(nameLength));
                name[nameLength] = '\0';
                // Names are looked up in upper case, so "%path%" asks for PATH.
                CaseTable::translate(name, CaseTable::kUpper);
                const char *value = std::getenv(name);
                if (value != nullptr) {
                    result << value;
                    // Continues behind the closing '%'. The value itself is not scanned again, so
                    // a "%NAME%" inside it stays as text.
                    p = nameEnd + 1;
                    continue;
                }
            }
        }
        // An unset or malformed name is kept by copying just its '%' and going on: in "%A%B%" with
        // A unset, "%B%" is still tried.
        result << *p;
        ++p;
    }
    // The result is cut to this string's own capacity, which does not grow here.
    assign(result);
}

// ------------------------------------------------------------- copying ---

void XString::substring(XString &out, int32_t position, int32_t count) const
{
    // Clearing out would erase the source when both are one string, so the part is taken into a
    // temporary. The const_cast is valid because the caller passed this object as a changeable
    // out.
    if (&out == this) {
        XString part(capacity_);
        substring(part, position, count);
        const_cast<XString *>(this)->assign(part);
        return;
    }
    out.clear();
    if (position < 0 || position >= length_ || count <= 0)
        return;
    // A count past the end is shortened: 100 characters from position 2 of "report" give "port".
    // Subtracting avoids an overflow of position + count.
    if (count > length_ - position)
        count = length_ - position;
    out.appendRaw(text_ + position, count);
}

void XString::substringFrom(XString &out, int32_t position) const
{
    // A negative position is passed on and gives an empty result, not the whole text.
    substring(out, position, length_ - (position < 0 ? 0 : position));
}

void XString::copyTo(char *buffer, int32_t size) const { strCopy(buffer, text_, size); }

// ---------------------------------------------------------- comparison ---

int XString::compare(const char *text) const
{
    // A null text sorts before every string, even an empty one.
    if (text == nullptr)
        return 1;
    return std::strcmp(text_, text);
}

// Compares by counted length, so NULs inside the text take part; the shorter text is read as if
// padded with zeros. "ab" against "abc" is decided at index 2, by 0 against 'c'. Bytes are
// unsigned, so those above 0x7f sort after ASCII.
int XString::compare(const XString &other) const
{
    int32_t n = length_ > other.length_ ? length_ : other.length_;
    const int32_t limit = capacity_ < other.capacity_ ? capacity_ : other.capacity_;
    if (n > limit)
        n = limit;
    for (int32_t i = 0; i < n; ++i) {
        const int a = i < length_ ? static_cast<unsigned char>(text_[i]) : 0;
        const int b = i < other.length_ ? static_cast<unsigned char>(other.text_[i]) : 0;
        if (a != b)
            return a - b;
    }
    return 0;
}

int XString::compareNoCase(const char *text) const { return lstrcmpiA(text_, text); }

bool operator==(const XString &a, const XString &b) { return a.compare(b) == 0; }
bool operator!=(const XString &a, const XString &b) { return a.compare(b) != 0; }
bool operator<(const XString &a, const XString &b) { return a.compare(b) < 0; }
bool operator<=(const XString &a, const XString &b) { return a.compare(b) <= 0; }
bool operator>(const XString &a, const XString &b) { return a.compare(b) > 0; }
bool operator>=(const XString &a, const XString &b) { return a.compare(b) >= 0; }
bool operator==(const XString &a, const char *b) { return a.compare(b) == 0; }
bool operator!=(const XString &a, const char *b) { return a.compare(b) != 0; }
bool operator<(const XString &a, const char *b) { return a.compare(b) < 0; }
bool operator<=(const XString &a, const char *b) { return a.compare(b) <= 0; }
bool operator>(const XString &a, const char *b) { return a.compare(b) > 0; }
bool operator>=(const XString &a, const char *b) { return a.compare(b) >= 0; }
// The operands are swapped to use compare, so the ordering tests below turn round: a < b holds
// when b.compare(a) is positive.
bool operator==(const char *a, const XString &b) { return b.compare(a) == 0; }
bool operator!=(const char *a, const XString &b) { return b.compare(a) != 0; }
bool operator<(const char *a, const XString &b) { return b.compare(a) > 0; }
bool operator<=(const char *a, const XString &b) { return b.compare(a) >= 0; }
bool operator>(const char *a, const XString &b) { return b.compare(a) < 0; }
bool operator>=(const char *a, const XString &b) { return b.compare(a) <= 0; }

// ---------------------------------------------------------------- streams ---

std::ostream &operator<<(std::ostream &out, const XString &s)
{
    return out.write(s.c_str(), s.length());
}

std::istream &operator>>(std::istream &in, XString &s)
{
    s.clear();
    bool any = false;
    // Reads one line and drops its line break. When the string is full the rest of the line stays
    // in the stream for the next read.
    while (s.spaceLeft() > 0) {
        const int c = in.get();
        if (c == std::char_traits<char>::eof())
            break;
        any = true;
        if (c == '\n')
            break;
        s.addChar(static_cast<char>(c));
    }
    // Reaching the end sets failbit even after a last line without a line break. Clearing it
    // reports that line as read; when nothing was read it stays set, which ends a reading loop.
    if (any)
        in.clear(in.rdstate() & ~std::ios::failbit);
    // Trailing white space goes too, including the carriage return of a CR LF line.
    s.trimRight();
    return in;
}

void heapStatusText(XString &out)
{
    // The report is cut to the capacity of out, so the caller must size it for the text wanted.
    out = heapStatusLines(true).c_str();
}
