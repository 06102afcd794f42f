// Directory enumeration by a wildcard pattern ("folder/name*.txt") and the
// single-path questions built on it. A pattern whose name part has no '*'
// or '?' names one entry exactly; wildcards match names without regard to
// case, and "*.*" matches every name. Entries come in byte order of their
// names, so listings and indexes are the same on every run. File selection,
// the system services and the debug log's folder listings use it.
#ifndef IO_FILEFINDER_H
#define IO_FILEFINDER_H

#include "objects/messages/datetime.h"
#include "objects/strings/xfilename.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// One entry found.
struct FindFileInfo {
    FindFileInfo();
    void clear();
    void assign(const FindFileInfo &other);
    FindFileInfo(const FindFileInfo &other);
    FindFileInfo &operator=(const FindFileInfo &other);

    XFilename path;            // the search's folder prefix and the name
    XFilename name;            // the name (there are no short names here)
    uint32_t size;             // low 32 bits of the size
    DateTime modified;         // last write, local time
    DateTime created;          // status change: there is no creation time
    DateTime lastAccess;
    uint8_t folder;
    uint8_t hidden;            // names that begin with '.', but not "." and ".."
    uint8_t system;            // never set on this machine
    uint8_t readOnly;          // the owner may not write it
    uint8_t archive;           // set for files
};

class FileFinder {
public:
    FileFinder();
    ~FileFinder();
    FileFinder(const FileFinder &) = delete;
    FileFinder &operator=(const FileFinder &) = delete;

    // Files only (folders skipped; hidden files returned). 0 with the first
    // entry current, -1 when nothing matches.
    int findFirst(const char *pattern);
    // Files and folders, "." and ".." included.
    int findFirstAll(const char *pattern);
    // 0 with the next entry current, -1 at the end or without a search.
    int findNext();
    void close();

    const FindFileInfo &current() const { return current_; }
    void getPath(XString &out) const { out = current_.path; }
    void getName(XString &out) const { out = current_.name; }
    bool isFolder() const { return current_.folder != 0; }
    uint32_t size() const { return current_.size; }
    void modified(DateTime &out) const { out.assign(current_.modified); }
    bool isDotEntry() const;

    // findFirstAll on the path and a copy of its first entry; 0 or -1.
    static int getFileInfo(const char *path, FindFileInfo &out);

private:
    int start(const char *pattern);
    bool fill(const std::string &entryName);
    bool accepted() const;

    uint8_t includeFolders_;
    uint8_t includeHidden_;
    uint8_t includeSystem_;
    bool searching_;
    std::vector<std::string> names_;   // the matching names, sorted
    std::size_t next_;                 // index of the next name to fill
    XFilename prefix_;                 // the folder part with its separator
    FindFileInfo current_;
};

// True when the pattern finds an entry (an existing folder counts).
bool fileExists(const char *path);

#endif
