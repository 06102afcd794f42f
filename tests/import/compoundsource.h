// Compound files for the tests and fuzz targets of the compound-file
// reader: bytes held in memory as an open random-access source, and a walk
// that opens every member and reads it to its end the way the importer
// does, catching the reader's errors.
#ifndef TESTS_IMPORT_COMPOUNDSOURCE_H
#define TESTS_IMPORT_COMPOUNDSOURCE_H

#include "import/office/compoundfile.h"
#include "import/office/inputfromcf.h"
#include "io/iobuffer.h"
#include "io/openmode.h"

#include <cstring>
#include <string>

namespace compoundtest {

// An open, read-only source over a copy of the bytes.
class BytesSource : public IOBuffer {
public:
    explicit BytesSource(const std::string &bytes, int32_t blockSize = 4096) : IOBuffer(blockSize), data_(bytes)
    {
        restart();
        length_ = static_cast<int32_t>(data_.size());
        blockStart_ = -1;
        mode_ = kModeRead;
        seek(0);
    }
    int readBlock(int32_t position) override
    {
        std::memset(buffer_, 0, static_cast<size_t>(bufferSize_));
        if (position >= 0 && static_cast<size_t>(position) < data_.size()) {
            const size_t n = std::min(data_.size() - static_cast<size_t>(position), static_cast<size_t>(bufferSize_));
            std::memcpy(buffer_, data_.data() + position, n);
        }
        return 0;
    }
    int32_t writeBlock(int32_t, int32_t) override { return -1; }
    int open(const char *, int32_t) override { return -1; }
    void getDateTime(DateTime &) override {}
    const char *getName() override { return "memory.cfb"; }
    int close() override { return 0; }

private:
    std::string data_;
};

// What a walk over a file found.
struct Walk {
    bool opened = false;
    std::string error;       // the CompoundFileError met, "" for none
    int32_t members = 0;
    int64_t bytesRead = 0;
};

// Opens the file over the bytes, reads every member to its end, seeks
// into each and back; stops at the first CompoundFileError.
inline Walk walkCompound(const std::string &bytes)
{
    Walk walk;
    BytesSource source(bytes);
    try {
        CompoundFile file(source);
        walk.opened = file.isOk();
        if (!walk.opened)
            return walk;
        walk.members = file.getMemberCount();
        for (int32_t m = 0; m < file.getMemberCount(); ++m) {
            InputFromCF stream;
            if (stream.openMember(file, m) != 0)
                continue;
            char block[1000];
            int32_t n;
            while ((n = stream.read(block, sizeof block)) > 0)
                walk.bytesRead += n;
            stream.seek(stream.getLength() / 2);
            stream.getc();
            stream.seek(1);
            stream.getPrev();
            stream.close();
        }
    } catch (const CompoundFileError &e) {
        walk.error = e.getMessage();
    }
    return walk;
}

}  // namespace compoundtest

#endif
