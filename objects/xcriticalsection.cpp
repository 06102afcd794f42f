/*
 * Hands every caller the same lock, built on first use.
 */
#include "objects/xcriticalsection.h"

XCriticalSection &globalCriticalSection()
{
    static XCriticalSection section;
    return section;
}
