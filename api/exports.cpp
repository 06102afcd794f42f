// The exported C functions. Each logs its frame, checks every pointer it is
// given before touching it, refuses to run before trvsDoInit, hands the
// call to the front object and reports the result through the caller's
// 16-bit variable. Bad arguments never reach the engine; no exception
// leaves an export.
#include "api/dllinterface.h"

#include "api/exportframe.h"
#include "io/file.h"
#include "io/fileops.h"
#include "objects/memory/paramcheck.h"
#include "objects/memory/safenew.h"
#include "objects/messages/debuglog.h"
#include "objects/messages/engineversion.h"
#include "objects/setup/sysservices.h"
#include "objects/strings/dstring.h"
#include "objects/strings/xstring.h"
#include "trvdll.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char *kBadObject = "Parameter Validation Error: Bad Object Pointer";
constexpr const char *kBadCallback = "Parameter Validation Error: Bad Callback";

// The memory report after each call: the detailed one after flags 8.
bool memoryReportFlag = false;

// Both reports go to the debug log alone, so with the log off the heap is not checked at all.
void logMemoryStatus()
{
    if (!debugLogIsOn())
        return;
    // The short report ends at its own return. The detailed one replaces it with the heap text,
    // the number of open file handles and the memory information.
    if (!memoryReportFlag) {
        logEvent("Heapcheck()...");
        switch (SafeNew::heapCheck()) {
        case SafeNew::HeapState::Ok: logEvent("Heapcheck() reports heap OK"); break;
        case SafeNew::HeapState::Empty: logEvent("Heapcheck() reports heap EMPTY"); break;
        case SafeNew::HeapState::Corrupt: logEvent("Heapcheck() reports heap CORRUPT"); break;
        default: logEvent("Heapcheck() returns GARBAGE"); break;
        }
        return;
    }
    XString heap(8192);
    heapStatusText(heap);
    logEvent(heap.c_str());
    XString handles("Open file handles: ");
    handles << File::openHandleCount();
    logEvent(handles.c_str());
    XString system(4096);
    memoryInfoText(system);
    logEvent(system.c_str());
}

// A fixed-size field of a host's record may be filled to its last byte without a NUL, so the scan
// stops at size. A 4-byte field holding "abcd" gives four characters, and one holding "ab" and a
// NUL gives two.
void copyField(std::string &out, const char *field, std::size_t size)
{
    out.assign(field, strnlen(field, size));
}

// The private folder: made current (or created), then shown to take a new
// file. 0, or -1 with errorCode 2 and the last-error text.
int checkPrivateDir(trvInitInfo &init)
{
    std::string dir, home;
    copyField(dir, init.privateDir, sizeof init.privateDir);
    copyField(home, init.homeDir, sizeof init.homeDir);
    // A blank folder passes without a probe, and errorCode stays as the caller left it.
    if (isBlank(dir.c_str()))
        return 0;
    // The folder is created only when changing to it fails, and the check fails only when both do.
    // A folder that was just created is not made current here, so nothing below may rely on a
    // relative path.
    if (changeDirectory(dir.c_str()) != 0 && makeDirectories(dir.c_str()) != 0) {
        init.errorCode = 2;
        debugLogDirectories(home.c_str(), dir.c_str());
        reportFailure("Unable to access private directory", dir.c_str(), "");
        // Taken after reportFailure, which sets the text; an earlier read would give the caller
        // the text of some previous failure.
        init.lastErrorText = lastErrorText().c_str();
        return -1;
    }
    // By its full path: the folder need not have become the current one.
    // The probe is held while it exists, so one that no open holds was left
    // by a start that broke off; it is removed and the probe made again.
    const std::string probe = dir + "/INIT.TMP";
    File file;
    bool made = file.open(probe.c_str(), kModeCreateExclusive | kOpenCreateNew) == 0;
    // The second attempt needs both a leftover file and its removal. When no INIT.TMP is there,
    // the folder itself refused the new file and trying again would change nothing; when the file
    // cannot be deleted, it still stands in the way.
    if (!made && fileSize(probe.c_str()) >= 0 && deleteFile(probe.c_str()) == 0) {
        debugLog("Removed a stale ", probe.c_str());
        made = file.open(probe.c_str(), kModeCreateExclusive | kOpenCreateNew) == 0;
    }
    if (!made) {
        init.errorCode = 2;
        debugLogDirectories(home.c_str(), dir.c_str());
        reportFailure("Unable to write to private directory", dir.c_str(), "");
        init.lastErrorText = lastErrorText().c_str();
        return -1;
    }
    // Closed before it is deleted, because an open file can refuse deletion. The result of the
    // deletion is not looked at: a probe left behind is removed by the next start through the
    // branch above.
    file.close();
    deleteFile(probe.c_str());
    return 0;
}

}  // namespace

