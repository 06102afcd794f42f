// The debug log's folder listings, built from FileFinder. The debug log asks
// for them through its folder hooks (objects/debuglog.h); the library's
// load-time set-up installs them with installFolderListingHooks().
#ifndef IO_FOLDERLISTING_H
#define IO_FOLDERLISTING_H

#include "objects/strings/xstring.h"

// One line per file of the directory (files only, hidden ones included):
// without access "     name" padded to 20 characters, the modification
// date and time, the size grouped in 10 characters, "(ro)", "(hid)",
// "(sys)"; with access the name padded to 20 without the leading blanks, the
// same fields, then " read access" or " read denied" and " write access" or
// " write denied" (each file opened with mode 1, then 3, and closed again).
void appendFolderListing(XString &out, const char *directory, bool withAccess);

// Installs appendFolderListing as the debug log's listing hook, with the
// functions that give the engine's home and work folders (either may be
// null). Called once by the library's load-time set-up.
void installFolderListingHooks(const char *(*homeDirectory)(), const char *(*workDirectory)());

#endif
