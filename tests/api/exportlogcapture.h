// What the export tests hear of the debug log: every entry the engine hands
// the host's log callback, in order, so a test can look for a line or hold
// the whole frame of a call against the interface's texts.
#ifndef TESTS_API_EXPORTLOGCAPTURE_H
#define TESTS_API_EXPORTLOGCAPTURE_H

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

inline std::vector<std::string> logLines;

// The log callback (trvLogFn) that fills logLines.
inline void collectLog(void *, int32_t, const char *text)
{
    logLines.emplace_back(text);
}

inline bool logged(const std::string &line)
{
    return std::find(logLines.begin(), logLines.end(), line) != logLines.end();
}

#endif
