/*
 * Passes file-layer messages to one of two process-wide sinks, formatting the printf-style ones
 * into a fixed buffer first. The sinks are atomic function pointers, so one thread can replace a
 * sink while another is logging.
 */
#include "io/filelog.h"

#include "objects/messages/debuglog.h"
#include "objects/messages/messagehandler.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {

void toDebugLog(const char *text) { logEvent(text); }

void toErrorChannel(const char *text) { errorHandler.show(text); }

std::atomic<FileLogSink> logSink{toDebugLog};
std::atomic<FileLogSink> errorSink{toErrorChannel};

// The formatted line, cut at 1023 bytes, to the sink.
__attribute__((format(printf, 2, 0)))
void sendFormatted(FileLogSink sink, const char *format, va_list args)
{
    char line[1024];
    std::vsnprintf(line, sizeof line, format, args);
    sink(line);
}

}  // namespace

void setFileLogSink(FileLogSink sink) { logSink = sink != nullptr ? sink : toDebugLog; }

void setFileErrorSink(FileLogSink sink) { errorSink = sink != nullptr ? sink : toErrorChannel; }

// The text skips vsnprintf, so it is not cut at 1023 bytes and a '%' in it is not read as a format
// here.
void fileLog(const char *text) { logSink.load()(text == nullptr ? "" : text); }

void fileLogf(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    sendFormatted(logSink.load(), format, args);
    va_end(args);
}

void fileErrorf(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    sendFormatted(errorSink.load(), format, args);
    va_end(args);
}
