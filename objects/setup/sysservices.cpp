/*
 * Offers small system services to the engine: a text file comparison, system information texts, a
 * set of built-in commands and requests to the host window. Commands enter through executeCommand,
 * which trims the line, finds the command, splits off redirection and arguments, and passes them
 * to the helper concerned. It returns nullptr for success or a constant message that the caller
 * must not free. The comparison and the echo command write through openReport, so both treat
 * appending and missing paths alike. The system information can also be hooked into SafeNew's
 * reports.
 */
#include "objects/setup/sysservices.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <thread>

#include "io/fileops.h"
#include "io/iofile.h"
#include "io/openmode.h"
#include "objects/strings/cstrings.h"
#include "objects/messages/debuglog.h"
#include "objects/memory/safenewhooks.h"
#include "objects/strings/xstring.h"
#include "platform/debuggerchannel.h"
#include "platform/hostwindow.h"
#include "platform/sessionexit.h"
#include "platform/sysinfo.h"

namespace {

constexpr int32_t kLineCapacity = 32768;   // longest line compared whole
constexpr int32_t kCommandSize = 5120;
constexpr int32_t kArgumentSize = 512;

constexpr const char *kUnknownCommand = "Unknown command";
constexpr const char *kUnableToWrite = "Unable to write file";
constexpr const char *kUnableToAccess = "Unable to access file";
constexpr const char *kInvalidArgument = "Invalid argument";

// Appends a 64-bit count with the engine's thousands separator.
void appendGrouped(XString &out, uint64_t value) {
    char digits[32];
    int32_t n = 0;
    // Digits are gathered lowest first and written out in reverse. The loop body runs once even
    // for 0, which gives "0"; the largest 64-bit value needs 20 digits, well within the array.
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    const char separator = XString::thousandsSeparator();
    for (int32_t i = n - 1; i >= 0; --i) {
        out << digits[i];
        // i is the number of digits still to come, so 1234567 gets a separator after the 1 (i = 6)
        // and after the 4 (i = 3), and none at the end.
        if (i > 0 && i % 3 == 0) out << separator;
    }
}

// Opens the report: at its end when appending, else emptied.
int openReport(IOFile &report, const char *path, bool append) {
    if (path == nullptr || *path == '\0') return -1;
    if (report.open(path, append ? kModeCreateShared : kModeCreateTruncate) != 0) return -1;
    // The appending mode does not empty the file, so the position is moved behind the existing
    // text before anything is written.
    if (append) report.seek(report.getLength());
    return 0;
}

void reportLine(IOFile &report, const char *name, int32_t number, const XString &line) {
    // Gives lines such as "a.txt#3: text".
    XString head;
    head << name << '#' << number << ": ";
    report.writeString(head.c_str());
    report.writeString(line.c_str());
    report.writeString("\n");
}

}  // namespace

// ---- comparing text files ------------------------------------------------------

int compareFiles(const char *file1, const char *file2, const char *report, bool append) {
    // The result tells whether the report was written, not whether the files match: differing
    // files, or inputs that cannot be opened, still give 0 and are described in the report.
    IOFile out;
    if (openReport(out, report, append) != 0) return -1;
    IOFile a, b;
    const char *names[2] = {file1 != nullptr ? file1 : "", file2 != nullptr ? file2 : ""};
    IOFile *files[2] = {&a, &b};
    bool opened = true;
    // Both files are tried even when the first fails, so the report names each one that cannot be
    // opened.
    for (int i = 0; i < 2; ++i) {
        if (files[i]->open(names[i], kModeReadShared) != 0) {
            out.writeString("Unable to open ");
            out.writeString(names[i]);
            out.writeString("\n");
            opened = false;
        }
    }
    if (opened) {
        XString first(kLineCapacity), second(kLineCapacity);
        for (int32_t number = 1;; ++number) {
            const int32_t gotFirst = a.readLine(first);
            const int32_t gotSecond = b.readLine(second);
            // Both files ending at the same step, with no difference met before, is the only way
            // to "identical".
            if (gotFirst < 0 && gotSecond < 0) {
                out.writeString("Files are identical\n");
                break;
            }
            // The ended file's line is emptied so that the report shows no text for it.
            if (gotFirst < 0) first.clear();
            if (gotSecond < 0) second.clear();
            // The end tests are needed beside the comparison: if one file has an extra empty line
            // at its end, both buffers are empty and would compare equal. With two lines against
            // three, the difference is reported at #3.
            if (gotFirst < 0 || gotSecond < 0 || first.compare(second) != 0) {
                out.writeString("Files differ\n");
                reportLine(out, names[0], number, first);
                reportLine(out, names[1], number, second);
                break;
            }
        }
    }
    if (a.file() != nullptr) a.close();
    if (b.file() != nullptr) b.close();
    return out.close() == 0 ? 0 : -1;
}

