// The open-mode bits of the engine's files, given to File::open,
// IOFile::open and FileLock::lock. A mode without write access always lets
// others read.
#ifndef IO_OPENMODE_H
#define IO_OPENMODE_H

#include <cstdint>

constexpr int32_t kOpenRead = 0x01;         // read access
constexpr int32_t kOpenWrite = 0x02;        // write access
constexpr int32_t kOpenCreate = 0x04;       // with kOpenWrite: create when missing
constexpr int32_t kOpenTruncate = 0x20;     // empty the file when opened
constexpr int32_t kOpenShareWrite = 0x40;   // others may write while it is open
constexpr int32_t kOpenShareRead = 0x80;    // others may read while it is open
// Others may read; without write access in the mode they may also write.
constexpr int32_t kOpenShared = 0x400;
// With kOpenWrite | kOpenCreate: the file must not exist yet (the open fails
// with 80 when it does). Temporary files are made this way, never by
// testing for the name first.
constexpr int32_t kOpenCreateNew = 0x1000;

// The combinations the engine uses.
constexpr int32_t kModeRead = kOpenRead;                                          // 1
constexpr int32_t kModeReadShared = kOpenRead | kOpenShared;                      // 0x401
constexpr int32_t kModeReadWrite = kOpenRead | kOpenWrite;                        // 3
constexpr int32_t kModeCreateExclusive = kOpenRead | kOpenWrite | kOpenCreate;    // 7
constexpr int32_t kModeCreateShared = kModeCreateExclusive | kOpenShared;         // 0x407
constexpr int32_t kModeCreateTruncate = kModeCreateExclusive | kOpenTruncate;     // 0x27

#endif
