// The bits of a search job's listing flags (output.listingFlags): what a
// search listing shows and where the results go. The results file's listing
// and the results table's listing read the same bits; the table's listing
// knows only kListTableHits for both the count and the positions.
#ifndef SEARCH_LISTINGFLAGS_H
#define SEARCH_LISTINGFLAGS_H

#include <cstdint>

constexpr uint32_t kListHitCount = 0x1;            // "%5ld " hit count before each name
constexpr uint32_t kListHitPositions = 0x2;        // a "     {...}" line under each name
constexpr uint32_t kListTableHits = kListHitPositions;   // table listing: count and positions
constexpr uint32_t kListCountAndPositions = 0x20;  // both of the above
constexpr uint32_t kListHeading = 0x400;           // the "* ..." heading lines
constexpr uint32_t kListAppend = 0x800;            // append to the listing file
constexpr uint32_t kListToResultsTable = 0x1000;   // results go to the caller's table

#endif
