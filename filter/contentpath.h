// Keeps every local path the filter builds from outside text inside the
// viewer's content root, and decides which local files may be handed to the
// desktop to open.
#ifndef FILTER_CONTENTPATH_H
#define FILTER_CONTENTPATH_H

#include <string>

// Joins `root` (absolute, ending with '/') and `part` (text from a request
// or the catalogue; '\' counts as '/'), and checks that the result stays
// inside the root: `part`, with its percent escapes decoded, may hold no ".."
// segment, NUL, drive ("c:") or two-separator prefix, and the joined path,
// with every symbolic link resolved, must lie inside the resolved root. When
// the path exists, `resolved` receives its resolved form; when it does not,
// the call fails if `mustExist`, else `resolved` receives the joined path.
// False also for an empty or relative root.
bool ResolveContentPath(const std::string &root, const std::string &part, bool mustExist,
                        std::string &resolved);

// True when `part` holds no separator, NUL or ".." segment of its own: a
// single name (such as a catalogue extension) that cannot leave a folder.
bool IsPlainName(const std::string &part);

// True when the resolved path names a regular file that is not a program:
// no execute permission for anyone and no extension of a program or script
// (".exe", ".dll", ".desktop" ...).
bool IsOpenableDocument(const std::string &resolvedPath);

#endif
