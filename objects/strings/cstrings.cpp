/*
 * Provides C-string helpers for bounded copying, trimming, wildcard matching, searching, number
 * conversion and token splitting. Most accept null and treat it as empty text or as nothing to do.
 * Functions that take a destination size count the terminator in it, and several build on strCopy
 * for the cut. Arithmetic widens to 64 bits and comes back through clamp32, so an oversized result
 * sticks at the 32-bit limit instead of wrapping. The functions keep no state between calls;
 * strTokenize stores its position in a pointer the caller owns.
 */
#include "objects/strings/cstrings.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "objects/strings/casetable.h"
#include "objects/strings/dstring.h"
#include "objects/memory/enginealloc.h"
#include "objects/strings/xstring.h"

namespace {

constexpr const char *kModule = "objects\\CSTRINGS";

inline bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Widens before negating, because the magnitude of INT32_MIN does not fit in 32 bits.
int64_t magnitude(int32_t v) { return v < 0 ? -static_cast<int64_t>(v) : v; }

// Remembers the (name, pattern) positions already known not to match, so
// that each pair is tried once: a pattern with many '*' costs at most
// name x name x pattern steps (a '*' tries every later start) instead of
// growing exponentially. Small tables live on the stack; a pattern with at
// most one '*' cannot blow up and needs none.
class FailedPairs {
public:
    FailedPairs(size_t nameLength, size_t patternLength, bool needed)
        : columns_(patternLength + 1), bits_(nullptr), owned_(false)
    {
        if (!needed)
            return;
        // One bit per pair, including both end positions, rounded up to whole bytes: a name of 10
        // and a pattern of 5 need 11 x 6 = 66 bits, so 9 bytes.
        const size_t bytes = ((nameLength + 1) * columns_ + 7) / 8;
        if (bytes <= sizeof local_) {
            std::memset(local_, 0, bytes);
            bits_ = local_;
        } else {
            bits_ = static_cast<uint8_t *>(engineAlloc(bytes, kModule, __LINE__));
            owned_ = bits_ != nullptr;
        }
    }
    ~FailedPairs()
    {
        if (owned_)
            engineFree(bits_);
    }
    // bits_ may point into this object's own local_, so a copied pointer would refer to the other
    // object's table.
    FailedPairs(const FailedPairs &) = delete;
    FailedPairs &operator=(const FailedPairs &) = delete;

    bool known(size_t n, size_t p) const
    {
        const size_t i = n * columns_ + p;
        // Without a table, whether not needed or not allocated, no pair is ever known. Matching
        // then gives the same answer and may only take longer.
        return bits_ != nullptr && (bits_[i / 8] & (1u << (i % 8))) != 0;
    }
    void mark(size_t n, size_t p)
    {
        const size_t i = n * columns_ + p;
        if (bits_ != nullptr)
            bits_[i / 8] = static_cast<uint8_t>(bits_[i / 8] | (1u << (i % 8)));
    }

private:
    size_t columns_;
    uint8_t *bits_;
    bool owned_;
    uint8_t local_[512];
};

// Walks name and pattern together and calls itself only at a '*' that has more pattern after it.
// Both start pointers are passed along unchanged so that positions can be turned into table
// indexes.
bool matchFrom(const char *nameStart, const char *name, const char *patternStart,
               const char *pattern, FailedPairs &failed)
{
    const size_t n0 = static_cast<size_t>(name - nameStart);
    const size_t p0 = static_cast<size_t>(pattern - patternStart);
    if (failed.known(n0, p0))
        return false;
    while (*name != '\0' && *pattern != '\0') {
        if (CaseTable::upper(*name) == CaseTable::upper(*pattern) || *pattern == '?') {
            ++name;
            ++pattern;
            continue;
        }
        if (*pattern != '*')
            break;
        if (pattern[1] == '\0')
            return true;
        // Lets the '*' absorb zero, one or more characters by trying the rest of the pattern at
        // each remaining position. For "report" and "*rt" the attempt that starts at the final
        // "rt" succeeds.
        for (; *name != '\0'; ++name)
            if (matchFrom(nameStart, name, patternStart, pattern + 1, failed))
                return true;
        break;
    }
    // A single '*' left over may stand for nothing, so "abc" matches "abc*".
    if (*name == '\0' && (*pattern == '\0' || (pattern[0] == '*' && pattern[1] == '\0')))
        return true;
    // Marks the pair this call started from, not the one it stopped at, since the start is what
    // another call would try again.
    failed.mark(n0, p0);
    return false;
}

}  // namespace

