/*
 * Wraps the system's path calls in the engine's result codes, turning errno into the thread's
 * Win32 error where such a call fails. Deletes and renames go through the sharedFile functions, so
 * that files held open are respected. The larger operations build on the small ones: moveFile
 * tries a rename first and, across devices, checks the space and falls back to copyFile followed
 * by deleteFile. copyFile deletes its own partial target, so moveFile only has to pass its result
 * on.
 */
#include "io/fileops.h"

#include "io/file.h"
#include "io/filelog.h"
#include "objects/memory/enginealloc.h"
#include "objects/messages/messagehandler.h"
#include "objects/status/statushandler.h"
#include "objects/status/taskcontrol.h"
#include "objects/strings/cstrings.h"
#include "objects/strings/xfilename.h"
#include "platform/pathsep.h"
#include "platform/sharedfile.h"
#include "platform/win32error.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

int deleteFile(const char *path)
{
    const uint32_t code = sharedFileDelete(path);
    if (code == 0)
        return 0;
    fileLogf("Unlink \"%s\" returns %u", path == nullptr ? "" : path, code);
    return -1;
}

int renameFile(const char *from, const char *to)
{
    return sharedFileRename(from, to, true) == 0 ? 0 : -1;
}

int32_t fileSize(const char *path)
{
    struct stat st;
    if (path == nullptr || stat(path, &st) != 0) {
        setLastErrorFromErrno(path == nullptr ? ENOENT : errno);
        return -1;
    }
    if (S_ISDIR(st.st_mode) || st.st_size > INT32_MAX)
        return -1;
    return static_cast<int32_t>(st.st_size);
}

