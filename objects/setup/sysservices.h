// System services the engine's other parts call through plain functions:
// text-file comparison, the system information and version texts, sleeping,
// the debugger channel, volume facts, the built-in command set of the
// script runner's system command, and the host-window commands. File
// copying, moving, deletion, folder tests and free disk space are the file
// layer's (io/fileops.h); pointer tests are in objects/paramcheck.h.
#ifndef OBJECTS_SYSSERVICES_H
#define OBJECTS_SYSSERVICES_H

#include <cstddef>
#include <cstdint>

class XString;

// Compares two text files line by line (trailing white space ignored) and
// writes the result to the report file, appended or created anew:
// "Files are identical\n", or "Files differ\n" followed, for each file, by
// its name, '#', the number of the first differing line (from 1), ": " and
// that line. A file that ends while the other goes on differs at the line
// after its end (shown empty). "Unable to open <name>\n" when a file cannot
// be read. 0, or -1 (nothing written) when the report cannot be opened.
int compareFiles(const char *file1, const char *file2, const char *report, bool append);

// Appends the system's name and version: "<system> version <major>.<minor>
// (Build <n>)", then " [<kernel version text>]" when there is one.
void windowsVersionText(XString &out);
// Appends "Win32 Memory Information" and its seven lines of memory figures
// (values with thousands grouping), separated by newlines, none at the end.
void memoryInfoText(XString &out);
// Appends the version text, a line feed, the memory information and a line
// feed.
void systemInfoText(XString &out);
// The same into a character buffer (cut at size - 1, always terminated), in
// the form the allocator's reporting hook takes.
void systemInfoTextInto(char *out, std::size_t size);
// Puts systemInfoTextInto in the allocator's reporting hooks, keeping the
// other hooks as they are. Called once at set-up; again is harmless.
void installSystemInfoHook();

void sleepMs(int32_t milliseconds);
// The texts and a carriage return to the system debugger, when one listens.
void debugOutput(const char *text, const char *more = nullptr);

// There are no drive letters on this machine: always false.
bool driveExists(char letter);
// Volume labels are not kept by this machine's file systems: empties out.
void getVolumeLabel(XString &out, const char *path);
// An identity of the file system that holds the path; 0 when unavailable.
uint32_t getVolumeSerial(const char *path);

// Runs one command of the built-in set, chosen by the start of the (trimmed)
// text compared without regard to case, in this order:
//   touch <file>                  modification time to now
//   del <file>                    delete (always reported as success)
//   copy <source> <target>        copy
//   echo <text> [>|>> <file>]     the text after "echo " (cut at '>') and a
//                                 line feed to the file
//   comp <file1> <file2> [>|>> <file>]   comparison report to the file
//                                 (always reported as success)
//   set <name>=<value>            the word after "set", upper-cased, into
//                                 the process environment (an empty value
//                                 removes the variable)
//   exitwindows                   recorded only: nobody is logged off
// None of them starts a program. Null on success, else an error text:
// "Unknown command", "Unable to write file", "Unable to access file",
// "Invalid argument". Texts are static.
const char *executeCommand(const char *command);
// Runs the command as executeCommand does, with the same results. No shell
// and no program is started, so nothing in the text can make it do more
// than the built-in command it names.
const char *runCommand(const char *command);

// The host's main window (platform/hostwindow.h): maximised, minimised,
// shown normally, hidden. Nothing without a window; nothing in the engine
// sets one.
void maximizeHostWindow();
void minimizeHostWindow();
void showHostWindow();
void hideHostWindow();

#endif
