// The shared library's own translation unit. Everything else of the engine
// comes from the static engine library, linked in whole; this file holds the
// one object that builds the process-wide state when the library is loaded
// and tears it down when it is unloaded.
#include "api/librarystate.h"

namespace {

const LibraryState libraryState;

}  // namespace
