// Readable dumps of job records for the debug log and the index history.
// Each appends to the caller's string (text beyond its capacity is cut) and
// returns it; blank or absent optional fields leave their lines out. The
// dumps never fail.
#ifndef INDEX_JOBDUMP_H
#define INDEX_JOBDUMP_H

#include "include/trvdll.h"
#include "objects/strings/xstring.h"

// The file selection; its lines are indented by eight blanks. A folder-list
// file that cannot be read adds nothing after its "Directories in " line.
XString &dumpFileSpec(XString &out, const trvFileSpec *spec);
// The index job's actions, folder, name, lists and options.
XString &dumpIndexJob(XString &out, const trvIndexJob *job);

// The search job, numbers in hexadecimal (the string keeps that radix).
// request2 is shown only when 8192 characters from it can be read; a
// results table that fails checkResultsTable shows " but invalid".
XString &dumpSearchJob(XString &out, const trvSearchJob *job);
// A results table a host handed in is usable: both arrays set, a capacity
// of at least 1 and a count within it.
bool checkResultsTable(const trvRetrievedFileTable *table);

#endif
