// RegularExpression: a small regular-expression language for markers in
// text lines (the field table's markers). A pattern compiles into a program
// of at most 128 bytes, counting one byte an element and seventeen a class
// (however they are stored); match() finds the leftmost match in a line.
//
// The language: literal characters; "." any character but a line feed;
// "[...]" and "[^...]" classes with ranges ("a-z", either order) and a
// leading "-" as a member; "^" first in the pattern anchors at the start of
// the text; "$" last in the pattern matches at a line feed or the end of the
// text; "*", "+" and "?" after an element repeat it (greedily, with
// backtracking). Elsewhere "^" and "$" are literal characters. Escapes after
// a backslash (letters in either case): \b 8, \e 27, \f 12, \n 10, \r 13,
// \s blank, \t 9, \x and up to three hex digits, \^ and a letter (its
// control code), \ and one to three octal digits, \ and any other character
// for that character; a final backslash is a backslash. The pattern ends at
// its NUL or its first line feed. Bytes of 0x80 and above are ordinary
// characters, in classes too.
//
// A pattern that does not compile never matches (status() tells why). The
// object is immutable after construction; several threads may match with it.
#ifndef OBJECTS_REGULAREXPRESSION_H
#define OBJECTS_REGULAREXPRESSION_H

#include <cstdint>

class RegularExpression {
public:
    static constexpr int32_t kProgramSize = 128;

    // status() values
    static constexpr int32_t kCompiled = 0;
    static constexpr int32_t kEmptyPattern = 1;   // empty, or starts with LF, '*', '+', '?'
    static constexpr int32_t kNoProgram = 2;      // no memory for the program
    static constexpr int32_t kBadPattern = 3;     // too long, or a misplaced repetition

    // Compiles the pattern (null is an empty pattern).
    explicit RegularExpression(const char *pattern);
    RegularExpression(const RegularExpression &other);
    RegularExpression &operator=(const RegularExpression &) = delete;
    ~RegularExpression();

    int32_t status() const { return status_; }

    // Offset from the start of `text` of the leftmost match that begins at
    // or after `start`, with its length in `length`; -1 and length 0 when
    // there is none, the text is null, the start lies outside the text or
    // the pattern did not compile. A match may be empty (length 0), and may
    // begin at the text's end.
    int32_t match(const char *text, int32_t &length, int32_t start = 0) const;

private:
    int32_t matchHere(const char *text, int32_t textLength, int32_t pc, int32_t pos) const;
    bool matchOne(int32_t pc, unsigned char c) const;
    int32_t elementSize(int32_t pc) const;

    uint8_t *program_;   // the compiled elements, or null
    int32_t status_;
};

// Compiles `pattern` and runs one match from `start`; see match().
int32_t regexFind(const char *text, const char *pattern, int32_t &length, int32_t start = 0);
// The address of the first match in text, or null (no match, a pattern
// that does not compile, a null argument). Shaped like strstr so that the
// field table can hold it as a marker search.
const char *regexSearch(const char *text, const char *pattern);

#endif
