/*
 * Takes zero-filled blocks from the C heap; size 0 becomes 1, since calloc may answer 0 with null.
 */
#include "objects/enginealloc.h"

#include <cstdlib>

void *engineAlloc(std::size_t size, const char *, int) noexcept
{
    return std::calloc(1, size == 0 ? 1 : size);
}

void engineFree(void *block) noexcept
{
    std::free(block);
}
