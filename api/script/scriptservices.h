// The inspector's listings in the form the script runner's LIST needs, and
// the process-wide store of the environment texts scripts set.
#ifndef API_SCRIPT_SCRIPTSERVICES_H
#define API_SCRIPT_SCRIPTSERVICES_H

#include <cstdint>

class IOFile;

namespace ScriptService {

// What LIST writes of an index.
enum class Listing { kInfo, kFiles, kWords };

// The listing of the index in the folder (search/indexdumper.h) with the
// inspector's option bits (pattern null or a name or word pattern) into
// out. 0, or -1 after message 1 when the index does not open.
int listIndex(Listing kind, const char *indexFolder, uint32_t flags, const char *pattern, IOFile &out);

}  // namespace ScriptService

// The process-wide store (4096 bytes) of the environment texts scripts set
// with SYSTEM SET, built when the library is loaded.
// Keeps a copy of the text; false, nothing kept, when the store is full.
// (The process environment keeps its own copy; the store bounds what
// scripts may set.)
bool keepScriptEnvironmentText(const char *text);
// Builds the store (the library's load does, in its order).
void createScriptEnvironmentStore();
// Empties the store (tests, and the end of the process).
void resetScriptEnvironmentTexts();

#endif
