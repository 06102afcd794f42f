/*
 * Keeps a block of the source in the buffer and fetches the next one when refill is called.
 * nextOffset_ marks where the next block starts, and endOfData_ stops further reads until seek
 * clears it. IsInputFile opens its own source first and then attaches to it.
 */
#include "import/bufferedisource.h"

BufferedISource::BufferedISource(const trvInputSource &source, int32_t bufferSize)
    : CharReadBuffer(bufferSize > 0 ? bufferSize : 512), reader_(source)
{
    left_ = 0;
    readPos_ = 0;
}

BufferedISource::BufferedISource(int32_t bufferSize) : CharReadBuffer(bufferSize > 0 ? bufferSize : 512)
{
    left_ = 0;
    readPos_ = 0;
}

BufferedISource::~BufferedISource() = default;

void BufferedISource::attach(const trvInputSource &source)
{
    reader_.attach(source);
    rewind();
}

int BufferedISource::refill()
{
    if (endOfData_)
        return -1;
    readPos_ = 0;
    left_ = 0;
    reader_.seek(nextOffset_);
    const int32_t got = reader_.read(data_, capacity_);
    if (got > 0) {
        left_ = got;
        nextOffset_ += got;
        return 0;
    }
    endOfData_ = 1;
    return -1;
}

int32_t BufferedISource::tell() const { return reader_.tell() + readPos_; }

int BufferedISource::seek(int32_t offset)
{
    if (offset < 0 || offset > reader_.getSize())
        return -1;
    clear();
    readPos_ = 0;
    // Cleared before refill, which would otherwise return at once.
    endOfData_ = 0;
    nextOffset_ = offset;
    // An offset equal to the size still gives 0: refill's result is not passed on.
    refill();
    return 0;
}

IsInputFile::IsInputFile() : BufferedISource(kBufferSize) {}

IsInputFile::~IsInputFile() { close(); }

int IsInputFile::open(const char *name)
{
    source_.close();
    if (source_.open(name) != 0)
        return -1;
    attach(*source_.getSource());
    return 0;
}

void IsInputFile::close() { source_.close(); }
