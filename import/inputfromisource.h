// InputFromISource: an input buffer (IOBuffer, 512 bytes) over a document
// delivered through a trvInputSource record. The viewer registry reads
// signatures through it and the built-in importers read their documents
// through it. It only reads: writing a block and opening fail.
#ifndef IMPORT_INPUTFROMISOURCE_H
#define IMPORT_INPUTFROMISOURCE_H

#include "io/iobuffer.h"
#include "objects/memory/safenew.h"
#include "objects/memory/trvinputsourcereader.h"

#include <cstdint>

class InputFromISource : public IOBuffer, public SafeObject {
public:
    static constexpr int32_t kBufferSize = 512;

    // Attaches a copy of the record (an invalid record reads as empty). The
    // buffer is open for reading (getMode() kModeRead) over a valid record.
    explicit InputFromISource(const trvInputSource &source, int32_t bufferSize = kBufferSize);
    // The buffer for a reader that goes through a document of that size
    // from its start: the whole document in one block up to 64 KiB, and
    // kBufferSize at least.
    static int32_t sequentialBufferSize(int32_t documentSize);
    ~InputFromISource() override;

    int readBlock(int32_t position) override;
    int32_t writeBlock(int32_t position, int32_t n) override;
    int open(const char *path, int32_t mode) override;
    int close() override { return 0; }
    void getDateTime(DateTime &out) override;
    const char *getName() override;
    void getFileInfo(trvFileInfo &info) override;
    int truncate() { return 0; }

    trvInputSourceReader &reader() { return reader_; }

private:
    trvInputSourceReader reader_;
};

#endif
