// The debug log: the engine's trace, a plain text file (CR LF lines) that
// every subsystem writes one entry per event into. `logEvent` is the only
// sink; `debugLog` joins up to three texts into one entry. The log is off
// until the host asks for it (debugLogOpen) or the environment variable
// DBGTRV exists when the first entry is written. Entries carry "[n] " with
// the writing thread's number once a second thread has written, and the
// time since logging began when asked; "%t" in the file name gives one file
// per thread. Independently of the file, a host log callback receives every
// entry.
//
// The default file is "txengine.log" in TMPDIR (else /tmp). Log files are
// opened without following a symbolic link, created readable by their
// owner only, and not written when they belong to another user or are no
// regular file.
//
// Thread-safe: writing an entry (thread table and clock included) runs under
// globalCriticalSection; the host callback is called before, outside it.
// debugLogOpen and debugLogStop are meant for set-up time.
#ifndef OBJECTS_DEBUGLOG_H
#define OBJECTS_DEBUGLOG_H

#include "objects/strings/dstring.h"

#include <cstdint>

class XString;

// debugLogOpen flags
constexpr int32_t kLogTimePrefix = 1;   // elapsed time before every entry
constexpr int32_t kLogOpenPerEntry = 2; // open, append, close for every entry
constexpr int32_t kLogKeepFile = 4;     // append to an existing file

// Writes one entry.
void logEvent(const char *text);
// The texts joined (null ones skipped) as one entry.
void debugLog(const char *first, const char *second = nullptr, const char *third = nullptr);
// "label" followed by "value (hex)": "count = 255 (ff)".
void debugLogValue(const char *label, int32_t value);

// Starts logging into `name` (deleted first unless kLogKeepFile) with its
// header as the first entry. A null or blank name switches logging off.
// -1 (nothing changed) for a name longer than 255 characters; else 0.
int debugLogOpen(const char *name, int32_t flags);
void debugLogStop();
bool debugLogIsOn();
// Whether an entry reaches anyone: the log is on or a host callback is
// installed (work done only for the log can be left out otherwise).
bool debugLogIsHeard();
// debugLogIsHeard once the environment's switch has been looked at, as an
// entry looks at it: for a caller that leaves out an entry nobody would
// hear, so that the log holds what it held with the entry made.
bool debugLogWouldBeHeard();
// The current log file name.
const char *debugLogFileName();

// Installs the host's log callback, called with `data`, 0 and each entry;
// null removes it.
void setLogCallback(void (*callback)(void *data, int32_t kind, const char *text), void *data);
// The callback installed and its data (null when none).
void getLogCallback(void (*&callback)(void *data, int32_t kind, const char *text), void *&data);

// Appends the log header (build, start time, system information).
void debugLogHeader(XString &out);

// Shows `text` on the error channel, then logs it after a header.
void reportError(const char *text);

// Nothing when `condition` holds. Else logs (header, then the text) and asks
// the host "ERROR -- ASSERTION FAILED in <file> line <line>: "<expression>".
// Terminate?"; only a host's yes ends the process.
void debugAssert(int condition, const char *file, int32_t line, const char *expression);

// The file layer lists folders for the log; until it installs its
// functions the listings are empty.
struct DebugLogFolderHooks {
    // Appends one line per file of `directory`: with `withAccess` false
    // "     name (20 wide) date size(10) (ro)(hid)(sys)", else "name ...
    // read access|denied write access|denied".
    void (*listFiles)(XString &out, const char *directory, bool withAccess) = nullptr;
    // The engine's home and work folders, for null arguments below.
    const char *(*homeDirectory)() = nullptr;
    const char *(*workDirectory)() = nullptr;
};
void installDebugLogFolderHooks(const DebugLogFolderHooks &hooks);

// One entry listing every file of `directory`.
void debugLogDirectoryListing(const char *directory);
// Logs both folders with the access of each of their files (null: the
// engine's own folders).
void debugLogDirectories(const char *home, const char *work);
void debugLogDirectoryAccess(const char *label, const char *directory);

// A text collected in memory that reaches the log as one entry, after a log
// header.
class DebugLog {
public:
    DebugLog();
    ~DebugLog(); // flushes
    DebugLog(const DebugLog &) = delete;
    DebugLog &operator=(const DebugLog &) = delete;

    // A newline, the text, a newline.
    void writeLine(const char *text);
    // Logs what was collected, once.
    void flush();

private:
    DString text_;
    bool flushed_ = false;
};

#endif
