// How the automation exports read the texts and numbers of a client's
// record: list texts, hit texts and the search limit.
#ifndef API_AUTOMATION_VBRECORDS_H
#define API_AUTOMATION_VBRECORDS_H

#include "objects/containers/stringset.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The longest text of a record the engine reads where the C record gives
// the text no field of its own.
constexpr int32_t kVbLongTextBound = 8192;

// A record's text read up to its NUL or `bound` characters, whichever
// comes first; null gives an empty text. The text must have been probed so
// far.
std::string boundedText(const char *text, int32_t bound);

// A list text: entries separated by blanks, an entry that holds blanks in
// double quotes; null gives null (no list). At most kVbLongTextBound
// characters are read.
std::unique_ptr<StringSet> parseListText(const char *text);

// The numbers of a hits text, separated by any of " []()," and ";", each
// read as a decimal 32-bit number (a piece that is no number gives 0, one
// beyond the range its nearest bound). Null or empty gives none.
std::vector<int32_t> parseHitsText(const char *text);

// The search limit of a record's MaxFilesToRetrieve: above 8192 gives
// 8192, otherwise its low 16 bits; 0 stays 0 (no limit), any other value
// below 2 gives 2.
int32_t searchLimit(int32_t requested);
// The capacity of the results table a search with these listing flags
// gets for the limit: 0 (no table) without trvListingToResultsBuffer,
// else the limit, 256 for no limit.
int32_t resultsTableCapacity(int32_t limit, uint32_t listingFlags);

#endif