void logOpening()
{
    logEvent("\n\n==================================================");
}

void logClosing()
{
    logEvent("==================================================\n\n");
}

void logBoundedText(const char *text)
{
    // A negative length stands for a text that cannot be read, and then nothing is logged. The
    // text is copied by its measured length because a host's text longer than the limit has no NUL
    // where the copy ends, while logEvent expects one.
    const int32_t length = checkedTextLength(text, kMaxLogText);
    if (length >= 0)
        logEvent(std::string(text, static_cast<std::size_t>(length)).c_str());
}

bool badText(const char *text, const char *name)
{
    // A name that does not fit a path field would be cut into another one.
    if (isGoodText(text, kMaxPathLength))
        return false;
    debugLog(kBadObject, name);
    return true;
}

bool checkParamShortRef(int16_t *result)
{
    if (!isBadWritePtr(result, sizeof *result))
        return false;
    logEvent("Parameter Validation Error: Bad short& Reference");
    return true;
}

bool checkBefore()
{
    // The front object exists from the first trvsDoInit that passes validation until the
    // trvsDoShutDown that finds its use count at 0. Callers may use dllInterface::current without
    // a null check only after this function gave true.
    if (dllInterface::current == nullptr) {
        logEvent("DLL Not Initialized");
        return false;
    }
    logMemoryStatus();
    return true;
}

void checkAfter()
{
    // Does not use the front object, so it can still be called after trvsDoShutDown has deleted
    // it.
    logMemoryStatus();
}

bool validateRecord(const void *record, int32_t size, bool writable, const char *name)
{
    // Being readable is not enough for a record that gets results written into it: one in constant
    // memory passes the read probe and fails the write probe.
    const bool bad = writable ? isBadWritePtr(const_cast<void *>(record), size)
                              : isBadReadPtr(record, size);
    if (!bad)
        return true;
    reportFailure(kBadObject, name, "");
    return false;
}

bool validateCode(const void *code, const char *name)
{
    if (code == nullptr || !isBadCodePtr(code))
        return true;
    reportFailure(kBadCallback, name, "");
    return false;
}

bool validateInitInfo(trvInitInfo *init, uint32_t stdcallSize)
{
    // Written as well as read: errorCode and lastErrorText come back in it.
    if (!validateJobRecord(init, sizeof *init, stdcallSize, ""))
        return false;
    // The chain stops at the first bad callback, so one failure is reported and its name stays in
    // the last-error text.
    if (!validateCode(reinterpret_cast<const void *>(init->pShowErrorFn), "pShowErrorFn") ||
        !validateCode(reinterpret_cast<const void *>(init->pAskYesNoFn), "pAskYesNoFn") ||
        !validateCode(reinterpret_cast<const void *>(init->pAskYesNoAllFn), "pAskYesNoAllFn") ||
        !validateCode(reinterpret_cast<const void *>(init->pShowInfoFn), "pShowInfoFn") ||
        !validateCode(reinterpret_cast<const void *>(init->pBeepFn), "pBeepFn") ||
        // Every log entry goes to it: a bad one would fail on the next line.
        !validateCode(reinterpret_cast<const void *>(init->pLogFn), "pLogFn"))
        return false;
    // The command line is read by the set-up.
    if (init->commandLine != nullptr && !isGoodText(init->commandLine, kMaxLogText)) {
        reportFailure(kBadObject, "commandLine", "");
        return false;
    }
    // Comes last because it has effects on the disk: it may create the folder and it writes a
    // probe file. A record refused for any earlier reason leaves the disk alone.
    return checkPrivateDir(*init) == 0;
}

