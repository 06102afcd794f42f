// The parts that a results file's listing and a results table's listing
// share: opening the listing file, the heading, the listed name of a
// document and number formatting. Lines end in a line feed.
#ifndef SEARCH_LISTINGTEXT_H
#define SEARCH_LISTINGTEXT_H

#include <cstdint>
#include <string>

class DateTime;
class File;

namespace listingtext {

// Opens the listing for writing: appended to with kListAppend in flags,
// else replaced. 0, or the result of message 143 (shown) when the file
// cannot be opened.
int openListing(File &file, const char *name, uint32_t flags);
// The four heading lines.
void heading(std::string &out, const char *request, const DateTime &when, int32_t fileCount,
             int32_t hitCount);
// The name as a listing shows it: a container member by its display form.
void listedName(const char *fileName, std::string &out);
// The value formatted by a printf format of one long conversion.
void appendNumber(std::string &out, const char *format, long value);
// Writes out to the file and empties it; false when not all was written.
bool flush(File &file, std::string &out);

}  // namespace listingtext

#endif
