// SearchReportFile: a search report, which is a results file
// (search/searchresultsfile.h) carrying the readable report text behind its
// records, so that one file holds both the retrieved items (the targets of
// the report's links) and the text:
//
//   the results file's data file, byte for byte, except
//     the record file's type name   "SearchReport5"
//     the header's isReport         1
//     the header's reportValue      the offset where the report text begins
//                                   (the data file's length before it)
//   then the report text to the end of the file: bytes with the control
//   codes of the line model (2 around a link's visible text, 3 around
//   hidden text such as the link's target, 10 ending a line, 16 15 17
//   resetting the attributes before a passage).
//
// The first 23 bytes, 0xFF "QMZ-VLRD" NUL "SearchReport5" NUL, tell a report
// from any other file (api/searchreportviewer.h). A report is outside
// input: its offsets are checked against the file like a results file's.
#ifndef API_REPORT_SEARCHREPORTFILE_H
#define API_REPORT_SEARCHREPORTFILE_H

#include "search/searchresultsfile.h"

#include <cstdint>
#include <vector>

class TextLink;

class SearchReportFile : public SearchResultsFile {
public:
    static constexpr const char *kTypeName = "SearchReport5";

    using SearchResultsFile::open;
    // Opens name in the mode. A mode with both write bits (write and
    // create) takes a copy of a results file (or a report) and makes it a
    // report with no text yet: isReport 1, reportValue the data file's
    // length, the type name "SearchReport5" (written at close). Any other
    // mode reads and tests the header. 0, or -1 (closed) when the file
    // cannot be opened or is not of its kind.
    int open(const char *name, int32_t mode) override;
    // The open file (not owned); -1 (left closed) when it is no report.
    int attach(IOFile *file) override;
    // A link to the item at the record offset: the item's document and hit
    // count, the report as its second name, its file resolved against the
    // report's folder, the position flag set. -1 (link cleared) when the
    // offset holds no item.
    int getItemLink(TextLink &link, int32_t offset);
    // True when a report's text lies within the file.
    bool hasReportText();
};

#endif
