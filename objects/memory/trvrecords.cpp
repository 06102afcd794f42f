// The C++ members of the public records that are not inline in trvdll.h.
#include "trvdll.h"

#include "objects/memory/enginealloc.h"
#include "objects/memory/paramcheck.h"

#include <cstring>

// attach in the reader relies on this test before it keeps a record, since seek and read later
// call these pointers.
bool trvInputSource::isValid() const
{
    return !isBadCodePtr(reinterpret_cast<const void *>(seek)) &&
           !isBadCodePtr(reinterpret_cast<const void *>(read));
}

trvRetrievedFileTable::trvRetrievedFileTable(int32_t capacity)
    : fileTable(nullptr), sortOrder(nullptr), maxCount(0), count(0)
{
    // Zero and negative capacities become one item, which also keeps the conversion to an unsigned
    // size from wrapping.
    if (capacity < 1)
        capacity = 1;
    const std::size_t n = static_cast<std::size_t>(capacity);
    // Zero-filled blocks: every item starts with a cleared date.
    fileTable = static_cast<trvRetrievedFileItem *>(
        engineAlloc(n * sizeof(trvRetrievedFileItem), "objects/TRVRECORDS", __LINE__));
    sortOrder = static_cast<int32_t *>(engineAlloc(n * sizeof(int32_t), "objects/TRVRECORDS", __LINE__));
    // Both arrays exist or neither does. maxCount stays 0 after a failure, so getItem refuses
    // every index.
    if (fileTable == nullptr || sortOrder == nullptr) {
        engineFree(fileTable);
        engineFree(sortOrder);
        fileTable = nullptr;
        sortOrder = nullptr;
        return;
    }
    maxCount = capacity;
}

trvRetrievedFileTable::~trvRetrievedFileTable()
{
    engineFree(fileTable);
    engineFree(sortOrder);
    fileTable = nullptr;
    sortOrder = nullptr;
    maxCount = 0;
}

trvRetrievedFileItem *trvRetrievedFileTable::getItem(int32_t i) const
{
    if (i < 0 || i >= count || i >= maxCount || fileTable == nullptr || sortOrder == nullptr)
        return nullptr;
    // The index is a place in the sorted order, not in the table: when sortOrder[0] is 5,
    // getItem(0) returns fileTable[5].
    const int32_t item = sortOrder[i];
    if (item < 0 || item >= maxCount)
        return nullptr;
    return &fileTable[item];
}

void ViewerTextBlock::assign(const ViewerTextBlock &other)
{
    uint32_t n = other.length;
    // The copy is cut to this block's own room: 300 bytes into a buffer of 256 leave length at
    // 256.
    if (n > bufferSize)
        n = bufferSize;
    if (buffer == nullptr || other.buffer == nullptr)
        n = 0;
    // memmove, because two different start addresses can still lie in overlapping memory.
    if (n > 0 && buffer != other.buffer)
        std::memmove(buffer, other.buffer, n);
    length = n;
    progress = other.progress;
    bookMark = other.bookMark;
}