// ---- system information -----------------------------------------------------------

void windowsVersionText(XString &out) {
    OsVersion version;
    if (readOsVersion(version) != 0) {
        out << "Unknown system";
        return;
    }
    // Only the low 16 bits of the build number are shown: 70000 would appear as 4464.
    out << version.platform << " version " << version.major << "." << version.minor << " (Build "
        << static_cast<int32_t>(version.build & 0xFFFF) << ")";
    if (!isBlank(version.extra)) out << " [" << version.extra << "]";
}

void memoryInfoText(XString &out) {
    MemoryStatus memory;
    readMemoryStatus(memory);
    const struct {
        const char *label;
        uint64_t value;
    } lines[] = {
        {"    Memory Load: ", static_cast<uint64_t>(memory.loadPercent)},
        {"    Total Physical Memory: ", memory.totalPhysical},
        {"    Available Physical Memory: ", memory.availablePhysical},
        {"    Page File Size: ", memory.totalPageFile},
        {"    Available Page File Space: ", memory.availablePageFile},
        {"    Total Virtual Address Space: ", memory.totalVirtual},
        {"    Available Virtual Address Space: ", memory.availableVirtual},
    };
    out << "Win32 Memory Information";
    // The line feed comes before each entry, so the text ends without one; systemInfoText adds it.
    for (const auto &line : lines) {
        out << "\n" << line.label;
        appendGrouped(out, line.value);
    }
}

void systemInfoText(XString &out) {
    windowsVersionText(out);
    out << "\n";
    memoryInfoText(out);
    out << "\n";
}

void systemInfoTextInto(char *out, std::size_t size) {
    if (out == nullptr || size == 0) return;
    XString text(4096);
    systemInfoText(text);
    // strCopy takes a signed 32-bit size, so a larger one is clamped first; cast directly, it
    // could turn negative.
    strCopy(out, text.c_str(), size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(size));
}

void installSystemInfoHook() {
    // The installed set is fetched, changed in one member and put back, so hooks set earlier by
    // others survive.
    SafeNewHooks hooks = installedSafeNewHooks();
    hooks.systemInfoText = systemInfoTextInto;
    installSafeNewHooks(hooks);
}

// ---- small services --------------------------------------------------------------

