// Parameter validation: tests of pointers a host hands to the engine. Each
// returns true when the memory cannot be used so (null included); exported
// functions refuse such arguments with a validation error instead of
// crashing inside the host's process. The memory is never touched.
#ifndef OBJECTS_PARAMCHECK_H
#define OBJECTS_PARAMCHECK_H

#include <cstdint>

// Paths of the engine's records and formats hold at most this many
// characters.
constexpr int32_t kMaxPathLength = 512;

bool isBadReadPtr(const void *pointer, int32_t size);
bool isBadWritePtr(void *pointer, int32_t size);
// A text readable up to its NUL or up to maxLength characters.
bool isBadStringPtr(const char *pointer, int32_t maxLength);
// A text of up to 512 characters.
bool isBadPathPtr(const char *pointer);
// How a caller measures a text it was handed: the number of characters
// before its NUL, reading at most maxLength of them, or -1 for a pointer
// that is not readable so far. A result of maxLength means no NUL came
// within maxLength characters: such a text must not be measured further.
int32_t checkedTextLength(const char *pointer, int32_t maxLength);
// A readable text of fewer than maxLength characters (its NUL within
// maxLength bytes).
bool isGoodText(const char *pointer, int32_t maxLength);
// Code that could be called: the address lies in an executable mapping.
bool isBadCodePtr(const void *pointer);

#endif
