/*
 * Scans the text from position_ and hands out pointers into the string's own buffer, writing a NUL
 * where each token ends. The count runs the same scan over the whole text, so it cuts all tokens
 * at once. This works because an existing NUL is treated as a separator, and a later scan finds
 * the same tokens.
 */
#include "objects/strings/tokenstring.h"

#include <cstring>

TokenString::TokenString(int32_t capacity, const char *separators, char quote)
    : XString(capacity), tokenCount_(-1), position_(0), quote_(quote),
      separators_(separators != nullptr ? separators : "")
{
}

TokenString::TokenString(const char *text, const char *separators, char quote)
    : XString(text), tokenCount_(-1), position_(0), quote_(quote),
      separators_(separators != nullptr ? separators : "")
{
}

TokenString &TokenString::operator=(const char *text)
{
    XString::operator=(text);
    tokenCount_ = -1;
    position_ = 0;
    return *this;
}

// A NUL inside the text is where an earlier scan cut a token: it separates
// as the character it replaced did, so counting and reading agree.
bool TokenString::isSeparator(char c) const
{
    return c == '\0' || std::strchr(separators_, c) != nullptr;
}

char *TokenString::next()
{
    const int32_t n = length();
    char *text = ptrAt(0);
    while (position_ < n && isSeparator(text[position_]))
        ++position_;
    if (position_ >= n) {
        position_ = n;
        return nullptr;
    }
    int32_t start = position_;
    int32_t end = start;
    if (quote_ != '\0' && text[start] == quote_) {
        start = ++end;
        // The NUL stands where an earlier scan overwrote the closing quote, so the token ends at
        // the same place again.
        while (end < n && text[end] != quote_ && text[end] != '\0')
            ++end;
    } else {
        while (end < n && !isSeparator(text[end]))
            ++end;
    }
    if (end < n) {
        text[end] = '\0';
        position_ = end + 1;
    } else {
        // The last token needs no NUL written, as the string's own terminator ends it.
        position_ = n;
    }
    return text + start;
}

int32_t TokenString::count()
{
    if (tokenCount_ == -1) {
        // Restoring the position lets a caller count in the middle of reading.
        const int32_t saved = position_;
        position_ = 0;
        int32_t tokens = 0;
        while (next() != nullptr)
            ++tokens;
        tokenCount_ = tokens;
        position_ = saved;
    }
    return tokenCount_;
}
