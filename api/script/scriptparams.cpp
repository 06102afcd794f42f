/*
 * Sets up the three string sets with one size and folds the listing switches, nonzero meaning on,
 * into flag bits.
 */
#include "api/script/scriptparams.h"

#include "search/listingflags.h"

ScriptParams::ScriptParams() : docPaths(kSetSize), includeFilters(kSetSize), excludeFilters(kSetSize) {}

uint32_t ScriptParams::listFlags() const
{
    uint32_t flags = 0;
    if (header != 0)
        flags |= kListHeading;
    if (append != 0)
        flags |= kListAppend;
    if (detail != 0)
        flags |= kListCountAndPositions;
    return flags;
}