// ---------------------------------------------------------- copying ---

const char *strCopy(char *dest, const char *source, int32_t size)
{
    // With no room for even a terminator, nothing is written and the whole source counts as
    // uncopied.
    if (dest == nullptr || size < 1)
        return source;
    if (source == nullptr) {
        dest[0] = '\0';
        return nullptr;
    }
    int32_t i = 0;
    while (i < size - 1 && source[i] != '\0') {
        dest[i] = source[i];
        ++i;
    }
    dest[i] = '\0';
    // Points at the first character not copied, so a caller can detect a cut: size 4 and "abcdef"
    // store "abc" and return a pointer to 'd'. After a full copy it points at the terminator.
    return source + i;
}

char *strDup(const char *text)
{
    if (text == nullptr)
        return nullptr;
    const size_t n = std::strlen(text);
    // The copy belongs to the caller and comes from engineAlloc, so it must be released with
    // engineFree. A null result means either null input or no memory.
    char *copy = static_cast<char *>(engineAlloc(n + 1, kModule, __LINE__));
    if (copy != nullptr)
        std::memcpy(copy, text, n + 1);
    return copy;
}

void strAppend(char *dest, const char *source, int32_t size)
{
    if (dest == nullptr || size < 1)
        return;
    // The search for the terminator is bounded by size. If none is found, the last byte becomes
    // one and nothing is appended. Otherwise, with size 8 and "abc" in place, 5 bytes remain,
    // enough for 4 more characters.
    const size_t used = strnlen(dest, static_cast<size_t>(size));
    if (used >= static_cast<size_t>(size)) {
        dest[size - 1] = '\0';
        return;
    }
    strCopy(dest + used, source == nullptr ? "" : source, size - static_cast<int32_t>(used));
}

void stripQuotesC(char *text)
{
    if (text == nullptr || text[0] != '"')
        return;
    size_t n = std::strlen(text);
    if (n >= 2 && text[n - 1] == '"')
        text[--n] = '\0';
    // Moves n bytes from position 1, which includes the terminator. For a quoted ab, n drops from
    // 4 to 3 and the bytes moved are 'a', 'b' and the terminator. Without a closing quote just the
    // opening one goes.
    std::memmove(text, text + 1, n);
}

void strTrimRight(char *text)
{
    if (text == nullptr)
        return;
    size_t n = std::strlen(text);
    while (n > 0 && isSpace(text[n - 1]))
        --n;
    text[n] = '\0';
}

void strTrimLeft(char *text)
{
    if (text == nullptr)
        return;
    size_t skip = 0;
    // The terminator is not a space, so the scan ends there even for a text of spaces only.
    while (isSpace(text[skip]))
        ++skip;
    if (skip > 0)
        std::memmove(text, text + skip, std::strlen(text + skip) + 1);
}

void strRemoveChars(char *text, const char *set)
{
    if (text == nullptr || set == nullptr)
        return;
    char *out = text;
    // Filtering in place works because out never gets ahead of p. The loop must stop before the
    // terminator, which strchr would find in every set.
    for (const char *p = text; *p != '\0'; ++p)
        if (std::strchr(set, *p) == nullptr)
            *out++ = *p;
    *out = '\0';
}

void strCopyPackSpaces(char *dest, const char *source, int32_t destSize)
{
    if (dest == nullptr || destSize < 1)
        return;
    int32_t out = 0;
    if (source != nullptr) {
        while (isSpace(*source))
            ++source;
        // Each inner run of white space becomes one blank, and a trailing run also leaves one: "
        // a \t b " gives "a b ".
        bool inSpace = false;
        for (; *source != '\0' && out < destSize - 1; ++source) {
            if (isSpace(*source)) {
                if (!inSpace)
                    dest[out++] = ' ';
                inSpace = true;
            } else {
                dest[out++] = *source;
                inSpace = false;
            }
        }
    }
    dest[out] = '\0';
}

