/*
 * Moves one pointer forward over the line: next() copies a token out, and the number readers pass
 * theirs through a small buffer to toNumber(). remaining() counts with a pointer of its own, so it
 * can be asked before deciding how to read on.
 */
#include "search/wordnet/wnlinetokens.h"

namespace {

bool isSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

int32_t digitValue(char c, int32_t base)
{
    int32_t v = -1;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    return v < base ? v : -1;
}

// Stops at the first character that is no digit in the base: "12x" gives 12, "-5" gives 0.
int32_t toNumber(const char *text, int32_t base)
{
    int64_t value = 0;
    for (const char *p = text; *p != '\0'; ++p) {
        const int32_t d = digitValue(*p, base);
        if (d < 0)
            break;
        value = value * base + d;
        // Checked after each digit, so value never grows far enough to overflow 64 bits.
        if (value > INT32_MAX)
            return INT32_MAX;
    }
    return static_cast<int32_t>(value);
}

}  // namespace

void wnLineTokens::skipSeparators()
{
    while (p_ < end_ && isSeparator(*p_))
        ++p_;
}

bool wnLineTokens::atEnd()
{
    skipSeparators();
    return p_ >= end_;
}

bool wnLineTokens::next(char *out, int32_t size)
{
    int32_t n = 0;
    skipSeparators();
    const bool found = p_ < end_;
    while (p_ < end_ && !isSeparator(*p_)) {
        // A token too long for out is still consumed to its end; otherwise its tail would be read
        // as the next token.
        if (n < size - 1)
            out[n++] = *p_;
        ++p_;
    }
    if (size > 0)
        out[n] = '\0';
    return found;
}

int32_t wnLineTokens::nextDecimal()
{
    char token[16];
    return next(token, sizeof token) ? toNumber(token, 10) : 0;
}

int32_t wnLineTokens::nextHex()
{
    char token[16];
    return next(token, sizeof token) ? toNumber(token, 16) : 0;
}

int32_t wnLineTokens::remaining() const
{
    int32_t count = 0;
    const char *p = p_;
    while (p < end_) {
        while (p < end_ && isSeparator(*p))
            ++p;
        if (p >= end_)
            break;
        ++count;
        while (p < end_ && !isSeparator(*p))
            ++p;
    }
    return count;
}
