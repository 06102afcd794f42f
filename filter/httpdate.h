// HTTP dates, read in the three forms HTTP allows (RFC 1123
// "Sun, 06 Nov 1994 08:49:37 GMT", RFC 850 "Sunday, 06-Nov-94 08:49:37 GMT",
// asctime "Sun Nov  6 08:49:37 1994") and written in the first. Times are
// unsigned 32-bit seconds since 1970-01-01 00:00 UTC, which reach into 2106.
#ifndef FILTER_HTTPDATE_H
#define FILTER_HTTPDATE_H

#include <cstdint>
#include <string>

// The time of `text`, or 0 (no date) for an empty text, a text that does
// not have one of the forms, a month that is not one of the twelve English
// abbreviations, a field out of its range, a word longer than 11
// characters, or a time the 32-bit value cannot hold. Letter case does not
// matter; the weekday is not checked.
uint32_t ParseHttpDate(const std::string &text);

// "%a, %d %b %Y %H:%M:%S GMT" of `time` in UTC, with English names whatever
// the process locale.
std::string FormatHttpDate(uint32_t time);

#endif
