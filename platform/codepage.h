// Character services of the engine's single-byte text: the ANSI code page is
// Windows-1252 and the OEM code page is 437, whatever the process locale.
// These stand in for the system's character functions that the case tables,
// the alphabet and case-insensitive comparison are built on, and the
// conversions of UTF-16 and UTF-8 text (compound-file names, document
// properties, Office text) into the ANSI page.
#ifndef PLATFORM_CODEPAGE_H
#define PLATFORM_CODEPAGE_H

#include <cstddef>
#include <cstdint>

// Maps `length` bytes in place to upper (lower) case; returns `length`.
uint32_t CharUpperBuffA(char *text, uint32_t length);
uint32_t CharLowerBuffA(char *text, uint32_t length);

// Converts `length` bytes from ANSI to OEM (OEM to ANSI); `source` and
// `target` may be the same buffer. Characters the target page lacks become
// their unaccented form, or '?'. Returns true.
bool CharToOemBuffA(const char *source, char *target, uint32_t length);
bool OemToCharBuffA(const char *source, char *target, uint32_t length);

// Classify one ANSI character.
bool IsCharAlphaA(char c);
bool IsCharAlphaNumericA(char c);
bool IsCharUpperA(char c);
bool IsCharLowerA(char c);

// The Windows-1252 byte for a Unicode code point: the character itself when
// the page has it, else its unaccented letter, else '?'. Code points beyond
// the Basic Multilingual Plane and lone surrogates give '?'.
unsigned char unicodeToAnsi(uint32_t codePoint);

// The Unicode code point of a Windows-1252 byte (0xFFFD for the five bytes
// the page leaves unassigned).
uint32_t ansiToUnicode(unsigned char c);
// Whether a byte of a Windows code page can be read as Windows-1252: for
// 1252 itself, 437 (the OEM page) and the other ANSI pages 874, 1250, 1251
// and 1253 to 1258.
bool hasCodePage(int32_t codePage);
// One byte of text in that code page as Windows-1252: its character, else
// the best fit of unicodeToAnsi; a byte the page leaves undefined gives '?'.
// A page without a table gives the byte unchanged.
unsigned char codePageToAnsi(int32_t codePage, unsigned char byte);

// UTF-16 text (little-endian code units, two bytes each) to Windows-1252:
// converts `units` code units from `bytes` into `out` and returns the bytes
// written, at most `capacity` (the rest is dropped). A surrogate pair is
// one character ('?'); a zero unit becomes a zero byte, so callers that
// want the text up to its terminator bound `units` themselves.
size_t utf16ToAnsi(const unsigned char *bytes, size_t units, char *out, size_t capacity);

// UTF-8 text to Windows-1252, as utf16ToAnsi: `length` bytes, one output
// byte per character (never more than `length`); a malformed or
// overlong sequence gives one '?' per byte that cannot start a character.
size_t utf8ToAnsi(const char *text, size_t length, char *out, size_t capacity);

// Case-insensitive comparison of two ANSI texts: negative, 0 or positive.
// Both texts are compared through the lower-case map, byte by byte as
// unsigned values; a null text sorts before any other.
int lstrcmpiA(const char *a, const char *b);

#endif
