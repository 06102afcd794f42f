// A host's line for the debug log, measured only as far as it was shown
// readable. Apart from the export frame so that the C++ form of
// trvsAddToLog (api/logexport.cpp), which must not see the C declarations,
// shares it.
#ifndef API_HOSTLOGTEXT_H
#define API_HOSTLOGTEXT_H

#include <cstdint>

// The longest text a host hands the log or the set-up in one piece.
constexpr int32_t kMaxLogText = 8192;

// One line of a host into the debug log: the text up to its NUL, and at
// most its first kMaxLogText characters; nothing for a pointer that cannot
// be read.
void logBoundedText(const char *text);

#endif
