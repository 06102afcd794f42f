// System error codes as the engine stores and compares them. The engine's
// callers and its own records speak the Windows numbering (2 file not found,
// 32 sharing violation, 112 disk full...), so every failed system call is
// turned into such a code here, in one table, and shown through one table of
// texts. The per-thread last error stands in for the system's last-error
// value and the run-time error number of the original platform.
#ifndef PLATFORM_WIN32ERROR_H
#define PLATFORM_WIN32ERROR_H

#include <cstddef>
#include <cstdint>

// The codes the file layer produces and its callers test for.
constexpr uint32_t kWin32Success = 0;
constexpr uint32_t kWin32InvalidFunction = 1;
constexpr uint32_t kWin32FileNotFound = 2;
constexpr uint32_t kWin32PathNotFound = 3;
constexpr uint32_t kWin32TooManyOpenFiles = 4;
constexpr uint32_t kWin32AccessDenied = 5;
constexpr uint32_t kWin32InvalidHandle = 6;
constexpr uint32_t kWin32NotEnoughMemory = 8;
constexpr uint32_t kWin32InvalidData = 13;
constexpr uint32_t kWin32WriteProtect = 19;
constexpr uint32_t kWin32NotReady = 21;
constexpr uint32_t kWin32SharingViolation = 32;
constexpr uint32_t kWin32LockViolation = 33;
constexpr uint32_t kWin32NotSupported = 50;
constexpr uint32_t kWin32FileExists = 80;
constexpr uint32_t kWin32InvalidParameter = 87;
constexpr uint32_t kWin32BrokenPipe = 109;
constexpr uint32_t kWin32DiskFull = 112;
constexpr uint32_t kWin32InvalidName = 123;
constexpr uint32_t kWin32NegativeSeek = 131;
constexpr uint32_t kWin32DirNotEmpty = 145;
constexpr uint32_t kWin32Busy = 170;
constexpr uint32_t kWin32AlreadyExists = 183;
constexpr uint32_t kWin32FilenameTooLong = 206;
constexpr uint32_t kWin32FileTooLarge = 223;
constexpr uint32_t kWin32DirectoryName = 267;
constexpr uint32_t kWin32CantResolveFilename = 1921;

// The code for a Linux errno value; an errno without a counterpart gives
// kWin32InvalidFunction, never 0 for a nonzero errno.
uint32_t win32ErrorFromErrno(int errnoValue);

// Writes the text of a code into `out` (at most size - 1 characters, always
// terminated when size > 0) and returns `out`. Codes 0 to 21 have their own
// texts; any other code reads "Error Code [n]".
const char *win32ErrorText(uint32_t code, char *out, std::size_t size);

// The calling thread's last error: set by every failed operation of the file
// layer, read and reset by the layers above.
uint32_t lastWin32Error();
void setLastWin32Error(uint32_t code);

// Stores win32ErrorFromErrno(errnoValue) as the last error and returns it.
uint32_t setLastErrorFromErrno(int errnoValue);

#endif
