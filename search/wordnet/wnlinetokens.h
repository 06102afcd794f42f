// wnLineTokens: the tokens of one line of a WordNet data or index file,
// separated by blanks, tabs, CR and LF, read in order. The data and index
// line parsers share it. A missing token reads as empty text or 0; numbers
// are taken from the token's leading digits and held to the 32-bit range,
// so no value from a damaged line can overflow.
#ifndef SEARCH_WNLINETOKENS_H
#define SEARCH_WNLINETOKENS_H

#include <cstdint>

class wnLineTokens {
public:
    // Over [begin, end); the bytes must outlive this.
    wnLineTokens(const char *begin, const char *end) : p_(begin), end_(end) {}

    // The next token into out (cut at size - 1, always terminated); false
    // when none is left (out empty).
    bool next(char *out, int32_t size);
    // The next token as a number; 0 when none is left or it has no digit.
    int32_t nextDecimal();
    int32_t nextHex();
    // Tokens left (counted, not consumed).
    int32_t remaining() const;
    bool atEnd();

private:
    void skipSeparators();

    const char *p_;
    const char *end_;
};

#endif
