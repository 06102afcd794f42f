#include "io/filelog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {

void writeToStderr(const char *text)
{
    std::fprintf(stderr, "%s\n", text);
}

std::atomic<FileLogSink> logSink{writeToStderr};
std::atomic<FileLogSink> errorSink{writeToStderr};

}  // namespace

void setFileLogSink(FileLogSink sink) { logSink = sink != nullptr ? sink : writeToStderr; }

void setFileErrorSink(FileLogSink sink) { errorSink = sink != nullptr ? sink : writeToStderr; }

void fileLog(const char *text) { logSink.load()(text == nullptr ? "" : text); }

void fileLogf(const char *format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    fileLog(line);
}

void fileErrorf(const char *format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    errorSink.load()(line);
}
