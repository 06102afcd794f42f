// Whether two paths name the same folder, or one lies above the other, on
// this file system: both are made absolute and their symbolic links
// resolved as far as they exist. Compression uses it to keep its temporary
// folder out of the index, the merge to refuse a folder listed twice, and
// the work folder to tell what lies inside it.
#ifndef IO_PATHIDENTITY_H
#define IO_PATHIDENTITY_H

#include <string>

// The path absolute, its links resolved as far as it exists, its "." and
// ".." folded and without a trailing separator ("/" stays "/").
std::string comparablePath(const char *path);
// True when the two comparable paths are the same or `upper` is a folder
// above `lower`.
bool isSameOrAbove(const std::string &upper, const std::string &lower);

#endif