namespace {

void doInit(trvInitInfo *init, int16_t *result, uint32_t stdcallSize)
{
    // Done before the first log line so that the opening frame of this very call is already
    // recorded. A log the host has switched on keeps its own name and flags.
    const char *envLog = std::getenv("TRVDLLDB");
    if (envLog != nullptr && !debugLogIsOn())
        trvsDebugLog(envLog);
    logOpening();
    logEvent("trvsDoInit...");
    // The record is not validated yet at this point, so it is probed before its folders are
    // logged. An unreadable one is passed over here and refused by validateInitInfo below.
    if (!isBadReadPtr(init, sizeof *init)) {
        std::string dir;
        copyField(dir, init->privateDir, sizeof init->privateDir);
        debugLog("      Private directory: ", dir.c_str());
        copyField(dir, init->homeDir, sizeof init->homeDir);
        debugLog("      Home directory:    ", dir.c_str());
    }
    // Checked before the record, since every later refusal is answered by writing -1 through
    // result.
    if (checkParamShortRef(result))
        return;
    if (!validateInitInfo(init, stdcallSize)) {
        *result = -1;
        return;
    }
    // Allocated only after validation, so a first call with a bad record leaves the library
    // uninitialized and the other exports keep refusing. A further trvsDoInit finds the object in
    // place and calls DoInit on it again.
    if (dllInterface::current == nullptr) {
        logEvent("trvsDoInit: allocating dllInterface");
        dllInterface::current = new dllInterface;
    }
    logEvent("checkBefore...");
    if (!checkBefore()) {
        *result = -1;
        return;
    }
    *result = dllInterface::current->DoInit(*init);
    logEvent("trvsDoInit Done");
    checkAfter();
    logClosing();
}

}  // namespace

