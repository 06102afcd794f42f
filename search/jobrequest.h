// The text a search job asks for, as every part of a search reads it.
#ifndef SEARCH_JOBREQUEST_H
#define SEARCH_JOBREQUEST_H

#include "include/trvdll.h"

#include <cstddef>
#include <string>

// The longest request2 read: one character beyond what a search takes, so
// that an overlong request is still seen as one.
constexpr std::size_t kJobRequestLimit = 8193;

// request2 when the job has one, else the record's own request field; each
// is read up to its NUL but never beyond its limit (kJobRequestLimit, or
// the field's size), so a text without its NUL is cut there. The job is
// not written.
std::string jobRequestText(const trvSearchJob &job);

#endif
