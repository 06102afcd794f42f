// The registrations of the WordStar importers: "WordStar 5 or later",
// claimed by the 5.x header at the start of a file; "WordStar (older)",
// which has no signature and is chosen only by a file type entry; and
// "WordStar 2000", claimed by its header code. The built-in registration
// calls these functions.
#ifndef IMPORT_WORDSTARVIEWERS_H
#define IMPORT_WORDSTARVIEWERS_H

#include "trvdll.h"

void registerWordStarViewer();
void registerWordStarOldViewer();
void registerWordStar2000Viewer();

// The registry's factory: an ImportWordStar over a new InputFromISource of
// the document, or null for a null source or when memory runs out.
void *makeWordStarImport(trvInputSource *source);
// The same with an ImportWS2000.
void *makeWS2000Import(trvInputSource *source);

#endif
