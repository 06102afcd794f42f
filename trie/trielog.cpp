/*
 * Formats error texts into a stack buffer, cut at 599 characters, for the error channel and
 * forwards debug notes unformatted.
 */
#include "trie/trielog.h"

#include "objects/messages/debuglog.h"
#include "objects/messages/messagehandler.h"

#include <cstdarg>
#include <cstdio>

void trieShowError(const char *format, ...)
{
    char text[600];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    errorHandler.show(text);
}

void trieDebugLog(const char *text)
{
    debugLog(text);
}
