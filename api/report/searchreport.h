// Search reports: the entry points the script runner's REPORT and TEST
// REPORT commands (and any other caller) use. A report is made from an open
// results file and written as a new file (api/report/searchreportfile.h);
// verifyReport checks what a report says about one document.
#ifndef API_REPORT_SEARCHREPORT_H
#define API_REPORT_SEARCHREPORT_H

#include "api/report/searchreportmaker.h"

#include <cstdint>

class BitVector;
class SearchResultsFile;
class XString;

// Makes the report at reportPath (replaced when it exists) from the open
// results file: a copy of it retyped as a report, with the report text of
// the selected items behind it: every item when selection is null or has
// no bit set, else item i (0 the first record) when bit i is set. context
// is the number of words around each hit, or of paragraphs with
// ReportFlag::kParagraphs; flags are ReportFlag bits (the script runner
// passes 0).
//
// 0, or -1: message 143 ("Unable to write file") when the report cannot be
// written, also when reportPath names the results file itself (through
// whatever name; nothing is copied then); "SRF:MR -- Unable to create
// search report" when the copy cannot be opened as a report; -1 when the
// user halted the report at its question (the text so far stays). A
// document that cannot be opened is noted in the report and the run goes
// on; no exception leaves it.
int makeSearchReport(SearchResultsFile &results, const char *reportPath, int32_t context, const BitVector *selection,
                     uint32_t flags);

// Checks the report at reportPath for the document and the text. A
// document name (compared ignoring case, as the whole name or as whole
// trailing components of the document's path, so "a.txt" is not
// "data.txt") or a text beginning with '~' must not be found together; a
// text beginning with '*' must stand on a line of a hit; the text is
// compared right-trimmed and case-sensitively.
//
// 0 when the report says what is asked; else -1 with the reason in error:
// "Unable to open file " + path, "File " + path + " is not a Search Report",
// "Item should not be retrieved: " + name, "Text not found in report for "
// + name + ": " + the text in double quotes, "Document not retrieved: " +
// name.
int verifyReport(const char *reportPath, const char *documentName, const char *text, XString &error);

#endif
