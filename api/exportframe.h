// The common frame of the exported functions, shared by the cdecl exports
// and their stdcall twins: the checks of the caller's pointers, each of
// which reports its own failure (the debug log, and for records and
// callbacks the last-error text, reportFailure) before it answers.
#ifndef API_EXPORTFRAME_H
#define API_EXPORTFRAME_H

#include "api/hostlogtext.h"
#include "trvdll.h"

#include <cstdint>

// The log lines before and after every call: two newlines and 50 '=',
// then 50 '=' and two newlines.
void logOpening();
void logClosing();
// True after the log line "Parameter Validation Error: Bad Object Pointer"
// and the name when text is not a readable text that fits a path field
// (511 characters and its NUL; null included); the last-error text is left
// alone.
bool badText(const char *text, const char *name);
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

// ---- the checks of job records (api/exportchecks.cpp) ----------------------
// Each reports its own failure (reportFailure) and gives false.

// A record that begins with structSize (a job or the init record):
// writable for cdeclSize bytes, structSize cdeclSize or stdcallSize (0:
// none). "Bad Object Pointer" named `name`.
bool validateJobRecord(const void *record, uint32_t cdeclSize, uint32_t stdcallSize, const char *name);
// Null, or a readable text of up to maxLength characters before its NUL.
// "Bad Object Pointer" named `name`.
bool validateText(const char *text, int32_t maxLength, const char *name);
// Null, or strings of up to 512 characters back to back, ended by an empty
// one, all readable. "Bad String Set" named `name`.
bool validateStringSet(const char *set, const char *name);
// The file-spec's lists and file conditions; a failing field is reported
// under its own name first, then under `enclosing` as a "Bad Object
// Pointer" (the text that stays).
bool validateFileSpec(const trvFileSpec &spec, const char *enclosing);
// The job's report callback: logged, null passes, code is called once
// with reportData and a zeroed message record so that a broken one shows
// at once; else "Bad Callback" named "pReportCallBack".
bool validateCallback(trvReportCallBackFn callback, void *reportData);
// An operation that is not built: the last-error text and the log line
// "Not available: " and the name. -1.
int reportNotAvailable(const char *name);

#endif
