// The backups through which compression replaces an index's files. The
// index's own reference file, document table with its record index and key
// file are first renamed to backup names in the index folder, then the new
// files are moved in, the new information is written, and only then are the
// backups deleted. An undo record marked kReplacesFiles (index/fixindexinfo.h)
// covers the whole replacement: the repair at the next writer's lock puts
// the backups back while the information is still the old one, and deletes
// them once the new information was written, so a kill at any point leaves
// either the old index or the new one.
//
//   file            backup
//   "INDEX_R.IX"    "INDEX_R.BAK"
//   "INDEX_D.IX"    "INDEX_D.BAK"
//   "INDEX_DI.IX"   "INDEX_DI.BAK"
//   "INDEX_K.IX"    "INDEX_K.BAK"
#ifndef INDEX_INDEXBACKUP_H
#define INDEX_INDEXBACKUP_H

#include "objects/strings/xfilename.h"

#include <cstdint>

class IndexBackup {
public:
    static constexpr int32_t kFiles = 4;

    // The path of file i (in the order in which they are replaced) or its
    // backup in the folder: 0, or -1 when it does not fit.
    static int filePath(XFilename &out, const char *folder, int32_t i);
    static int backupPath(XFilename &out, const char *folder, int32_t i);

    // Renames file i of the folder, when it exists, to its backup (an old
    // backup is replaced). 0, or -1 when the rename failed.
    static int backUp(const char *folder, int32_t i);
    // Renames every backup of the folder back over its file. 0, or -1 when
    // a backup could not be put back (the others are put back still).
    static int restore(const char *folder);
    // Deletes the folder's backups. 0, or -1 when one stays.
    static int drop(const char *folder);
    // True when the folder holds any backup.
    static bool exists(const char *folder);
};

#endif