void sleepMs(int32_t milliseconds) {
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void debugOutput(const char *text, const char *more) {
    XString line(4096);
    line << text << more << "\r";
    sendToDebugger(line.c_str());
}

bool driveExists(char) { return false; }

void getVolumeLabel(XString &out, const char *) { out.clear(); }

uint32_t getVolumeSerial(const char *path) { return fileSystemId(path); }

// ---- the built-in commands -------------------------------------------------------------

namespace {

// The order must match kCommandNames, because findCommand's index is used directly as a Command.
// kCommandCount stays last: it sizes the table and bounds the search.
enum Command { kTouch, kDel, kCopy, kEcho, kComp, kSet, kExitWindows, kCommandCount };

const char *const kCommandNames[kCommandCount] = {"touch", "del",  "copy",       "echo",
                                                  "comp",  "set", "exitwindows"};

int findCommand(const char *text) {
    // Compares without regard to case and only over the length of the command name, so whatever
    // follows the name is not looked at. No name begins with another, so the table order does not
    // affect the result. An empty text matches none.
    for (int i = 0; i < kCommandCount; ++i)
        if (strncasecmp(text, kCommandNames[i], std::strlen(kCommandNames[i])) == 0) return i;
    return -1;
}

const char *copyResult(int result) {
    if (result == -2) return kUnableToWrite;
    if (result != 0) return kUnableToAccess;
    return nullptr;
}

const char *echoText(const char *command, const char *redirection, bool append) {
    // The text after "echo " up to a redirection.
    XString text(kCommandSize);
    // "echo" alone has 4 characters, so the length test keeps the pointer from running past the
    // terminator; an empty line is then written.
    if (std::strlen(command) > 5) text << command + 5;
    const int32_t cut = text.find('>');
    // For "echo hi > out" the text is "hi > out" and the cut falls at 3, leaving "hi " with its
    // blank.
    if (cut >= 0) text.truncate(cut);
    IOFile out;
    if (openReport(out, redirection, append) != 0) return kUnableToWrite;
    out.writeString(text.c_str());
    out.writeString("\n");
    return out.close() == 0 ? nullptr : kUnableToWrite;
}

const char *setVariable(const char *arguments) {
    // The word after the command, upper-cased as a whole: "path=x" sets PATH
    // to X.
    XString word(kCommandSize);
    word << arguments;
    word.trimLeft();
    // The value ends at the first blank: "set a=b c" sets A to B.
    const int32_t blank = word.findFirstOf(" \t\r\n");
    if (blank >= 0) word.truncate(blank);
    word.toUpper();
    const int32_t equals = word.find('=');
    // Rejects both a missing '=' (negative) and an empty name, as in "=x" (0).
    if (equals <= 0) return kInvalidArgument;
    XString name;
    word.substring(name, 0, equals);
    const char *value = word.ptrAt(equals + 1);
    // An empty value removes the variable: "set path=" unsets PATH. Otherwise an existing value is
    // overwritten.
    const int result = *value != '\0' ? setenv(name.c_str(), value, 1) : unsetenv(name.c_str());
    return result == 0 ? nullptr : kInvalidArgument;
}

}  // namespace

const char *executeCommand(const char *command) {
    if (command == nullptr) return kUnknownCommand;
    char text[kCommandSize];
    // Works on a private copy, cut to 5119 characters. Trimming has to come before findCommand,
    // which matches from the first character.
    strCopy(text, command, kCommandSize);
    strTrimRight(text);
    strTrimLeft(text);
    debugLog("executeCommand: ", text);
    const int number = findCommand(text);
    if (number < 0) return kUnknownCommand;

    char redirection[kArgumentSize];
    int32_t append = 0;
    parseRedirection(redirection, kArgumentSize, &append, text);

    // The words after the command word, taken before any redirection.
    char rest[kCommandSize];
    // For "copy a b > c" this leaves " a b > c", and the cut at '>' makes it " a b ", so the
    // redirection's file is not taken for an argument.
    strCopy(rest, text + std::strcspn(text, " \t"), kCommandSize);
    rest[std::strcspn(rest, ">")] = '\0';
    char first[kArgumentSize], second[kArgumentSize];
    // The return value is used as the offset at which the search for the second word starts.
    const int32_t used = nextToken(first, kArgumentSize, rest, nullptr);
    nextToken(second, kArgumentSize, rest + used, nullptr);

    switch (number) {
    case kTouch:
        return touchFile(first) == 0 ? nullptr : kUnableToAccess;
    case kDel:
        // The outcome is not passed on: del gives nullptr whether or not a file was deleted.
        deleteFile(first);
        return nullptr;
    case kCopy:
        // The words are swapped for the call: "copy a b" becomes copyFile("b", "a", ...).
        return copyResult(copyFile(second, first, nullptr, nullptr));
    case kEcho:
        return echoText(text, redirection, append != 0);
    case kComp:
        // The outcome goes to the redirection's file alone; the command itself gives nullptr.
        compareFiles(first, second, redirection, append != 0);
        return nullptr;
    case kSet:
        // Passes the line behind "set" rather than rest, which was cut at '>'.
        return setVariable(text + std::strlen(kCommandNames[kSet]));
    case kExitWindows:
        // A stand-in: the request is recorded and logged, nobody logged off.
        requestLogOff();
        debugLog("ExitWindows: log-off requested; this system does not log the user off");
        return nullptr;
    default:
        return kUnknownCommand;
    }
}

const char *runCommand(const char *command) { return executeCommand(command); }

// ---- the host window -----------------------------------------------------------------

void maximizeHostWindow() { requestHostWindowShow(hostWindow(), HostWindowShow::kMaximize); }
// This and the three requests below ask hostWindow() anew on each call; no window handle is kept
// here.
void minimizeHostWindow() { requestHostWindowShow(hostWindow(), HostWindowShow::kMinimize); }
void showHostWindow() { requestHostWindowShow(hostWindow(), HostWindowShow::kNormal); }
void hideHostWindow() { requestHostWindowShow(hostWindow(), HostWindowShow::kHide); }
