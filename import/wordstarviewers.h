// The registrations of the WordStar importers: "WordStar 5 or later",
// claimed by the 5.x header at the start of a file, and "WordStar (older)",
// which has no signature and is chosen only by a file type entry. The
// built-in registration calls these functions.
#ifndef IMPORT_WORDSTARVIEWERS_H
#define IMPORT_WORDSTARVIEWERS_H

#include "trvdll.h"

void registerWordStarViewer();
void registerWordStarOldViewer();

// The registry's factory: an ImportWordStar over a new InputFromISource of
// the document, or null for a null source or when memory runs out.
void *makeWordStarImport(trvInputSource *source);

#endif
