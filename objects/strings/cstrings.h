// Free functions on NUL-terminated character arrays and 32-bit integers,
// used throughout the engine: bounded copying, trimming, case-insensitive
// wildcard matching, overflow-safe scaling of counts, number formatting and
// parsing, environment references and token scanning.
//
// White space is the C library's space class; letters and digits are the C
// library's classes for the unsigned character code. Nothing here reports
// an error: bounded operations cut silently and division by zero gives 0.
#ifndef OBJECTS_CSTRINGS_H
#define OBJECTS_CSTRINGS_H

#include <cstdint>

// ---- copying and trimming --------------------------------------------------

// Copies at most size - 1 characters and always terminates. A null source
// gives an empty destination; nothing is written when dest is null or
// size < 1. Returns the source position where copying stopped (a NUL there
// means nothing was cut; null for a null source).
const char *strCopy(char *dest, const char *source, int32_t size);
// A copy from the engine allocator (release with engineFree); null for a
// null text or when no memory is left.
char *strDup(const char *text);
// Appends as much of source as fits in a dest of `size` bytes; always
// terminated at or before size - 1 (nothing when dest is null, size < 1).
void strAppend(char *dest, const char *source, int32_t size);
// When text begins with a double quote: removes a double quote at its end,
// if any, then the leading one (in place).
void stripQuotesC(char *text);
void strTrimRight(char *text);
void strTrimLeft(char *text);                    // the rest moves to the front
void strRemoveChars(char *text, const char *set);
// Copies source into dest (of destSize bytes, always terminated), dropping
// leading white space and turning every run of white space into one blank.
// Overlong input is cut. Nothing when dest is null or destSize < 1.
void strCopyPackSpaces(char *dest, const char *source, int32_t destSize);
// Copies source onto dest position by position, keeping dest's character
// where source has a blank; writes no terminator. REQUIRES: dest holds at
// least strlen(source) bytes.
void strOverlay(char *dest, const char *source);
// strcmp, with a null text sorting before any text; two nulls are equal.
int strCompareNull(const char *a, const char *b);

// ---- matching and searching -------------------------------------------------

// Case-insensitive match of the whole name against a pattern of '?' (any
// one character) and '*' (any run). Exactly one of the two blank: no match.
bool wildcardMatch(const char *name, const char *pattern);
// Orders text against a pattern: 0 as soon as the pattern has '?' or '*' at
// a differing position or both end together; else -1 or 1 by the first
// differing byte (unsigned); -1 when the text ends first and the rest of
// the pattern does not begin with '*'; 1 when the pattern ends first.
int wildcardCompare(const char *text, const char *pattern);
// First case-insensitive occurrence, or null (also for null/empty input).
const char *strFindNoCase(const char *text, const char *sub);
char *strFindNoCase(char *text, const char *sub);
// First occurrence of text's bytes in the first `length` bytes of buffer,
// or null (also for a null or empty text).
const void *memFindText(const void *buffer, int32_t length, const char *text);
// Occurrences of c minus occurrences of the character after it ('(' gives
// the count of open round brackets).
int32_t bracketBalance(const char *text, char c);

// ---- numbers ------------------------------------------------------------------

// v saturated at the 32-bit range.
int32_t clamp32(int64_t v);
// Significant bits of abs(n): 0 for 0, 1 for 1 and -1, 31 for 0x60000000.
int32_t log2(int32_t n);
int32_t safeDiv(int32_t a, int32_t b);           // 0 when b is 0
// a x b / c without intermediate overflow; 0 when c is 0.
int32_t mulDiv(int32_t a, int32_t b, int32_t c);
// a x c / b after dividing a and b by 1024 until both are at most 1000000;
// 0 when b becomes 0.
int32_t scaledMulDiv(int32_t a, int32_t b, int32_t c);
// value for 100, 0 for 0, else value x percent / 100 (value / 100 x percent
// above 1000000).
int32_t percentOf(int32_t value, int32_t percent);
// part x 100 / whole, both divided by 1024 first when either exceeds
// 1000000; 0 when whole is 0.
int32_t percentage(int32_t part, int32_t whole);
// Size of the buffer formatNumber expects.
constexpr int32_t kFormatNumberSize = 20;
// Writes number with thousands grouping into buffer (kFormatNumberSize
// bytes), right-aligned with blanks to width (at most 18); returns buffer.
char *formatNumber(int32_t number, char *buffer, int32_t width);
// Value of the leading hexadecimal digits (either case), 0 for none; more
// than 8 digits keep the low 32 bits.
uint32_t hexToLong(const char *text);
// Size of the buffer longToHex expects.
// The value of a hexadecimal digit of either case; -1 for any other
// character.
int hexDigitValue(int c);

constexpr int32_t kLongToHexSize = 9;
// Writes value as upper-case hex ("%lX" of a 32-bit value) into buffer
// (kLongToHexSize bytes); returns buffer.
char *longToHex(char *buffer, uint32_t value);

// ---- tokens and environment ---------------------------------------------------

// Skips separators (null separators: blank, tab, LF, CR, FF), copies the
// token up to the next separator into out (cut at size - 1, terminated;
// nothing written when out is null or size < 1). Returns the offset in text
// just behind the token (0 for a null text).
int32_t nextToken(char *out, int32_t size, const char *text, const char *separators);
// Re-entrant tokenizer: null text continues from *state. Skips separators,
// terminates the token in place and stores the position behind it in
// *state; null when no token is left.
char *strTokenize(char *text, const char *separators, char **state);
// The text after the first '>' (after ">>" *append is 1, else 0), trimmed
// on both sides, into out (cut at size - 1). An empty out when text has no
// '>'. `append` may be null.
void parseRedirection(char *out, int32_t size, int32_t *append, const char *text);
// text (first cut to 511 characters) with %NAME% references replaced by
// environment values as XString::expandEnvironment does, into out (cut at
// size - 1).
void expandEnvironmentC(char *out, int32_t size, const char *text);

#endif
