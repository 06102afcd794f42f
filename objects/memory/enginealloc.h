// The one door through which engine code obtains memory that it owns:
// buffers of strings, pools and containers. The debugging allocator stands
// behind it, so every owned block is counted and checked in one place.
#ifndef OBJECTS_ENGINEALLOC_H
#define OBJECTS_ENGINEALLOC_H

#include <cstddef>

// Returns a zero-filled block of at least `size` bytes (the allocation
// operators' size rule of SafeNew applies), or null when no memory is left.
// `module` and `line` name the allocation site for reports; `module` must be
// a string literal (it is kept, not copied).
void *engineAlloc(std::size_t size, const char *module, int line) noexcept;

// Releases a block from engineAlloc; null is ignored. A block that is not
// sound (released twice, overrun, not from engineAlloc) is reported by
// SafeNew and not given back.
void engineFree(void *block) noexcept;

#endif
