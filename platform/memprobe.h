// Tests whether memory handed in by a host can be used, without touching it:
// the stand-in for the system's pointer tests. Readability is asked of the
// kernel (a write from the memory into a pipe fails with EFAULT for an
// unreadable page; each thread keeps one pipe); write and execute rights
// come from the process's memory map, asked of the kernel one mapping at a
// time where it answers that, else read from the whole map; a range of
// anonymous memory that the kernel calls readable and writable is not
// probed page by page (a file's pages are, as they may lie past its end).
// Nothing is remembered between two tests. A null pointer is never usable; a size of
// 0 asks nothing else.
#ifndef PLATFORM_MEMPROBE_H
#define PLATFORM_MEMPROBE_H

#include <cstddef>

bool memoryReadable(const void *address, std::size_t size);
bool memoryWritable(const void *address, std::size_t size);
bool memoryExecutable(const void *address);
// True when a NUL-terminated text starts at address and every byte up to
// its NUL, or up to maxLength bytes when no NUL comes first, is readable.
bool stringReadable(const char *address, std::size_t maxLength);

#endif
