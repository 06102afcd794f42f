/*
 * Hands out the one shared section from a function-local static.
 */
#include "objects/memory/xcriticalsection.h"

XCriticalSection &globalCriticalSection()
{
    static XCriticalSection section;
    return section;
}
