// ReplacementFile: a new version of a file, written beside it and put in
// its place by one rename, so that a failure at any step leaves the old
// file whole and nothing half-written behind. The settings files the
// engine rewrites in full (the index library, the user thesaurus) are
// saved through it.
#ifndef IO_REPLACEMENTFILE_H
#define IO_REPLACEMENTFILE_H

#include "io/iofile.h"
#include "objects/strings/xfilename.h"

class ReplacementFile {
public:
    ReplacementFile() = default;
    // Removes the new file when it was not committed.
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile &) = delete;
    ReplacementFile &operator=(const ReplacementFile &) = delete;

    // Creates the new file, exclusively: `target` with its extension
    // replaced by `tempExtension`, or `target` and a '~' when that is null.
    // A name left by an earlier, broken save is passed over for a numbered
    // one, never reused. 0, or -1 with nothing created.
    int open(const char *target, const char *tempExtension = nullptr);
    // The new file, to write the whole new version into. REQUIRES: open
    // gave 0.
    IOFile &file() { return file_; }
    // Flushes the new file, commits it to disk, closes it and renames it
    // over the target. 0, or -1 with the new file removed and the target as
    // it was (also when another open holds the target).
    int commit();

private:
    IOFile file_;
    XFilename target_;
    XFilename temp_;
    bool open_ = false;
};

#endif
