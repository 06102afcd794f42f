// The registrations of the plain-text importers: "Ascii" (DOS text) and
// "Ansi" (ANSI text), chosen by an explicit type; "Ansi" once more with the
// pattern "*" at confidence 10, the last resort for any document no other
// viewer claims; and the two binary viewers, which claim files whose first
// bytes look binary according to the binaryFiles option: "Binary
// (skipped)" (read as ANSI text, not word-indexed) and "Binary (Filtered)"
// (read through the binary filter). The built-in registration calls the
// five functions.
#ifndef IMPORT_PLAINTEXTVIEWERS_H
#define IMPORT_PLAINTEXTVIEWERS_H

#include "trvdll.h"

#include <cstdint>

void registerAsciiViewer();
void registerAnsiViewer();
void registerAnsiFallbackViewer();
void registerBinarySkippedViewer();
void registerBinaryFilteredViewer();

// The registry's factories: an importer over a new InputFromISource of the
// document, or null when memory runs out.
void *makeAsciiImport(trvInputSource *source);
void *makeAnsiImport(trvInputSource *source);
void *makeBinarySkippedImport(trvInputSource *source);
void *makeFilteredImport(trvInputSource *source);

// 30 when the binaryFiles option is 3 and the first bytes look binary,
// else 0.
int32_t recognizeBinarySkipped(trvInputSource *source);
// 30 when the first bytes look binary and either the source asks for
// filtering (trvSourceFilterBinary) or the binaryFiles option is 1, else 0.
int32_t recognizeBinaryFiltered(trvInputSource *source);
// The first min(size, 1024) bytes hold a NUL, or more than n / 32 control
// characters other than white space (1..8, 14..31); for text that begins
// with a UTF-16 byte-order mark the same is asked of its 16-bit units.
bool isBinarySample(const trvInputSource &source);

#endif
