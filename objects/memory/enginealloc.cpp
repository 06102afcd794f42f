#include "objects/memory/enginealloc.h"

#include "objects/memory/safenew.h"

// Buffers follow the allocation operators' size rule, so that a small
// overrun lands inside the block, but come back as null instead of throwing.
void *engineAlloc(std::size_t size, const char *module, int line) noexcept
{
    SafeNew::setCaller(module, line);
    return SafeNew::allocObject(size, std::nothrow);
}

void engineFree(void *block) noexcept
{
    SafeNew::release(block);
}
