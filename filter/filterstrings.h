// The library's string table.
#ifndef FILTER_FILTERSTRINGS_H
#define FILTER_FILTERSTRINGS_H

#include <cstdint>

// Copies string `id` into `buffer` (at most `size` - 1 characters and a
// NUL); returns the characters copied, 0 for an unknown id or a zero size.
uint32_t LoadFilterString(uint32_t id, char *buffer, uint32_t size);

#endif
