// The registration of every built-in importer, in the one fixed order that
// decides which importer wins when two claim a document with equal
// confidence: the registry examines the latest registration first. The
// engine's set-up calls it once, before the user's file types are applied.
#ifndef IMPORT_BUILTINVIEWERS_H
#define IMPORT_BUILTINVIEWERS_H

// Registers the built-in importers (the search-report importer through the
// engine services) and logs the time it took. Every call registers them
// again; the registry keeps one of identical registrations.
void registerViewers();

#endif
