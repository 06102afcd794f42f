// Where the file layer sends its log lines and its error reports: by default
// the debug log (logEvent) and the error channel (errorHandler). Each goes
// through one replaceable function, so tests can capture or silence them.
#ifndef IO_FILELOG_H
#define IO_FILELOG_H

using FileLogSink = void (*)(const char *text);

// Replaces the sinks; null restores the default.
void setFileLogSink(FileLogSink sink);
void setFileErrorSink(FileLogSink sink);

// A line for the debug log.
void fileLog(const char *text);
// printf-style line for the debug log. REQUIRES: format is our own literal.
void fileLogf(const char *format, ...) __attribute__((format(printf, 1, 2)));
// An error report for the error channel (also a log line).
void fileErrorf(const char *format, ...) __attribute__((format(printf, 1, 2)));

#endif
