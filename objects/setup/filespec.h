// FileSpec: a file selection (the public trvFileSpec record) expanded into
// a list of files: one folder (optionally with its sub-folders), a file that
// lists folders, a list of folders and a file that lists files, with
// include and exclude name patterns. The index job lists the documents to
// add with it and the search job the unindexed files to search; both read
// the list back, one line a file (see DirSearcher::writeListLine).
//
// A FileSpec owns copies of every list and text the record points to, so it
// never refers to the caller's memory after construction. Nothing is
// reported as an error: unreadable list files are logged and skipped,
// missing listed files are logged and left out, and an abort stops the
// listing with what was written so far.
#ifndef OBJECTS_FILESPEC_H
#define OBJECTS_FILESPEC_H

#include "include/trvdll.h"
#include "objects/status/reportreceiver.h"
#include "objects/containers/stringset.h"
#include "objects/strings/xstring.h"

#include <cstdint>
#include <iosfwd>

struct AbortCheck;

class FileSpec : public trvFileSpec {
public:
    // The abort check may be null; it belongs to the caller and must
    // outlive the FileSpec.
    explicit FileSpec(AbortCheck *abortCheck);
    FileSpec(AbortCheck *abortCheck, const trvFileSpec &spec);
    FileSpec(const FileSpec &) = delete;
    FileSpec &operator=(const FileSpec &) = delete;

    // Copies the record and what it points to.
    void assign(const trvFileSpec &spec);
    void clear();

    // Receives the running count of files found in folders.
    void setCallback(const ReportCallback &callback) { callback_ = callback; }
    // True when the include list is empty or holds one blank pattern.
    bool hasNoIncludeFilters() const;
    // The include list becomes this one pattern.
    void setIncludeFilter(const char *pattern);

    // Writes the list to out and adds the number of files and their total
    // size to the two outputs (clamped at 2^31 - 1). Folders in this order:
    // `dir`, the folders of `dirListName`, those of `dirs`, then the files
    // named in `fileListName` (which bypass the patterns and the callback).
    void listFiles(std::ostream &out, bool withDate, bool withSize, int32_t &fileCount, int32_t &byteTotal);

    // The first folder of `dir` and `dirs` that does not exist, into out
    // (the text as given): true when there is one.
    bool missingFolder(XString &out) const;

    const StringSet &includes() const { return include_; }
    const StringSet &excludes() const { return exclude_; }
    const StringSet &folders() const { return folders_; }

private:
    // The record's pointers to our own copies.
    void pointAtOwnCopies();
    bool aborted() const;

    StringSet include_;
    StringSet exclude_;
    StringSet folders_;
    XString conditions_;    // the file-conditions text
    ReportCallback callback_;
    AbortCheck *abortCheck_;
};

#endif
