#include "index/indexbackup.h"

#include "io/filefinder.h"
#include "io/fileops.h"

namespace {

constexpr const char *kFileNames[IndexBackup::kFiles] = {"INDEX_R.IX", "INDEX_D.IX", "INDEX_DI.IX", "INDEX_K.IX"};
constexpr const char *kBackupNames[IndexBackup::kFiles] = {"INDEX_R.BAK", "INDEX_D.BAK", "INDEX_DI.BAK",
                                                          "INDEX_K.BAK"};

int joined(XFilename &out, const char *folder, const char *name)
{
    out = folder;
    return out.isEmpty() || out.append(name) != 0 ? -1 : 0;
}

} // namespace

const char *IndexBackup::fileName(int32_t i) { return i >= 0 && i < kFiles ? kFileNames[i] : nullptr; }
const char *IndexBackup::backupName(int32_t i) { return i >= 0 && i < kFiles ? kBackupNames[i] : nullptr; }

int IndexBackup::filePath(XFilename &out, const char *folder, int32_t i)
{
    return fileName(i) != nullptr ? joined(out, folder, fileName(i)) : -1;
}

int IndexBackup::backupPath(XFilename &out, const char *folder, int32_t i)
{
    return backupName(i) != nullptr ? joined(out, folder, backupName(i)) : -1;
}

int IndexBackup::backUp(const char *folder, int32_t i)
{
    XFilename file, backup;
    if (filePath(file, folder, i) != 0 || backupPath(backup, folder, i) != 0)
        return -1;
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
        if (backupPath(backup, folder, i) == 0 && fileExists(backup.c_str()))
            return true;
    }
    return false;
}
