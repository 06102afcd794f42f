// Opening files with Windows access and share modes, which the engine's lock
// files and index folders depend on between processes and between two opens
// in one process. Each open marks, with open-file-description locks on
// reserved byte ranges far beyond any real data (files stay below 2 GiB),
// which access it holds and which access it refuses to others. Each open
// takes its own marks before it tests those already present, and opens that
// write, deletes and renames do both under one exclusive guard byte, so two
// opens that exclude each other never both succeed. Every open also refuses
// delete sharing, so deleting or renaming a file that any open holds fails
// with the sharing violation, as it does on Windows. Used by the File class (io/file.h) and the file
// functions; nothing else opens engine files.
#ifndef PLATFORM_SHAREDFILE_H
#define PLATFORM_SHAREDFILE_H

#include <cstdint>

struct statx;

// Desired access.
constexpr uint32_t kGenericRead = 0x80000000u;
constexpr uint32_t kGenericWrite = 0x40000000u;

// Share mode: what other opens may do while this one is held.
constexpr uint32_t kFileShareRead = 1;
constexpr uint32_t kFileShareWrite = 2;

// Creation disposition.
constexpr uint32_t kCreateNew = 1;         // fails with 80 when the file exists
constexpr uint32_t kCreateAlways = 2;      // create, or empty an existing file
constexpr uint32_t kOpenExisting = 3;      // fails with 2 when missing
constexpr uint32_t kOpenAlways = 4;        // create when missing
constexpr uint32_t kTruncateExisting = 5;  // empty an existing file; needs write access

// Opens `path` and returns a descriptor (close it with sharedFileClose), or
// -1 with the Win32 code in *error (and in lastWin32Error()):
//   2/3  missing file or folder      32  an open held elsewhere refuses it
//   5    no permission, a folder or a pipe
// Regular files get the share rules; character devices (/dev/null, /dev/full)
// open without them. A file is emptied only after the share test passed.
// `opened`, when given, receives the file's statx (basic figures and birth
// time) as the descriptor shows it once opened (emptied), stx_mask 0 when it
// could not be read or the open failed.
int sharedFileOpen(const char *path, uint32_t access, uint32_t share,
                   uint32_t creation, uint32_t *error, struct statx *opened = nullptr);

// Closes a descriptor from sharedFileOpen; its marks go with it.
// Returns 0, or the Win32 code of a failed close.
uint32_t sharedFileClose(int fd);

// Gives up the marks of a descriptor from sharedFileOpen while the
// descriptor stays open: to every other open, delete and rename the file is
// then as free as after sharedFileClose. 0, or the Win32 code of the
// failure (then close the descriptor instead).
uint32_t sharedFileReleaseMarks(int fd);

// Takes the marks of an open with access and share again on a descriptor
// whose marks were given up, when `path` still names the descriptor's file,
// the one of the device and inode numbers given (as statx gave them for the
// descriptor); `named` receives the file's statx (basic figures and birth
// time) as the name shows it after the marks. 0 when held again; 32 when an
// open held elsewhere refuses it, 2 when the name leads to another file or
// none (in both cases nothing is held: close the descriptor, and open by
// name for the name's present file).
uint32_t sharedFileRetakeMarks(int fd, const char *path, uint32_t access, uint32_t share,
                               uint64_t device, uint64_t inode, struct statx *named);

// Deletes a file: 0, 32 when any open holds it (in this process or another),
// else the Win32 code of the failure (2 missing, 5 a folder...).
uint32_t sharedFileDelete(const char *path);

// Renames `from` to `to`, replacing an existing `to` only when `replace` is
// set (else 183). 32 when an open holds either file.
uint32_t sharedFileRename(const char *from, const char *to, bool replace);

// True while some open of the file refuses delete sharing (that is, while
// any open through sharedFileOpen holds it).
bool sharedFileIsHeld(const char *path);

#endif
