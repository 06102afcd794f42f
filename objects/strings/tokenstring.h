// TokenString: splits a text into tokens at any of a set of separator
// characters, with a quote character that keeps separators inside a token
// (command lines, settings values, search requests, string-set splitting).
// The text is cut in place while it is read: each token is NUL-terminated
// inside the string's own buffer, and the string keeps its length.
#ifndef OBJECTS_TOKENSTRING_H
#define OBJECTS_TOKENSTRING_H

#include <cstdint>

#include "objects/strings/xstring.h"

class TokenString : public XString {
public:
    // `separators` is the caller's NUL-terminated set; it is not copied and
    // must stay valid while the TokenString is used. A quote of NUL means
    // no quoting.
    TokenString(int32_t capacity, const char *separators, char quote);
    // A copy of text (capacity 512, or its length + 1 when longer).
    TokenString(const char *text, const char *separators, char quote);

    // A new text to split; the token scan starts over.
    TokenString &operator=(const char *text);
    using XString::operator<<;

    // The next token, NUL-terminated in place, or null when none is left.
    // A token that begins with the quote character runs to the next quote
    // (or the end); a quote inside a token is an ordinary character. The
    // pointer stays valid while the string lives and is not changed.
    char *next();
    // Number of tokens from the start of the text (counted once; the
    // position of next() is kept).
    int32_t count();

private:
    bool isSeparator(char c) const;

    int32_t tokenCount_;       // -1 while not yet counted
    int32_t position_;         // where the next token search starts
    char quote_;               // quote character
    const char *separators_;   // the caller's set of separators
};

#endif
