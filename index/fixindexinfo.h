// The undo record of an update and its repair. Before an update appends
// anything, its writer leaves "INDEX_X.IX" noting the state of the last
// finished update (reference-file length, update count, key-file version,
// document count, flags). When the update ends it saves the information,
// then deletes the record. A record still there at the next writer's lock
// means the update broke off: IndexFixer cuts the reference file and the
// document table back, withdraws the broken update's cancellations,
// deletes key-file copies above the restored version and writes the
// restored information last. A repair that cannot be done leaves the index
// and the record as they were, so every writer's lock keeps failing until a
// repair succeeds or the index is made anew.
//
// "INDEX_X.IX" is one line: the title "Textrova Index FInfo" and the five
// numbers in decimal, each after one blank, then CR LF. A record that is
// not exactly that (torn, damaged) reads as absent.
#ifndef INDEX_FIXINDEXINFO_H
#define INDEX_FIXINDEXINFO_H

#include "objects/strings/xfilename.h"

#include <cstdint>
#include <string>

class TextDB;

class FixIndexInfo {
public:
    static constexpr const char *kTitle = "Textrova Index FInfo";
    // The update holds the index exclusively.
    static constexpr int32_t kExclusive = 0x1;
    // Its key-file changes go to a new version made current at its unlock,
    // so it can be undone like a shared update.
    static constexpr int32_t kNewKeyVersion = 0x2;
    // It replaces the index's files through backups (index/indexbackup.h):
    // the repair puts them back, or drops them once the new information
    // was written.
    static constexpr int32_t kReplacesFiles = 0x4;

    // A record for reading: numbers -1, flags 0.
    FixIndexInfo() = default;
    // Notes the state of `index` (R open) and writes the record at once;
    // written() tells whether it was.
    FixIndexInfo(TextDB &index, int32_t flags);
    // Deletes the record file when committed; otherwise leaves it.
    ~FixIndexInfo();
    FixIndexInfo(const FixIndexInfo &) = delete;
    FixIndexInfo &operator=(const FixIndexInfo &) = delete;

    void commit() { pending = 0; }
    // Deletes the committed record now (the destructor then does nothing).
    // 0, or -1 when the file stays.
    int release();
    bool written() const { return written_; }

    // Reads a record file: 0, or -1 when it is missing or not a whole
    // record (then it counts as absent).
    int read(const char *file);
    // The record's bytes for the numbers held.
    std::string bytes() const;
    // Parses the bytes of a record file: 0 or -1.
    int parse(const std::string &text);

    int32_t pending = 1;
    XFilename path;
    int32_t refLength = -1;
    int32_t updateCount = -1;
    int32_t keyFileVersion = -1;
    int32_t docCount = -1;
    int32_t flags = 0;

private:
    bool written_ = false;
};

// The repair of a broken update, from the folder's undo record.
class IndexFixer {
public:
    // Reads the folder's undo record and information: 0, or -1 when the
    // record is absent.
    int readRecord(const char *folder);
    bool isExclusive() const { return (record.flags & FixIndexInfo::kExclusive) != 0; }
    // Repairs the index of the folder: 0 when it may be used (repaired, or
    // no record); -1 when the repair cannot be done (nothing changed, the
    // record kept).
    int fix(const char *folder);

    XFilename folder;
    FixIndexInfo record;
    int32_t failed = 0;
};

// The undo check of the index lock (index/undocheck.h): a writer repairs,
// a reader refuses an index an exclusive update left broken.
int checkUndoRecord(TextDB &index, const char *undoPath, bool writer);
// Installs checkUndoRecord as the lock's undo check.
void installIndexFixer();

#endif
