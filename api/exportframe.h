// The common frame of the exported functions, shared by the cdecl exports
// and their stdcall twins: the checks of the caller's pointers, each of
// which reports its own failure (the debug log, and for records and
// callbacks the last-error text, reportFailure) before it answers.
#ifndef API_EXPORTFRAME_H
#define API_EXPORTFRAME_H

#include "trvdll.h"

#include <cstdint>

// The separators that open and close each export's lines in the log.
void logOpening();
void logClosing();
// True (after the log line "Parameter Validation Error: Bad short&
// Reference") when 2 bytes at result cannot be written; nothing may then be
// written to it.
bool checkParamShortRef(int16_t *result);
// False (after "DLL Not Initialized") without a front object; else logs
// the memory state and gives true.
bool checkBefore();
// Logs the memory state.
void checkAfter();
// False after a "Bad Object Pointer" failure named `name` when size bytes
// at record cannot be read (or written, when writable).
bool validateRecord(const void *record, int32_t size, bool writable, const char *name);
// False after a "Bad Callback" failure named `name` for a pointer that is
// neither null nor executable code.
bool validateCode(const void *code, const char *name);
// The init record: writable for the cdecl size with structSize the cdecl
// or the given stdcall size, its callbacks null or code, its private
// folder usable. False after the failure's report (errorCode 2 for an
// unusable private folder).
bool validateInitInfo(trvInitInfo *init, uint32_t stdcallSize);

#endif
