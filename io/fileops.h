// The engine's file and folder functions over paths: delete and rename with
// Windows' rule that a file held open cannot be deleted or renamed, folder
// creation and removal, size and folder tests, free disk space. Results are
// 0 for success and -1 for failure unless said otherwise; the thread's last
// error (platform/win32error.h) tells why.
#ifndef IO_FILEOPS_H
#define IO_FILEOPS_H

#include "objects/strings/xstring.h"

#include <cstdint>

class StatusHandler;
class XFilename;

// Deletes a file; -1 (logged as "Unlink "path" returns code") when it is
// missing, a folder, or held open by any File (code 32).
int deleteFile(const char *path);
// Renames a file, replacing an existing target; -1 when either is held open.
int renameFile(const char *from, const char *to);

// The size of an existing file; -1 when missing, a folder, or 2 GiB or more.
int32_t fileSize(const char *path);
// True for "/", a network-share root and an existing folder.
bool isDirectory(const char *path);
// Whether something that is no folder stands at path (a link leading
// nowhere counts): fileExists and not isDirectory, asked of the system once.
bool isPresentNonFolder(const char *path);
// 0 when the file can be opened for reading (mode 1).
int canOpen(const char *path);

int changeDirectory(const char *path);
// The current folder into buffer (at most size - 1 characters); 0 or -1.
int getCurrentDirectory(char *buffer, int32_t size);
int makeDirectory(const char *path);
// Creates the folder and every missing folder above it; 0 when the folder
// exists afterwards, else the Win32 code of the failure.
int makeDirectories(const char *path);
// Removes a folder only when it holds no file (logged either way); sub-
// folders make the removal fail.
int removeDirectory(const char *path);
// Sets the modification time of an existing file to now.
int touchFile(const char *path);

// The text of a Win32 error code ("File or directory not found" for 2,
// "Error Code [n]" beyond 21).
void errorCodeText(XString &out, uint32_t code);

// What tells one version of a file from another: device, inode, size and
// modification time. A file replaced by a rename, or rewritten, shows
// another identity; a missing file has the identity of none.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = -1;
    int64_t modifiedNs = 0;
    bool operator==(const FileIdentity &other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               modifiedNs == other.modifiedNs;
    }
};
FileIdentity fileIdentity(const char *path);

// True when both names reach one existing file (same device and inode),
// however they are spelled: a relative path, a symbolic link, a hard link.
bool isSameFile(const char *a, const char *b);

// The target, or, when the target is an existing folder, the target with
// the source's file name appended. -1 (out unchanged) when that does not fit.
int targetPath(XFilename &out, const char *target, const char *source);
// Copies source to target in blocks of 16384 bytes, keeping its
// modification date. With a status object the copy shows its progress and
// stops when the user cancels. 0 success (also when both names are the same
// text); -1 the source cannot be read or the copy was cancelled; -2 the
// target cannot be written or there is not enough space (message 159). On
// failure no partial target is left and an old target is untouched when
// the space check refuses.
int copyFile(const char *target, const char *source, StatusHandler *status, const char *label);
// Moves source to target (a folder or a path): within one file system by
// renaming over the target; across file systems by copying and deleting
// the source only once the copy succeeded. With keepTarget an existing
// non-empty target stays until the copy beside it has succeeded. 0, -1 when
// there is not enough space, else the copy's result.
int moveFile(const char *target, const char *source, bool keepTarget);

// Free kilobytes of the file system that holds the path (or its nearest
// existing folder); negative when unknown.
int32_t freeDiskSpaceK(const char *path);
// Free bytes: -1 when unknown, 2000000000 above 2000000 kilobytes.
int32_t freeDiskSpace(const char *path);

#endif