extern "C" {

TRV_EXPORT void trvsDoInit(trvInitInfo *init, int16_t *result)
{
    try {
        doInit(init, result, sizeof(trvInitInfoStdcall));
    } catch (...) {
        // The exception may have come before result was checked, so it is probed again before the
        // write.
        if (!isBadWritePtr(result, sizeof *result))
            *result = -1;
    }
}

TRV_EXPORT void trvsDoShutDown(int16_t *result)
{
    try {
        logOpening();
        logEvent("trvsDoShutDown...");
        if (checkParamShortRef(result))
            return;
        if (!checkBefore()) {
            *result = -1;
            return;
        }
        *result = dllInterface::current->DoShutDown();
        // While the count is above 0 the object stays for its remaining users. Once it is deleted,
        // the pointer must be null: checkBefore then refuses further calls, and the next
        // trvsDoInit allocates a new object.
        if (dllInterface::current->useCount() == 0) {
            logEvent("trvsDoShutDown: Deleting dllInterface.");
            delete dllInterface::current;
            dllInterface::current = nullptr;
        }
        logEvent("trvsDoShutDown Done");
        checkAfter();
        logClosing();
    } catch (...) {
        if (!isBadWritePtr(result, sizeof *result))
            *result = -1;
    }
}

TRV_EXPORT void trvsGetIndexInfo(const char *indexPath, trvIndexInfo *info, int16_t *result)
{
    try {
        logOpening();
        logEvent("trvsGetIndexInfo...");
        if (checkParamShortRef(result))
            return;
        // The || order matters for the report: only the first failing check is logged, and a call
        // before trvsDoInit is refused without looking at its other arguments.
        if (!checkBefore() || badText(indexPath, "indexPath") ||
            !validateRecord(info, sizeof *info, true, "trvIndexInfo")) {
            *result = -1;
            return;
        }
        *result = dllInterface::current->GetIndexInfo(indexPath, *info);
        logEvent("trvsGetIndexInfo Done");
        checkAfter();
        logClosing();
    } catch (...) {
        if (!isBadWritePtr(result, sizeof *result))
            *result = -1;
    }
}

// There is no result variable, so a refused call shows only in the debug log, and count keeps the
// value the caller gave it.
TRV_EXPORT void trvsGetIndexList(int16_t *count, char *buffer, int32_t bufSize,
                                 int32_t *bufSizeNeeded)
{
    try {
        logOpening();
        logEvent("trvsGetIndexList");
        if (!checkBefore() || checkParamShortRef(count))
            return;
        // A null buffer passes with any bufSize, while a given buffer needs at least one writable
        // byte. So null with 0 goes on to GetIndexList, and a real buffer with 0 is refused.
        if (buffer != nullptr && (bufSize < 1 || isBadWritePtr(buffer, bufSize))) {
            debugLog(kBadObject, "return buffer");
            return;
        }
        if (bufSizeNeeded != nullptr && isBadWritePtr(bufSizeNeeded, sizeof *bufSizeNeeded)) {
            debugLog(kBadObject, "bufSizeNeeded");
            return;
        }
        XString line;
        line.appendf("&count = %p", static_cast<void *>(count));
        logEvent(line.c_str());
        // The caller's count is read here, which is allowed only because checkParamShortRef has
        // passed it above.
        debugLogValue("count = ", *count);
        line.clear();
        line.appendf("dest = %p", static_cast<void *>(buffer));
        logEvent(line.c_str());
        debugLogValue("bufSize = ", bufSize);
        line.clear();
        line.appendf("&bufSizeNeeded = %p", static_cast<void *>(bufSizeNeeded));
        logEvent(line.c_str());
        logEvent("Parameters validated OK");
        dllInterface::current->GetIndexList(*count, buffer, bufSize, bufSizeNeeded);
        checkAfter();
        logClosing();
    } catch (...) {
    }
}

TRV_EXPORT void trvsDeleteIndex(const char *indexPath, int16_t *result)
{
    try {
        logOpening();
        logEvent("trvsDeleteIndex...");
        if (checkParamShortRef(result))
            return;
        if (badText(indexPath, "indexPath") || !checkBefore()) {
            *result = -1;
            return;
        }
        *result = dllInterface::current->DeleteIndex(indexPath);
        logEvent("trvsDeleteIndex Done");
        checkAfter();
        logClosing();
    } catch (...) {
        if (!isBadWritePtr(result, sizeof *result))
            *result = -1;
    }
}

TRV_EXPORT void trvsSetOptions(trvOptions *options, int16_t *result)
{
    try {
        logOpening();
        logEvent("trvsSetOptions...");
        if (checkParamShortRef(result))
            return;
        // The record must be writable here just as in trvsGetOptions, so options kept in constant
        // memory are refused.
        if (!validateRecord(options, sizeof *options, true, "trvOptions") || !checkBefore()) {
            *result = -1;
            return;
        }
        // Gives no status to pass on; a 0 in result means that the call came back without an
        // exception.
        dllInterface::current->SetOptions(*options);
        *result = 0;
        logEvent("trvsSetOptions Done");
        checkAfter();
        logClosing();
    } catch (...) {
        if (!isBadWritePtr(result, sizeof *result))
            *result = -1;
    }
}

TRV_EXPORT void trvsGetOptions(trvOptions *options, int16_t *result)
{
    try {
        logOpening();
        logEvent("trvsGetOptions...");
        if (checkParamShortRef(result))
            return;
        if (!validateRecord(options, sizeof *options, true, "trvOptions") || !checkBefore()) {
            *result = -1;
            return;
        }
        dllInterface::current->GetOptions(*options);
        *result = 0;
        logEvent("trvsGetOptions Done");
        checkAfter();
        logClosing();
    } catch (...) {
        if (!isBadWritePtr(result, sizeof *result))
            *result = -1;
    }
}

// Needs no trvsDoInit: checkBefore is not called, so a host can ask for the version first.
TRV_EXPORT void trvsVersion(int16_t *major, int16_t *minor)
{
    logEvent("trvVersion...");
    // Both pointers are checked before either is written, so a bad minor leaves major untouched as
    // well.
    if (checkParamShortRef(major) || checkParamShortRef(minor))
        return;
    *major = kEngineMajorVersion;
    *minor = kEngineMinorVersion;
    logEvent("trvVersion Done");
}

TRV_EXPORT void trvsVersionEx(trvVersionInfo *info)
{
    logEvent("trvsVersionEx...");
    if (!validateRecord(info, sizeof *info, true, "trvVersionInfo"))
        return;
    // Only these three fields are written; anything else in the record stays as the caller set it.
    info->minorVersion = kEngineMinorVersion;
    info->majorVersion = kEngineMajorVersion;
    info->build = kEngineBuild;
    logEvent("trvsVersionEx Done");
}

TRV_EXPORT void trvsDebugLog(const char *logName)
{
    trvsDebugLogEx(logName, kLogOpenPerEntry);
}

TRV_EXPORT void trvsDebugLogEx(const char *logName, int32_t flags)
{
    try {
        // Worked out first because the name itself goes into the log that is still open; an
        // unreadable one is logged as null instead of being followed.
        const bool readable = isGoodText(logName, kMaxPathLength);
        if (debugLogIsOn())
            debugLog("trvsDebugLogEx...", readable ? logName : nullptr);
        // Null does not count as readable, so it has to be caught here, before the unreadable
        // names are turned away below. Stopping the log leaves memoryReportFlag as it was.
        if (logName == nullptr || (readable && *logName == '\0')) {
            debugLogStop();
            return;
        }
        // A bad name changes nothing: the log that is running goes on with its old name and flags.
        if (!readable)
            return;
        // debugLogOpen refuses a name longer than its field, changing nothing.
        if (debugLogOpen(logName, flags) == 0)
            memoryReportFlag = (flags & 8) != 0;
    } catch (...) {
    }
}

TRV_EXPORT void trvsAddToLog(const char *text)
{
    try {
        logBoundedText(text);
    } catch (...) {
    }
}

}  // extern "C"
