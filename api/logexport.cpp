// trvsAddToLog once more under its C++ name, for hosts that were built
// against that form. Kept apart because one translation unit cannot
// declare both forms; it does what the C form does.
#include "objects/memory/paramcheck.h"
#include "objects/messages/debuglog.h"

__attribute__((visibility("default"))) void trvsAddToLog(const char *text)
{
    try {
        if (!isBadStringPtr(text, 8192))
            logEvent(text);
    } catch (...) {
    }
}
