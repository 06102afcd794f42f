#include "objects/memory/paramcheck.h"

#include <cstddef>

#include "platform/memprobe.h"

namespace {

std::size_t sizeOf(int32_t size) { return size > 0 ? static_cast<std::size_t>(size) : 0; }

}  // namespace

bool isBadReadPtr(const void *pointer, int32_t size) {
    return !memoryReadable(pointer, sizeOf(size));
}

bool isBadWritePtr(void *pointer, int32_t size) {
    return !memoryWritable(pointer, sizeOf(size));
}

bool isBadStringPtr(const char *pointer, int32_t maxLength) {
    return !stringReadable(pointer, sizeOf(maxLength));
}

bool isBadPathPtr(const char *pointer) { return isBadStringPtr(pointer, kMaxPathLength); }

bool isBadCodePtr(const void *pointer) { return !memoryExecutable(pointer); }
