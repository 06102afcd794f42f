#include "io/filelog.h"

#include "objects/debuglog.h"
#include "objects/messagehandler.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {

void toDebugLog(const char *text) { logEvent(text); }

void toErrorChannel(const char *text) { errorHandler.show(text); }

std::atomic<FileLogSink> logSink{toDebugLog};
std::atomic<FileLogSink> errorSink{toErrorChannel};

}  // namespace

void setFileLogSink(FileLogSink sink) { logSink = sink != nullptr ? sink : toDebugLog; }

void setFileErrorSink(FileLogSink sink) { errorSink = sink != nullptr ? sink : toErrorChannel; }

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
