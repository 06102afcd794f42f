// Character services of the engine's single-byte text: the ANSI code page is
// Windows-1252 and the OEM code page is 437, whatever the process locale.
// These stand in for the system's character functions that the case tables,
// the alphabet and case-insensitive comparison are built on.
#ifndef PLATFORM_CODEPAGE_H
#define PLATFORM_CODEPAGE_H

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

// Case-insensitive comparison of two ANSI texts: negative, 0 or positive.
// Both texts are compared through the lower-case map, byte by byte as
// unsigned values; a null text sorts before any other.
int lstrcmpiA(const char *a, const char *b);

#endif
