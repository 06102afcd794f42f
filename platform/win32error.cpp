/*
 * Translates errno values into Win32 codes, turns codes into display text, and keeps one last
 * error per thread. A caller that has just seen a system call fail passes errno to
 * setLastErrorFromErrno, which maps it, stores the code and returns it. The mapping alone leaves
 * the stored value as it was.
 */
#include "platform/win32error.h"

#include <cerrno>
#include <cstdio>
#include <cinttypes>

namespace {

// Thread-local, so no lock is needed and a failure in one thread cannot overwrite the code another
// is about to read.
thread_local uint32_t threadLastError = 0;

// The texts of the low codes are those the engine has always shown; they
// name the run-time library's error numbers of the same value.
const char *const kLowCodeTexts[] = {
    "Error 0",
    "Invalid function number [1]",
    "File or directory not found",
    "Path not found [3]",
    "Too many open files [4]",
    "Permission denied [5]",
    "Bad file number [6]",
    "Memory arena trashed [7]",
    "Not enough memory [8]",
    "Invalid memory block address [9]",
    "Invalid environment [10]",
    "Invalid format [11]",
    "Invalid access code [12]",
    "Invalid data [13]",
    "Bad address [14]",
    "No such device [15]",
    "Attempted to remove current directory [16]",
    "Not same device [17]",
    "No more files [18]",
    "Invalid argument [19]",
    "Argument list too long [20]",
    "Exec format error [21]",
};

}  // namespace

uint32_t win32ErrorFromErrno(int errnoValue)
{
    switch (errnoValue) {
    case 0: return kWin32Success;
    case ENOENT: return kWin32FileNotFound;
    case ENOTDIR: return kWin32PathNotFound;
    case ELOOP: return kWin32CantResolveFilename;
    case EMFILE:
    case ENFILE: return kWin32TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR: return kWin32AccessDenied;
    case EROFS: return kWin32WriteProtect;
    case EBADF: return kWin32InvalidHandle;
    case ENOMEM: return kWin32NotEnoughMemory;
    case EIO: return kWin32NotReady;
    case ENXIO:
    case ENODEV: return kWin32NotReady;
    case EEXIST: return kWin32FileExists;
    case ENOTEMPTY: return kWin32DirNotEmpty;
    case EBUSY:
    case ETXTBSY: return kWin32Busy;
    case ENOSPC:
    case EDQUOT: return kWin32DiskFull;
    case EFBIG:
    case EOVERFLOW: return kWin32FileTooLarge;
    case ENAMETOOLONG: return kWin32FilenameTooLong;
    case EINVAL: return kWin32InvalidParameter;
    case EPIPE: return kWin32BrokenPipe;
    // On Linux EOPNOTSUPP has the same value, so a separate case for it would not compile.
    case ENOTSUP: return kWin32NotSupported;
    case EAGAIN: return kWin32LockViolation;
    case EXDEV: return 17;  // not same device
    // Any other errno ends as 1, so a failure is not mistaken for success.
    default: return kWin32InvalidFunction;
    }
}

const char *win32ErrorText(uint32_t code, char *out, std::size_t size)
{
    if (out == nullptr || size == 0)
        return out;
    // The table is indexed by the code itself, so its entries must stay in numeric order without
    // gaps. Its 22 texts cover 0 to 21; 22 gives "Error Code [22]".
    if (code < sizeof kLowCodeTexts / sizeof kLowCodeTexts[0])
        std::snprintf(out, size, "%s", kLowCodeTexts[code]);
    else
        std::snprintf(out, size, "Error Code [%" PRIu32 "]", code);
    return out;
}

uint32_t lastWin32Error() { return threadLastError; }

void setLastWin32Error(uint32_t code) { threadLastError = code; }

uint32_t setLastErrorFromErrno(int errnoValue)
{
    threadLastError = win32ErrorFromErrno(errnoValue);
    return threadLastError;
}
