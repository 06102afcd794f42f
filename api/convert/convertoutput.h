// ConvertOutput: where a conversion's HTML goes, chosen from the job in
// this order: the caller's buffer, a file, the caller's text function, and
// without any of them the file "~ERROR.TMP" in the current folder. It owns
// the stream the converters write to and ends it: the buffer is
// terminated, the file closed, the text function given its last chunk.
//
// The caller's buffer receives at most outputBufSize - 1 bytes and a NUL
// after the last; a buffer of 0 bytes receives nothing, one of 1 byte only
// the NUL. What does not fit is dropped.
#ifndef API_CONVERT_CONVERTOUTPUT_H
#define API_CONVERT_CONVERTOUTPUT_H

#include "trvdll.h"

#include <cstdint>
#include <memory>
#include <ostream>

class ConvertOutput {
public:
    ConvertOutput();
    ~ConvertOutput();   // finish()
    ConvertOutput(const ConvertOutput &) = delete;
    ConvertOutput &operator=(const ConvertOutput &) = delete;

    // Chooses and opens the output of the job. 0, or -1 after the log line
    // "Unable to create output file " and the name when the output file
    // (or "~ERROR.TMP") cannot be created; the stream then drops what it is
    // given.
    int open(const trvFileConvertJob &job);
    // The stream to write to; usable (dropping everything) also after a
    // failed open.
    std::ostream &stream() { return *stream_; }
    // Writes the NUL into the caller's buffer behind what it holds; the
    // stream stays usable. Nothing for other outputs.
    void terminateBuffer();
    // Ends the output: the buffer terminated, the file flushed and closed,
    // the text function's last chunk delivered. 0, or -1 when a file could
    // not be written completely. Later calls give the first answer.
    int finish();

    // Bytes the caller's buffer holds before its NUL.
    int64_t bufferBytes() const;

private:
    class BufferSink;
    class FileSink;

    std::unique_ptr<std::streambuf> sink_;
    std::unique_ptr<std::ostream> stream_;
    BufferSink *buffer_ = nullptr;  // the sink when it is the caller's buffer
    FileSink *file_ = nullptr;      // the sink when it is a file
    bool finished_ = false;
    int result_ = 0;
};

#endif
