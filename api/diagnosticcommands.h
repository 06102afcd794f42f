// The engine's named diagnostic commands: a text whose name part (what
// follows its last folder separator) is "!" and a command name, compared
// ignoring case. Where a host hands the engine a file name, such a text
// asks for a diagnostic instead:
//   "mem"      the memory summary        into "MEMDUMP.TMP"
//   "heap"     the heap report           into "HEAPDUMP.TMP"
//   "viewers"  the registered viewers    into "VIEWERS.TMP"
//   "alpha"    the process-wide alphabet into "ALPHA.TMP"
//   "dirs"     shows "$I Home: <home>\nWork: <work>"
//   "meminfo"  shows the system's memory report
//   "list", "help", "debug"  show the list of command names
// The files go to the work folder and are written anew each time.
#ifndef API_DIAGNOSTICCOMMANDS_H
#define API_DIAGNOSTICCOMMANDS_H

#include <cstdint>

class XString;

enum class DiagnosticResult : int32_t {
    kNone = 0,      // the text names no command (nothing done)
    kFile = 1,      // a file was written; its path is in the output
    kShown = 2,     // a text was shown on the user message channel
    kFailed = -1,   // a command whose file could not be written
};

// Whether the name part of the text is "!" and a known command.
bool isDiagnosticCommand(const char *text);

// Runs the command the text names; `path` receives the file written (kFile)
// and is emptied otherwise.
DiagnosticResult runDiagnosticCommand(const char *text, XString &path);

#endif
