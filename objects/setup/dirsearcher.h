// DirSearcher: walks one folder, or a folder tree, and gives the files whose
// bare name or full path an include pattern matches and no exclude pattern
// matches (objects/filtergroup.h). File selection (FileSpec) lists folders
// through it, one line a file.
//
// A folder written with "<+>" at its end (or the three characters double
// quote, plus, double quote) includes its sub-folders, at most kMaxLevels
// levels including the folder itself. Each folder is walked once even when
// links lead to it again, so a link loop ends. Only regular files are
// given: links to files count as their target, devices, pipes and sockets
// are left out. A file whose path holds a control character (a line feed
// above all) or ends with white space cannot be written as a list line; it
// is left out and logged.
//
// A name without '.' is tested with a '.' appended, so "*." selects names
// without an extension. Names are compared without regard to case.
#ifndef OBJECTS_DIRSEARCHER_H
#define OBJECTS_DIRSEARCHER_H

#include "io/filefinder.h"
#include "objects/messages/datetime.h"
#include "objects/setup/filtergroup.h"
#include "objects/status/reportreceiver.h"
#include "objects/strings/xfilename.h"

#include <cstdint>
#include <iosfwd>
#include <set>
#include <utility>

struct AbortCheck;

// listFolder flags
constexpr int32_t kListWithDate = 1;
constexpr int32_t kListWithSize = 2;

class DirSearcher {
public:
    static constexpr int32_t kMaxLevels = 20;

    // The abort check may be null; it belongs to the caller.
    explicit DirSearcher(AbortCheck *abortCheck);
    DirSearcher(const DirSearcher &) = delete;
    DirSearcher &operator=(const DirSearcher &) = delete;

    // Receives the running count of files listed by listFolder.
    void setCallback(const ReportCallback &callback) { callback_ = callback; }
    void addInclude(const char *pattern) { include_.add(pattern); }
    void addExclude(const char *pattern) { exclude_.add(pattern); }
    void resetFilters();

    // 0 with the first file found, -1 when the folder holds none (or cannot
    // be searched).
    int start(const char *folder);
    // The folder a folder text names, made a full path, without its
    // sub-folder mark; recursive tells whether it had one. 0, or -1 for a
    // blank text or a path that does not fit.
    static int folderOf(const char *folder, XFilename &out, bool &recursive);
    // 0 with the next file, -1 when the tree is exhausted.
    int findNext();
    const XFilename &getPath() const { return path_; }
    const DateTime &getDate() const { return date_; }
    // The size, at most 2^31 - 1.
    int32_t getSize() const;

    // Writes a list line for every file of the folder to out and adds the
    // files' count and sizes to the two totals. Stops when the abort check
    // answers non-zero. Nothing for a failed stream or an empty folder text.
    void listFolder(std::ostream &out, const char *folder, int32_t flags, int32_t &count, int32_t &bytes);
    // listFolder for each non-empty line (at most 511 characters) of in.
    void listFolderList(std::ostream &out, std::istream &in, int32_t flags, int32_t &count, int32_t &bytes);

    // One list line: with kListWithDate "MM/DD/YYYY HH:MM:SS ", with
    // kListWithSize the size and a blank, then the path and a line feed.
    static void writeListLine(std::ostream &out, int32_t flags, const DateTime &date, int64_t size,
                              const char *path);
    // False for a path that a list line cannot carry (see above).
    static bool fitsListLine(const char *path);
    // Adds to a 32-bit total without wrapping.
    static void addClamped(int32_t &total, int64_t value);

private:
    int openLevel(const char *folder);
    void advance();
    // Takes the current entry as the candidate: true when it is accepted.
    bool testFile(const FindFileInfo &entry);
    // True when the folder was not walked before (it is then marked).
    bool firstVisit(const char *folder);

    int32_t recursive_;
    FileFinder finders_[kMaxLevels];
    int32_t state_;         // 0 an entry is current at this level, -1 exhausted
    int32_t depth_;
    FilterGroup include_;
    FilterGroup exclude_;
    XFilename path_;
    DateTime date_;
    int64_t size_;
    ReportCallback callback_;
    AbortCheck *abortCheck_;
    std::set<std::pair<uint64_t, uint64_t>> visited_;   // device and inode of walked folders
};

#endif
