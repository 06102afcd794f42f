// The path separator of the machine. Paths are written with '/', an absolute
// path begins with it, and two leading separators start a network-share root
// ("//server/share"). There are no drive letters.
#ifndef PLATFORM_PATHSEP_H
#define PLATFORM_PATHSEP_H

constexpr char kPathSeparator = '/';
constexpr char kPathSeparatorText[] = "/";

inline bool isPathSeparator(char c) { return c == kPathSeparator; }

#endif
