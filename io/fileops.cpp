#include "io/fileops.h"

#include "io/file.h"
#include "io/filelog.h"
#include "objects/xfilename.h"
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
    if (name.isRoot())
        return true;
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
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
        if (at != text.size() && !isPathSeparator(text[at]))
            continue;
        const std::string level = text.substr(0, at);
        if (level.empty() || isDirectory(level.c_str()))
            continue;
        if (mkdir(level.c_str(), 0777) != 0 && errno != EEXIST)
            lastCode = setLastErrorFromErrno(errno);
    }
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
        const std::size_t slash = at.find_last_of(kPathSeparator);
        if (slash == std::string::npos) {
            at = ".";
            if (statvfs(at.c_str(), &fs) != 0)
                return -1;
            break;
        }
        at = slash == 0 ? std::string(kPathSeparatorText) : at.substr(0, slash);
        if (at == kPathSeparatorText && statvfs(at.c_str(), &fs) != 0)
            return -1;
    }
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
    if (kilobytes > 2000000)
        return 2000000000;
    return kilobytes * 1024;
}