void strOverlay(char *dest, const char *source)
{
    if (dest == nullptr || source == nullptr)
        return;
    // Blanks in source are transparent: "a b" laid over "xyz" gives "ayb". No terminator is
    // written, so dest must already be at least as long as source.
    for (; *source != '\0'; ++source, ++dest)
        if (*source != ' ')
            *dest = *source;
}

int strCompareNull(const char *a, const char *b)
{
    // Null sorts before every real text, even an empty one, and two nulls are equal.
    if (a == nullptr || b == nullptr)
        return (a == nullptr ? 0 : 1) - (b == nullptr ? 0 : 1);
    return std::strcmp(a, b);
}

// ---------------------------------------------------------- matching ---

bool wildcardMatch(const char *name, const char *pattern)
{
    const bool nameBlank = isBlank(name);
    const bool patternBlank = isBlank(pattern);
    // When just one side is blank the answer is no, whatever wildcards the pattern holds.
    if (nameBlank != patternBlank)
        return false;
    if (name == nullptr)
        name = "";
    if (pattern == nullptr)
        pattern = "";
    const char *firstStar = std::strchr(pattern, '*');
    // Only a second '*' can make the same pair come up repeatedly, so simpler patterns skip the
    // table.
    const bool manyStars = firstStar != nullptr && std::strchr(firstStar + 1, '*') != nullptr;
    FailedPairs failed(std::strlen(name), std::strlen(pattern), manyStars);
    return matchFrom(name, name, pattern, pattern, failed);
}

// Orders text against pattern like strcmp, by unsigned byte and with case significant, but the
// first wildcard reached ends the comparison as equal. So "abc" against "ab*" gives 0. A text that
// ends first is smaller, unless the pattern stands at '*'.
int wildcardCompare(const char *text, const char *pattern)
{
    if (text == nullptr)
        text = "";
    if (pattern == nullptr)
        pattern = "";
    for (;; ++text, ++pattern) {
        const unsigned char t = static_cast<unsigned char>(*text);
        const unsigned char p = static_cast<unsigned char>(*pattern);
        if (t == '\0' && p == '\0')
            return 0;
        if (p == '\0')
            return 1;
        if (t == '\0')
            return p == '*' ? 0 : -1;
        if (t != p) {
            if (p == '?' || p == '*')
                return 0;
            return t < p ? -1 : 1;
        }
    }
}

const char *strFindNoCase(const char *text, const char *sub)
{
    if (text == nullptr || sub == nullptr || *text == '\0' || *sub == '\0')
        return nullptr;
    for (; *text != '\0'; ++text) {
        size_t i = 0;
        while (sub[i] != '\0' && text[i] != '\0' &&
               CaseTable::lower(text[i]) == CaseTable::lower(sub[i]))
            ++i;
        if (sub[i] == '\0')
            return text;
        // The text ran out before sub did, and every later start would have even fewer characters
        // left.
        if (text[i] == '\0')
            return nullptr;
    }
    return nullptr;
}

char *strFindNoCase(char *text, const char *sub)
{
    return const_cast<char *>(strFindNoCase(static_cast<const char *>(text), sub));
}

const void *memFindText(const void *buffer, int32_t length, const char *text)
{
    if (buffer == nullptr || text == nullptr || *text == '\0' || length <= 0)
        return nullptr;
    const size_t n = std::strlen(text);
    const size_t len = static_cast<size_t>(length);
    if (n > len)
        return nullptr;
    const char *b = static_cast<const char *>(buffer);
    // The length bounds the search, so zero bytes in the buffer do not stop it. Writing the test
    // as i + n <= len keeps memcmp within the buffer.
    for (size_t i = 0; i + n <= len; ++i)
        if (b[i] == text[0] && std::memcmp(b + i, text, n) == 0)
            return b + i;
    return nullptr;
}

int32_t bracketBalance(const char *text, char c)
{
    if (text == nullptr)
        return 0;
    // The closing character is the one with the next code, as ')' follows '('. For "((a)" the
    // result is 1, and a surplus of closers makes it negative.
    const char closing = static_cast<char>(c + 1);
    int32_t balance = 0;
    for (; *text != '\0'; ++text) {
        if (*text == c)
            ++balance;
        else if (*text == closing)
            --balance;
    }
    return balance;
}

