/*
 * Reads a document through the callbacks of a source record that the reader holds by value. attach
 * decides whether that record is kept or cleared, seek records the position and passes it on, and
 * read uses the record's size and that position to limit what it asks of the callback.
 */
#include "objects/memory/trvinputsourcereader.h"

#include <cstring>

trvInputSourceReader::trvInputSourceReader() = default;

trvInputSourceReader::trvInputSourceReader(const trvInputSource &source)
{
    // Through the virtual table, as the record's owner expects; in a
    // constructor that reaches this class's own attach.
    this->attach(source);
}

trvInputSourceReader::~trvInputSourceReader() = default;

void trvInputSourceReader::attach(const trvInputSource &newSource)
{
    if (newSource.isValid())
        source = newSource;
    else
        source.clear();
    position = 0;
}

void trvInputSourceReader::getFileInfo(trvFileInfo &info) const
{
    const char *name = source.name ? source.name : "";
    // strnlen looks no further than the field, so a result equal to the field size means the name
    // does not fit with its terminator.
    const std::size_t length = strnlen(name, sizeof info.filename);
    if (length < sizeof info.filename) {
        std::memcpy(info.filename, name, length);
        info.filename[length] = '\0';
    } else {
        info.filename[0] = '\0';
    }
    const std::size_t shown = length < sizeof info.displayName ? length : sizeof info.displayName - 1;
    std::memcpy(info.displayName, name, shown);
    info.displayName[shown] = '\0';
    info.modified = source.modified;
    info.created = source.created;
    info.size = static_cast<uint32_t>(source.size);
    info.title[0] = '\0';
}

void trvInputSourceReader::seek(int32_t newPosition)
{
    position = newPosition;
    if (source.seek != nullptr)
        source.seek(source.userData, newPosition);
}

int32_t trvInputSourceReader::read(void *buffer, int32_t count)
{
    // Widened to 64 bits so that a negative position cannot overflow the subtraction. With size
    // 100 and position 90, a request for 20 bytes becomes 10.
    const int64_t left = static_cast<int64_t>(source.size) - position;
    int64_t n = count;
    if (n > left)
        n = left;
    if (n <= 0 || source.read == nullptr || buffer == nullptr || position < 0)
        return 0;
    const int32_t got = source.read(source.userData, buffer, static_cast<int32_t>(n));
    // A source that claims more than it was asked for would make callers
    // read past their buffers.
    return got > n ? static_cast<int32_t>(n) : got;
}