bool isDirectory(const char *path)
{
    if (path == nullptr || *path == '\0')
        return false;
    XFilename name(path);
    // Asked before stat, so a root counts as a folder without being looked up on disk.
    if (name.isRoot())
        return true;
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool isPresentNonFolder(const char *path)
{
    if (path == nullptr || *path == '\0')
        return false;
    struct stat st;
    if (stat(path, &st) == 0)
        return !S_ISDIR(st.st_mode);
    // stat follows links and fails on one whose target is gone; lstat sees the link itself, so a
    // dangling link still counts as present.
    return lstat(path, &st) == 0;
}

int canOpen(const char *path)
{
    File file;
    if (file.open(path, kModeRead) != 0)
        return -1;
    return 0;
}

int changeDirectory(const char *path)
{
    if (path == nullptr || chdir(path) != 0) {
        setLastErrorFromErrno(path == nullptr ? ENOENT : errno);
        return -1;
    }
    return 0;
}

int getCurrentDirectory(char *buffer, int32_t size)
{
    if (buffer == nullptr || size < 1)
        return -1;
    if (getcwd(buffer, static_cast<std::size_t>(size)) == nullptr) {
        buffer[0] = '\0';
        setLastErrorFromErrno(errno);
        return -1;
    }
    return 0;
}

int makeDirectory(const char *path)
{
    if (path == nullptr || mkdir(path, 0777) != 0) {
        setLastErrorFromErrno(path == nullptr ? ENOENT : errno);
        return -1;
    }
    return 0;
}

int makeDirectories(const char *path)
{
    if (path == nullptr || *path == '\0')
        return static_cast<int>(kWin32PathNotFound);
    if (isDirectory(path))
        return 0;
    const std::string text(path);
    uint32_t lastCode = 0;
    // Every level from the top down; the ones that exist fail harmlessly.
    for (std::size_t at = 1; at <= text.size(); ++at) {
        // A level ends at each separator and at the end of the text: "/a/b" stops at 2 and 4 and
        // yields "/a", then "/a/b". Starting at 1 keeps a leading separator from producing an
        // empty level.
        if (at != text.size() && !isPathSeparator(text[at]))
            continue;
        const std::string level = text.substr(0, at);
        if (level.empty() || isDirectory(level.c_str()))
            continue;
        // EEXIST is no failure here: another process may have created the level since the test
        // above.
        if (mkdir(level.c_str(), 0777) != 0 && errno != EEXIST)
            lastCode = setLastErrorFromErrno(errno);
    }
    // Only the final state decides. A failure at an upper level does not matter if the whole path
    // is a folder now; otherwise the last recorded code is returned.
    if (isDirectory(path))
        return 0;
    return static_cast<int>(lastCode != 0 ? lastCode : kWin32PathNotFound);
}

int removeDirectory(const char *path)
{
    if (path == nullptr)
        return -1;
    DIR *dir = opendir(path);
    if (dir == nullptr) {
        setLastErrorFromErrno(errno);
        return -1;
    }
    std::string file;
    // Looks for the first entry that is no folder, to name it in the log. "." and ".." pass as
    // folders, and real subfolders are left for rmdir to refuse. Because lstat does not follow
    // links, a link to a folder counts as a file and blocks the removal.
    while (const struct dirent *entry = readdir(dir)) {
        const std::string entryPath = std::string(path) + kPathSeparator + entry->d_name;
        struct stat st;
        if (lstat(entryPath.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
            file = entryPath;
            break;
        }
    }
    closedir(dir);
    if (!file.empty()) {
        fileLogf("Unable to delete directory %s", path);
        fileLogf("   directory contains file %s", file.c_str());
        return -1;
    }
    fileLogf("Deleting directory %s", path);
    if (rmdir(path) != 0) {
        setLastErrorFromErrno(errno);
        return -1;
    }
    return 0;
}

int touchFile(const char *path)
{
    File file;
    if (file.open(path, kModeReadWrite) != 0)
        return -1;
    return file.setModifiedTime(time(nullptr));
}

int32_t freeDiskSpaceK(const char *path)
{
    std::string at = path == nullptr || *path == '\0' ? std::string(".") : std::string(path);
    struct statvfs fs;
    // The nearest existing folder answers for a path not yet created.
    while (statvfs(at.c_str(), &fs) != 0) {
        // Drops the last component until statvfs succeeds: "/data/new/x" tries "/data/new", then
        // "/data", then "/". A relative path without a separator left falls back to ".".
        const std::size_t slash = at.find_last_of(kPathSeparator);
        if (slash == std::string::npos) {
            at = ".";
            if (statvfs(at.c_str(), &fs) != 0)
                return -1;
            break;
        }
        at = slash == 0 ? std::string(kPathSeparatorText) : at.substr(0, slash);
        // "/" shortens to itself, so without this exit a failing root would loop forever.
        if (at == kPathSeparatorText && statvfs(at.c_str(), &fs) != 0)
            return -1;
    }
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize. It is widened
    // before the multiplication so that large disks do not overflow.
    const unsigned long long kilobytes =
        static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize / 1024ull;
    fileLogf("Free space on drive \"%s\" = %llu k", at.c_str(), kilobytes);
    return kilobytes > static_cast<unsigned long long>(INT32_MAX) ? INT32_MAX
                                                                 : static_cast<int32_t>(kilobytes);
}

int32_t freeDiskSpace(const char *path)
{
    const int32_t kilobytes = freeDiskSpaceK(path);
    if (kilobytes < 0)
        return -1;
    // At the limit the product is 2000000 * 1024 = 2048000000, which still fits an int32_t. Larger
    // values take the fixed answer and are never multiplied.
    if (kilobytes > 2000000)
        return 2000000000;
    return kilobytes * 1024;
}

void errorCodeText(XString &out, uint32_t code)
{
    char text[64];
    out = win32ErrorText(code, text, sizeof text);
}

int targetPath(XFilename &out, const char *target, const char *source)
{
    if (target == nullptr)
        return -1;
    XFilename resolved(target);
    // A non-empty target that comes out empty was not accepted by XFilename, so it must not pass
    // for an empty path.
    if (resolved.isEmpty() && *target != '\0')
        return -1;
    // With "out" an existing folder and "in/a.txt" as the source, the result is "out/a.txt". The
    // caller's out is assigned only at the end, so each failure leaves it unchanged.
    if (isDirectory(target)) {
        XFilename from(source == nullptr ? "" : source);
        XString name;
        from.getName(name);
        if (resolved.append(name.c_str()) != 0)
            return -1;
    }
    out = resolved;
    return 0;
}

namespace {

constexpr int32_t kCopyBlock = 16384;
constexpr int32_t kMsgNotEnoughSpace = 159;  // "$E Not enough space on drive %s:"

void setStatusLine(StatusHandler *status, int32_t line, const char *text)
{
    if (status == nullptr)
        return;
    // Only a GenericTask has lines to set; with another kind of task, or none, the text is dropped
    // and the copy goes on.
    if (GenericTask *task = dynamic_cast<GenericTask *>(status->task()))
        task->setLine(line, text);
}

// Free bytes of the file system that holds path, -1 when unknown.
int64_t freeBytes(const char *path)
{
    const int32_t kilobytes = freeDiskSpaceK(path);
    // Widened before multiplying, because the kilobyte count can be as high as INT32_MAX.
    return kilobytes < 0 ? -1 : static_cast<int64_t>(kilobytes) * 1024;
}

}  // namespace

FileIdentity fileIdentity(const char *path)
{
    FileIdentity out;
    struct stat st;
    // The returned default has size -1, which isSameFile takes as the sign of a missing file.
    if (path == nullptr || stat(path, &st) != 0)
        return out;
    out.device = static_cast<uint64_t>(st.st_dev);
    out.inode = static_cast<uint64_t>(st.st_ino);
    out.size = static_cast<int64_t>(st.st_size);
    out.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return out;
}

bool isSameFile(const char *a, const char *b)
{
    const FileIdentity first = fileIdentity(a);
    const FileIdentity second = fileIdentity(b);
    // The size tests are needed because two missing files both have device 0 and inode 0 and would
    // otherwise count as the same file.
    return first.size >= 0 && second.size >= 0 && first.device == second.device && first.inode == second.inode;
}

int copyFile(const char *target, const char *source, StatusHandler *status, const char *label)
{
    if (target == nullptr || source == nullptr)
        return -1;
    fileLogf("CopyFile: %s --> %s", source, target);
    // Copying a file onto itself would truncate the only copy.
    if (std::strcmp(target, source) == 0 || isSameFile(target, source))
        return 0;
    if (label == nullptr)
        label = source;

    File in;
    if (in.open(source, kModeRead) != 0) {
        fileLogf("CopyFile: cannot access input %s", source);
        return -1;
    }
    const int32_t total = in.length();
    if (!isUNCPath(target)) {
        XFilename folder(target);
        folder.removeName();
        const int64_t space = freeBytes(folder.isEmpty() ? "." : folder.c_str());
        // Checked before the target is opened, since that open truncates it. The test allows a
        // shortfall of 8192 bytes: for a 100000-byte source, 91808 free bytes pass and 91807 are
        // refused. Unknown space (-1) does not stop the copy.
        if (space >= 0 && space + 8192 < total) {
            XString root;
            XFilename(target).getRoot(root);
            messageHandler.showMsgf(kMsgNotEnoughSpace, root.c_str());
            return -2;
        }
    }
    File out;
    if (out.open(target, kModeCreateTruncate) != 0) {
        fileLogf("CopyFile: cannot create output %s", target);
        return -2;
    }
    if (status != nullptr) {
        XString line;
        setStatusLine(status, 0, "Copying file...");
        line << "From:  " << label;
        setStatusLine(status, 1, line.c_str());
        line.clear();
        line << "To:    " << target;
        setStatusLine(status, 1, line.c_str());
    }
    char *block = static_cast<char *>(engineAlloc(kCopyBlock, "io\\FILEOPS", __LINE__));
    int result = block == nullptr ? -2 : 0;
    int32_t copied = 0;
    // The length taken at the start sets the goal, so bytes appended to the source later are not
    // copied, while a source that ends early gives -1. An empty source skips the loop and
    // succeeds.
    while (result == 0 && copied < total) {
        const int32_t n = in.read(block, kCopyBlock);
        if (n <= 0) {
            result = -1;
            break;
        }
        if (out.write(block, n) != n) {
            result = -2;
            break;
        }
        copied += n;
        if (status != nullptr) {
            char done[kFormatNumberSize], all[kFormatNumberSize];
            XString line;
            line << "Bytes: " << formatNumber(copied, done, 0) << " of " << formatNumber(total, all, 0);
            setStatusLine(status, 1, line.c_str());
            // Asked after each block, the last included, so a cancel at that point still discards
            // the finished copy.
            if (status->checkAbort() != 0)
                result = -1;
        }
    }
    engineFree(block);
    in.close();
    if (result != 0) {
        // The target must be closed first, because a file held open by a File cannot be deleted.
        out.close();
        sharedFileDelete(target);
        return result;
    }
    fileLog("Copyfile: updating modification date");
    out.setModifiedTime(in.modifiedTime());
    if (out.save() != 0 || out.close() != 0) {
        sharedFileDelete(target);
        return -2;
    }
    fileLog("CopyFile succeeded");
    return 0;
}

int moveFile(const char *target, const char *source, bool keepTarget)
{
    XFilename resolved;
    if (source == nullptr || targetPath(resolved, target, source) != 0)
        return -1;
    // A move onto the file itself leaves it where it is; renaming over a
    // link to it would put the file in the link's place.
    if (isSameFile(resolved.c_str(), source))
        return 0;
    // Within one file system the rename replaces the target in one step.
    const uint32_t code = sharedFileRename(source, resolved.c_str(), true);
    if (code == 0)
        return 0;
    if (code != 17)  // not the same device
        return -1;

    const int32_t sourceSize = fileSize(source);
    const int32_t targetSize = fileSize(resolved.c_str());
    // keepTarget matters only when there is content to lose; a missing or empty target is
    // overwritten directly either way.
    const bool replaceable = !keepTarget || targetSize <= 0;
    // A target that will be overwritten gives its space back: source 500000 and target 300000 need
    // 200000. With the margin of 64000, more than 264000 bytes must be free. A kept target gives
    // nothing back, since both copies exist for a while.
    const int64_t need = static_cast<int64_t>(sourceSize < 0 ? 0 : sourceSize) -
                         (replaceable && targetSize > 0 ? targetSize : 0);
    XFilename folder(resolved);
    folder.removeName();
    const int64_t space = freeBytes(folder.isEmpty() ? "." : folder.c_str());
    if (space >= 0 && space <= need + 64000)
        return -1;
    if (replaceable) {
        const int result = copyFile(resolved.c_str(), source, nullptr, nullptr);
        if (result == 0)
            deleteFile(source);
        return result;
    }
    XFilename beside(resolved);
    // The copy goes under a separate name, so a failed copy leaves the old target whole. Only
    // after it succeeds is the target deleted and the copy renamed into its place; the source goes
    // last, so the content exists somewhere at each step.
    if (beside.makeUnique() != 0)
        return -1;
    const int result = copyFile(beside.c_str(), source, nullptr, nullptr);
    if (result != 0)
        return result;
    deleteFile(resolved.c_str());
    if (renameFile(beside.c_str(), resolved.c_str()) != 0)
        return -1;
    deleteFile(source);
    return 0;
}