// ---------------------------------------------------------- numbers ---

int32_t clamp32(int64_t v)
{
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

int32_t log2(int32_t n)
{
    // Every id and hit position written to an index passes through here.
    const uint64_t v = static_cast<uint64_t>(magnitude(n));
    // Gives the number of bits needed for the magnitude, not the mathematical logarithm: 1 gives
    // 1, 8 gives 4 and INT32_MIN gives 32. Zero is handled apart because __builtin_clzll is
    // undefined for it.
    return v == 0 ? 0 : 64 - __builtin_clzll(v);
}

int32_t safeDiv(int32_t a, int32_t b)
{
    if (b == 0)
        return 0;
    // The 64-bit division matters for INT32_MIN / -1, whose result does not fit in 32 bits and is
    // clamped to INT32_MAX.
    return clamp32(static_cast<int64_t>(a) / b);
}

int32_t mulDiv(int32_t a, int32_t b, int32_t c)
{
    if (c == 0)
        return 0;
    // Smaller operands take the exact path, with the product formed in 64 bits before dividing.
    if (a < 32000 && b < 32000)
        return clamp32(static_cast<int64_t>(a) * b / c);
    int64_t x = a;
    int64_t y = b;
    int64_t d = c;
    for (;;) {
        // The factor of larger magnitude is the one that gives way.
        int64_t &big = (x < 0 ? -x : x) >= (y < 0 ? -y : y) ? x : y;
        // big refers to x or y itself, so shrinking it changes that variable, while small is a
        // copy. The choice is made afresh on each pass.
        const int64_t small = (&big == &x) ? y : x;
        const int32_t bitsBig = log2(clamp32(big));
        const int32_t bitsSmall = log2(clamp32(small));
        // When the divisor is used up the quotient itself is out of range:
        // the exact 64-bit product, clamped, ends what would loop forever.
        if (bitsBig + bitsSmall < 30 || d == 1 || big == 0)
            return clamp32(big * small / d);
        // Halving factor and divisor together roughly keeps the quotient but loses remainders. For
        // 100000 x 40000 / 1000, four halvings leave 12500 x 20000 / 62, which is 4032258 where
        // the exact result is 4000000. Once d is 99 or less, it is divided out in one step.
        if (d > 99) {
            big /= 2;
            d /= 2;
        } else {
            big /= d;
            d = 1;
        }
    }
}

int32_t scaledMulDiv(int32_t a, int32_t b, int32_t c)
{
    int64_t x = a;
    int64_t y = b;
    // Both are scaled down together to keep their ratio, and c stays as it is. For 3000000,
    // 4000000 and 100 they become 2929 and 3906, and the result is 74 where exact division gives
    // 75.
    while (x > 1000000 || y > 1000000) {
        x /= 1024;
        y /= 1024;
    }
    // Tested after the scaling, since a small divisor can shrink to 0 beside a large a.
    if (y == 0)
        return 0;
    return clamp32(x * c / y);
}

int32_t percentOf(int32_t value, int32_t percent)
{
    if (percent == 100)
        return value;
    if (percent == 0)
        return 0;
    if (value <= 1000000)
        return clamp32(static_cast<int64_t>(value) * percent / 100);
    // Dividing first drops the last two digits of the value: 50 percent of 1234567 gives 12345 x
    // 50 = 617250. Up to 1000000 the product comes first and only the final fraction is lost.
    return clamp32(static_cast<int64_t>(value / 100) * percent);
}

int32_t percentage(int32_t part, int32_t whole)
{
    int64_t p = part;
    int64_t w = whole;
    // One reduction is enough here, as p * 100 fits easily in 64 bits. The zero test follows it
    // because a whole below 1024 becomes 0.
    if (p > 1000000 || w > 1000000) {
        p /= 1024;
        w /= 1024;
    }
    if (w == 0)
        return 0;
    return clamp32(p * 100 / w);
}

char *formatNumber(int32_t number, char *buffer, int32_t width)
{
    if (buffer == nullptr)
        return buffer;
    // The text is built directly in the caller's buffer, which must therefore hold
    // kFormatNumberSize bytes whatever the width.
    XString text(buffer, kFormatNumberSize);
    text.setThousands(true);
    text << number;
    if (width > kFormatNumberSize - 2)
        width = kFormatNumberSize - 2;
    const int32_t length = text.length();
    if (width > length) {
        // Right-aligns the number: five characters in width 8 move by 3, terminator included, and
        // blanks fill the gap. A number wider than width is left whole.
        const int32_t shift = width - length;
        std::memmove(buffer + shift, buffer, static_cast<size_t>(length) + 1);
        std::memset(buffer, ' ', static_cast<size_t>(shift));
    }
    return buffer;
}

uint32_t hexToLong(const char *text)
{
    if (text == nullptr)
        return 0;
    uint32_t value = 0;
    for (; *text != '\0'; ++text) {
        const char c = *text;
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<uint32_t>(c - 'A' + 10);
        else
            break;
        // Each digit shifts the earlier ones up by four bits, so "1F" gives 1 and then 31. Beyond
        // eight digits the leading ones fall out, and "0x10" gives 0 because reading stops at the
        // 'x'.
        value = (value << 4) | digit;
    }
    return value;
}

int hexDigitValue(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

char *longToHex(char *buffer, uint32_t value)
{
    if (buffer != nullptr)
        std::snprintf(buffer, kLongToHexSize, "%" PRIX32, value);
    return buffer;
}

// ---------------------------------------------------------- tokens ---

namespace {

constexpr const char *kDefaultSeparators = " \t\n\r\f";

}  // namespace

int32_t nextToken(char *out, int32_t size, const char *text, const char *separators)
{
    if (out != nullptr && size >= 1)
        out[0] = '\0';
    if (text == nullptr)
        return 0;
    if (separators == nullptr)
        separators = kDefaultSeparators;
    size_t i = 0;
    while (text[i] != '\0' && std::strchr(separators, text[i]) != nullptr)
        ++i;
    int32_t written = 0;
    while (text[i] != '\0' && std::strchr(separators, text[i]) == nullptr) {
        // Characters that do not fit are dropped, but the scan goes on to the end of the token, so
        // the next call does not start in its middle.
        if (out != nullptr && written < size - 1)
            out[written++] = text[i];
        ++i;
    }
    if (out != nullptr && size >= 1)
        out[written] = '\0';
    // Returns how far text was consumed, leading separators included, for the caller to add to its
    // pointer: "  ab cd" gives 4, and the remaining " cd" gives 3. An empty out, not a zero
    // result, shows that no token was left.
    return static_cast<int32_t>(i);
}

char *strTokenize(char *text, const char *separators, char **state)
{
    if (state == nullptr)
        return nullptr;
    // A non-null text starts a new scan; null continues from the position saved in state.
    char *p = text != nullptr ? text : *state;
    if (p == nullptr)
        return nullptr;
    if (separators == nullptr)
        separators = "";
    p += std::strspn(p, separators);
    // The saved position stays on the terminator, so further calls with null text keep returning
    // null.
    if (*p == '\0') {
        *state = p;
        return nullptr;
    }
    char *token = p;
    p += std::strcspn(p, separators);
    // Overwrites the separator to end the token inside the caller's text, which must be writable,
    // and steps past it. At the end of the text it stays on the terminator.
    if (*p != '\0')
        *p++ = '\0';
    *state = p;
    return token;
}

void parseRedirection(char *out, int32_t size, int32_t *append, const char *text)
{
    if (append != nullptr)
        *append = 0;
    if (out == nullptr || size < 1)
        return;
    out[0] = '\0';
    // Only the first '>' counts, and everything after it is taken as the target. "list >> out.txt
    // " sets append to 1 and gives "out.txt".
    const char *p = text != nullptr ? std::strchr(text, '>') : nullptr;
    if (p == nullptr)
        return;
    ++p;
    if (*p == '>') {
        if (append != nullptr)
            *append = 1;
        ++p;
    }
    while (isSpace(*p))
        ++p;
    strCopy(out, p, size);
    strTrimRight(out);
}

void expandEnvironmentC(char *out, int32_t size, const char *text)
{
    XString expanded(512);
    expanded = text;
    expanded.expandEnvironment();
    // out is written only here, once expansion in the temporary XString is finished, with size
    // passed along as its limit.
    expanded.copyTo(out, size);
}
