#include "import/inputfromisource.h"

#include "io/openmode.h"

#include <cstring>

InputFromISource::InputFromISource(const trvInputSource &source, int32_t bufferSize)
    : IOBuffer(bufferSize > 0 ? bufferSize : kBufferSize), reader_(source)
{
    length_ = reader_.getSize() > 0 ? reader_.getSize() : 0;
    // Open for reading from the start: readers that check a source's mode
    // before reading (the compound-file reader) take it as they take a
    // file. An invalid record stays closed.
    if (reader_.getSource()->read != nullptr)
        mode_ = kModeRead;
}

InputFromISource::~InputFromISource() = default;

int32_t InputFromISource::sequentialBufferSize(int32_t documentSize)
{
    constexpr int32_t kLargest = 64 * 1024;
    if (documentSize >= kLargest)
        return kLargest;
    // A block one byte longer than the document: its end is found without
    // a second read.
    const int32_t rounded = (documentSize + kBufferSize) / kBufferSize * kBufferSize;
    return rounded < kBufferSize ? kBufferSize : rounded;
}

int InputFromISource::readBlock(int32_t position)
{
    std::memset(buffer_, 0, static_cast<std::size_t>(bufferSize_));
    if (position < 0 || position > length_)
        return -1;
    reader_.seek(position);
    const int32_t got = reader_.read(buffer_, bufferSize_);
    return got < 0 ? -1 : 0;
}

int32_t InputFromISource::writeBlock(int32_t, int32_t) { return -1; }

int InputFromISource::open(const char *, int32_t) { return -1; }

void InputFromISource::getDateTime(DateTime &out) { out.fromPacked(reader_.getModified()); }

const char *InputFromISource::getName() { return reader_.getName() != nullptr ? reader_.getName() : ""; }

void InputFromISource::getFileInfo(trvFileInfo &info) { reader_.getFileInfo(info); }
