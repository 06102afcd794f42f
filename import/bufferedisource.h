// BufferedISource: a sequential character buffer (CharReadBuffer) over any
// trvInputSource record, refilled block by block through the record's
// callbacks. IsInputFile is one that opens a named file itself.
#ifndef IMPORT_BUFFEREDISOURCE_H
#define IMPORT_BUFFEREDISOURCE_H

#include "import/inputsourceex.h"
#include "io/inputbuffer.h"
#include "objects/memory/safenew.h"
#include "objects/memory/trvinputsourcereader.h"

#include <cstdint>

class BufferedISource : public CharReadBuffer, public SafeObject {
public:
    BufferedISource(const trvInputSource &source, int32_t bufferSize);
    explicit BufferedISource(int32_t bufferSize);
    ~BufferedISource() override;

    // Attaches a copy of the record and rewinds.
    void attach(const trvInputSource &source);
    // 0 when bytes came, -1 at the end of the data (and from then on until
    // the buffer is repositioned).
    int refill() override;
    // Offset of the next byte.
    int32_t tell() const;
    // 0, or -1 for a negative offset or one past the data.
    int seek(int32_t offset);
    int rewind() { return seek(0); }

    trvInputSourceReader &reader() { return reader_; }

private:
    int32_t endOfData_ = 0;
    int32_t nextOffset_ = 0;
    trvInputSourceReader reader_;
};

class IsInputFile : public BufferedISource {
public:
    static constexpr int32_t kBufferSize = 2048;

    IsInputFile();
    ~IsInputFile() override;

    // 0, or -1 (the reason in source().errorText()).
    int open(const char *name);
    void close();
    InputSourceEx &source() { return source_; }

private:
    InputSourceEx source_;
};

#endif
