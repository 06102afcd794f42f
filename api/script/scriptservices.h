// The operations of other parts of the engine that script commands run,
// each behind one function in the form the runner needs (verification, the
// inspector's listings, the search report and its check), and the
// process-wide store of the environment texts scripts set.
#ifndef API_SCRIPT_SCRIPTSERVICES_H
#define API_SCRIPT_SCRIPTSERVICES_H

#include <cstdint>

class IOFile;
class SearchResultsFile;
class XString;

namespace ScriptService {

// What LIST writes of an index.
enum class Listing { kInfo, kFiles, kWords };

// Verification of the index in the folder: 0 sound, -1 damaged or not
// readable.
int verifyIndex(const char *indexFolder);
// The listing of the index in the folder (search/indexdumper.h) with the
// inspector's option bits (pattern null or a name or word pattern) into
// out. 0, or -1 after message 1 when the index does not open.
int listIndex(Listing kind, const char *indexFolder, uint32_t flags, const char *pattern, IOFile &out);
// The search report of every item of the open results file, with
// `context` words around each hit (api/report/searchreport.h). 0 or -1
// (the report's own message shown).
int makeReport(SearchResultsFile &results, const char *reportName, int32_t context);
// The check of a search report: 0 when the text stands under the heading
// of the document (a leading '~': does not), else -1 with the reason in
// error.
int verifyReport(const char *reportName, const char *document, const char *text, XString &error);

}  // namespace ScriptService

// The process-wide store (4096 bytes) of the environment texts scripts set
// ("LOG=...", the texts of SYSTEM SET), built when the library is loaded.
// Keeps a copy of the text; false, nothing kept, when the store is full.
// (The process environment keeps its own copy; the store bounds what
// scripts may set.)
bool keepScriptEnvironmentText(const char *text);
// Builds the store (the library's load does, in its order).
void createScriptEnvironmentStore();
// Empties the store (tests, and the end of the process).
void resetScriptEnvironmentTexts();

#endif
