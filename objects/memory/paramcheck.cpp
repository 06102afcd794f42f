/*
 * Turns signed sizes into unsigned ones and asks the memory probes about the range; text is
 * measured only after its probe succeeds.
 */
#include "objects/memory/paramcheck.h"

#include <cstddef>
#include <cstring>

#include "platform/memprobe.h"

namespace {

// A negative size would convert to a huge unsigned one, so it counts as 0.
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

int32_t checkedTextLength(const char *pointer, int32_t maxLength) {
    if (maxLength < 0 || isBadStringPtr(pointer, maxLength))
        return -1;
    // Readable up to its NUL or up to maxLength characters: never further.
    return static_cast<int32_t>(strnlen(pointer, sizeOf(maxLength)));
}

bool isGoodText(const char *pointer, int32_t maxLength) {
    const int32_t length = checkedTextLength(pointer, maxLength);
    // With maxLength 4, "abc" gives 3 and passes; "abcd" gives 4, no NUL seen, and fails, as does
    // -1.
    return length >= 0 && length < maxLength;
}

bool isBadCodePtr(const void *pointer) { return !memoryExecutable(pointer); }
