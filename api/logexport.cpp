// trvsAddToLog once more under its C++ name, for hosts that were built
// against that form. Kept apart because one translation unit cannot
// declare both forms; it does what the C form does.
#include "api/hostlogtext.h"

__attribute__((visibility("default"))) void trvsAddToLog(const char *text)
{
    try {
        logBoundedText(text);
    } catch (...) {
    }
}
