// The engine-level switch of the process-wide index library: open or create
// another library file and remember the choice in the option set, so that
// the next start-up loads the same library.
#ifndef API_INDEXLIBRARYSELECTION_H
#define API_INDEXLIBRARYSELECTION_H

// Opens `fileName` as the index library; on success its name becomes the
// option "indexLibrary" and the option set is saved. 0, or -1 when the
// library cannot be opened (the option and the library stay as they were).
int selectIndexLibrary(const char *fileName);

// Creates `fileName` as a new, empty index library (asking before an
// existing one is replaced), then as selectIndexLibrary. 0 or -1.
int createIndexLibrary(const char *fileName);

#endif
