/*
 * Keeps the four replaceable files of an index under backup names while new ones take their place.
 * Files are addressed by number, and the two tables below must agree in their order. Putting back
 * and dropping carry on after a failure and report it at the end, so one stuck file does not hold
 * up the others.
 */
#include "index/indexbackup.h"

#include "index/indexfiles.h"
#include "io/filefinder.h"
#include "io/fileops.h"

namespace {

constexpr uint32_t kFileTypes[IndexBackup::kFiles] = {kIndexFileR, kIndexFileD, kIndexFileDI, kIndexFileK};
constexpr const char *kBackupNames[IndexBackup::kFiles] = {"INDEX_R.BAK", "INDEX_D.BAK", "INDEX_DI.BAK",
                                                          "INDEX_K.BAK"};

int joined(XFilename &out, const char *folder, const char *name)
{
    out = folder;
    return out.isEmpty() || out.append(name) != 0 ? -1 : 0;
}

} // namespace

int IndexBackup::filePath(XFilename &out, const char *folder, int32_t i)
{
    return i >= 0 && i < kFiles ? indexFileName(out, folder, kFileTypes[i]) : -1;
}

int IndexBackup::backupPath(XFilename &out, const char *folder, int32_t i)
{
    return i >= 0 && i < kFiles ? joined(out, folder, kBackupNames[i]) : -1;
}

int IndexBackup::backUp(const char *folder, int32_t i)
{
    XFilename file, backup;
    if (filePath(file, folder, i) != 0 || backupPath(backup, folder, i) != 0)
        return -1;
    // A file the index does not have needs no backup and counts as done.
    if (!fileExists(file.c_str()))
        return 0;
    return renameFile(file.c_str(), backup.c_str());
}

int IndexBackup::restore(const char *folder)
{
    int result = 0;
    for (int32_t i = 0; i < kFiles; ++i) {
        XFilename file, backup;
        if (filePath(file, folder, i) != 0 || backupPath(backup, folder, i) != 0) {
            result = -1;
            continue;
        }
        // Missing backups are passed over, so this works after a replacement that broke off midway
        // and may be repeated after a failure.
        if (fileExists(backup.c_str()) && renameFile(backup.c_str(), file.c_str()) != 0)
            result = -1;
    }
    return result;
}

int IndexBackup::drop(const char *folder)
{
    int result = 0;
    for (int32_t i = 0; i < kFiles; ++i) {
        XFilename backup;
        if (backupPath(backup, folder, i) != 0) {
            result = -1;
            continue;
        }
        if (fileExists(backup.c_str()) && deleteFile(backup.c_str()) != 0)
            result = -1;
    }
    return result;
}

bool IndexBackup::exists(const char *folder)
{
    for (int32_t i = 0; i < kFiles; ++i) {
        XFilename backup;
        // A path that cannot be formed counts as no backup.
        if (backupPath(backup, folder, i) == 0 && fileExists(backup.c_str()))
            return true;
    }
    return false;
}
