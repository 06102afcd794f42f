/*
 * Routes a conversion's text to one of three destinations behind a single std::ostream. open()
 * installs the sink and a stream over it, writers use that stream, and finish() flushes,
 * terminates or closes, then drops the stream. The buffer and file sinks are owned by sink_, while
 * buffer_ and file_ merely point into it to reach operations that std::streambuf lacks.
 */
#include "api/convert/convertoutput.h"

#include "api/convert/cbostream.h"
#include "io/iofile.h"
#include "io/openmode.h"
#include "objects/messages/debuglog.h"

#include <streambuf>

namespace {

constexpr const char *kErrorFile = "~ERROR.TMP";

} // namespace

// The caller's buffer: a put area one byte short of it, so the NUL always
// fits; a full area refuses further characters.
class ConvertOutput::BufferSink : public std::streambuf {
public:
    BufferSink(char *buffer, uint32_t size) : buffer_(buffer), size_(size)
    {
        // With size 10 the put area takes nine characters, leaving the tenth byte for the NUL.
        if (buffer_ != nullptr && size_ > 0)
            setp(buffer_, buffer_ + (size_ - 1));
        else
            setp(nullptr, nullptr);
    }
    void terminate()
    {
        // The write position doesn't move, so text written later overwrites this NUL and a further
        // call must place a new one.
        if (buffer_ != nullptr && size_ > 0)
            *pptr() = '\0';
    }
    int64_t used() const { return pptr() - pbase(); }

protected:
    // Returning eof makes the stream set its badbit, after which it ignores further writes instead
    // of reaching past the area.
    int_type overflow(int_type) override { return traits_type::eof(); }

private:
    char *buffer_;
    uint32_t size_;
};

// A file written through the engine's file layer.
class ConvertOutput::FileSink : public std::streambuf {
public:
    FileSink() : file_(kBlockSize) { setp(block_, block_ + kBlockSize); }
    int open(const char *name) { return file_.open(name, kModeCreateTruncate); }
    int close()
    {
        // The file is closed even when the last block could not be written; either failure gives
        // -1.
        const int synced = sync();
        const int closed = file_.close();
        return synced == 0 && closed == 0 && !failed_ ? 0 : -1;
    }

protected:
    int sync() override
    {
        const auto n = static_cast<int32_t>(pptr() - pbase());
        // A failed write stays recorded in failed_, since the block is emptied regardless and its
        // text is lost.
        if (n > 0 && file_.write(pbase(), n) != 0)
            failed_ = true;
        setp(block_, block_ + kBlockSize);
        return failed_ ? -1 : 0;
    }
    int_type overflow(int_type c) override
    {
        if (sync() != 0)
            return traits_type::eof();
        // The block was just emptied, so the character that did not fit now goes in first. An eof
        // argument only asks for the flush.
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }

private:
    static constexpr int32_t kBlockSize = 4096;
    IOFile file_;
    char block_[kBlockSize];
    bool failed_ = false;
};

ConvertOutput::ConvertOutput() : stream_(new std::ostream(nullptr)) {}

ConvertOutput::~ConvertOutput() { finish(); }

int ConvertOutput::open(const trvFileConvertJob &job)
{
    if (job.outputBuf != nullptr) {
        buffer_ = new BufferSink(static_cast<char *>(job.outputBuf), job.outputBufSize);
        sink_.reset(buffer_);
        stream_.reset(new std::ostream(sink_.get()));
        return 0;
    }
    const char *fileName = job.outputFile;
    if (fileName == nullptr) {
        if (job.outputFunction != nullptr) {
            stream_.reset(new cbostream(job.outputFunction, job.outputFunctionData));
            return 0;
        }
        logEvent("Invalid output specification in trvFileConvertJob");
        fileName = kErrorFile;
    }
    std::unique_ptr<FileSink> file(new FileSink);
    if (file->open(fileName) != 0) {
        debugLog("Unable to create output file ", fileName);
        result_ = -1;
        return -1;
    }
    // The raw pointer is taken before the move, which leaves file null.
    file_ = file.get();
    sink_ = std::move(file);
    stream_.reset(new std::ostream(sink_.get()));
    return 0;
}

void ConvertOutput::terminateBuffer()
{
    if (buffer_ != nullptr)
        buffer_->terminate();
}

int ConvertOutput::finish()
{
    if (finished_)
        return result_;
    // Set before the work, so the destructor's call after an explicit finish() does nothing more.
    finished_ = true;
    // The flush must come before the file is closed and the stream replaced, as both still rely on
    // the current sink.
    stream_->flush();
    terminateBuffer();
    if (file_ != nullptr && file_->close() != 0)
        result_ = -1;
    // A text function receives its last chunk when its stream goes.
    stream_.reset(new std::ostream(nullptr));
    return result_;
}

int64_t ConvertOutput::bufferBytes() const { return buffer_ != nullptr ? buffer_->used() : 0; }
