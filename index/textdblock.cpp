// The index lock of TextDB: the lock file held open with the sharing rules
// of the access mode, the undo check, and the information read with it.
#include "index/textdb.h"

#include "index/indexdefaults.h"
#include "index/undocheck.h"
#include "io/filefinder.h"
#include "io/fileops.h"
#include "objects/messages/debuglog.h"
#include "objects/messages/messagehandler.h"
#include "objects/messages/messagenumbers.h"
#include "objects/strings/dstring.h"
#include "objects/strings/xstringf.h"
#include "platform/win32error.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace {

// Message 1 filled with the folder.
void accessMessage(XString &out, const char *folder)
{
    XString raw(MessageHandler::kFormatSize);
    messageHandler.formatMsg(raw, msgUnableToAccessIndex);
    XStringf text;
    text.reserve(MessageHandler::kFormatSize);
    text.setFormat(raw.c_str());
    text << folder;
    out = text.c_str();
}

const char *userName()
{
    const char *name = indexDefaults().userName;
    return isBlank(name) ? "No user specified" : name;
}

} // namespace

int TextDB::lockIndex(int32_t mode)
{
    XFilename infoPath;
    if (indexFileName(infoPath, kIndexFileI) != 0 || !isPresentNonFolder(infoPath.c_str())) {
        debugLog("Index does not exist, lockIndex returning FAIL");
        return -1;
    }
    if (lockIndex2(mode) == 0)
        return 0;
    if (mode & kIndexAccessWrite) {
        debugLog("TextDB::lockIndex returning FAIL");
        return -1;
    }
    for (int32_t attempt = 2; attempt <= kReaderAttempts; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kReaderRetryMs));
        XString line;
        line << "TextDB::lockIndex -- LockIndex -- trying again, iteration = " << attempt;
        debugLog(line.c_str());
        if (lockIndex2(mode) == 0)
            return 0;
    }
    debugLog("TextDB::lockIndex -- Timeout waiting for index to unlock");
    return -1;
}

int TextDB::lockIndex2(int32_t mode)
{
    // The line is only put together for a log that someone hears.
    if (debugLogWouldBeHeard()) {
        XString line;
        line << "     TextDB::lockIndex " << indexDir.c_str() << " mode = " << mode;
        if (mode & kIndexAccessRead)
            line << " read";
        if (mode & kIndexAccessWrite)
            line << " write";
        if (mode & kIndexAccessShared)
            line << " shared";
        debugLog(line.c_str());
    }
    lastError.clear();
    debugLog("    TextDB::lockIndex2 (1)");

    debugLog("    TextDB::lockIndex2 (2)");
    XFilename lockPath;
    if (indexFileName(lockPath, kIndexFileU) != 0)
        return -1;
    lock.lock(userName(), lockPath.c_str(), mode);
    debugLog("    TextDB::lockIndex2 (3)");
    if (!lock.isLocked()) {
        accessMessage(lastError, indexDir.c_str());
        const char *reason = lock.errorText();
        if (!isBlank(reason))
            lastError << "  (" << reason << ")";
    } else {
        XFilename undoPath;
        if (indexFileName(undoPath, kIndexFileX) == 0 && fileSize(undoPath.c_str()) > 0) {
            debugLog("     Found undo file ", undoPath.c_str());
            if (undoCheck()(*this, undoPath.c_str(), (mode & kIndexAccessWrite) != 0) != 0) {
                accessMessage(lastError, indexDir.c_str());
                XString interrupted;
                messageHandler.formatMsg(interrupted, msgIndexingInterrupted);
                lastError << "\n" << (interrupted.length() > 3 ? interrupted.c_str() + 3 : "");
                debugLog("     TextDB::lockIndex failed (1) -- ", lastError.c_str());
                lock.unlock();
                return -1;
            }
        }
        XFilename infoPath;
        if (indexFileName(infoPath, kIndexFileI) != 0 || GetIndexInfo(infoPath.c_str(), mode) != 0) {
            accessMessage(lastError, indexDir.c_str());
            char reason[128];
            win32ErrorText(lastWin32Error(), reason, sizeof reason);
            lastError << " " << reason;
        } else {
            adoptRenamedKeyFile((mode & kIndexAccessWrite) != 0, infoPath.c_str());
            if (mode & (kIndexAccessWrite | kIndexAccessCreate))
                ++info.updateCount;
        }
    }
    if (lastError.isEmpty())
        return 0;
    debugLog("     TextDB::lockIndex failed (2) -- ", lastError.c_str());
    // The information was not read: nothing may be written back.
    lock.unlock();
    return -1;
}

void TextDB::adoptRenamedKeyFile(bool writer, const char *infoPath)
{
    // The clean-up of key-file copies renames the current copy to
    // "INDEX_K.IX" and then records version 0; a break between the two
    // leaves the information naming a copy that is gone. Nothing else
    // removes the current copy, so "INDEX_K.IX" is then that copy.
    if (info.keyFileVersion == 0)
        return;
    XFilename current;
    XFilename renamed;
    if (keyFileName(current, indexDir.c_str(), info.keyFileVersion) != 0 ||
        keyFileName(renamed, indexDir.c_str(), 0) != 0 || fileExists(current.c_str()) ||
        !fileExists(renamed.c_str()))
        return;
    debugLog("     TextDB::lockIndex -- the current key file was renamed, using ", renamed.c_str());
    info.keyFileVersion = 0;
    // A writer records it at once, before its undo record notes the
    // version, so that the repair compares like with like.
    if (writer && info.write(infoPath) != 0)
        debugLog("     TextDB::lockIndex -- key-file version 0 not saved");
}

int TextDB::unlockIndex(bool keepHandle)
{
    int result = 0;
    if (hasWriteAccess() && lock.isLocked())
        result = putIndexInfo();
    if (keepHandle && !hasWriteAccess())
        lock.park();
    else
        lock.unlock();
    openFiles &= ~kIndexFileI;
    if (debugLogWouldBeHeard()) {
        XString line;
        line.setHex();
        line << "Index unlocked -- access type was " << accessMode;
        debugLog(line.c_str());
    }
    return result;
}

int TextDB::lockForCreation()
{
    lastError.clear();
    XFilename lockPath;
    if (indexFileName(lockPath, kIndexFileU) != 0)
        return -1;
    if (lock.lock(userName(), lockPath.c_str(), kIndexModeUpdate) != 0) {
        accessMessage(lastError, indexDir.c_str());
        lastError << "  (" << lock.errorText() << ")";
        return -1;
    }
    accessMode |= kIndexModeUpdate;
    return 0;
}

void TextDB::completeCreationLock()
{
    openFiles |= kIndexFileI;
    ++info.updateCount;
}

bool isIndexAccessDenied(const char *folder)
{
    if (isBlank(folder) || !isDirectory(folder))
        return false;
    XFilename lockPath;
    if (indexFileName(lockPath, folder, kIndexFileU) != 0)
        return false;
    FileLock probe;
    const bool refused = probe.lock(userName(), lockPath.c_str(), kIndexModeUpdate) != 0;
    const uint32_t code = probe.errorCode();
    probe.unlock();
    // An index in use refuses as surely as one the user may not write.
    return refused && (code == kWin32AccessDenied || code == kWin32SharingViolation);
}
