/*
 * Creates a temporary file beside the target, lets the caller fill it, and on commit flushes,
 * saves, closes and renames it in that order, so that the target is replaced only after the data
 * was written. open_ is set from a successful open() until commit(), and while it is set the
 * destructor deletes the temporary file.
 */
#include "io/replacementfile.h"

#include "io/fileops.h"
#include "io/openmode.h"

#include <cstring>

namespace {

constexpr int kTempNameTries = 5;

} // namespace

ReplacementFile::~ReplacementFile()
{
    if (open_) {
        file_.close();
        deleteFile(temp_.c_str());
    }
}

int ReplacementFile::open(const char *target, const char *tempExtension)
{
    if (open_ || target == nullptr || *target == '\0')
        return -1;
    target_ = target;
    temp_ = target;
    if (target_.length() != static_cast<int32_t>(std::strlen(target)))
        return -1;   // a name that does not fit is refused, never cut
    if (tempExtension != nullptr) {
        if (temp_.setExtension(tempExtension) != 0)
            return -1;
    } else {
        temp_ << '~';
        if (temp_.length() != target_.length() + 1)
            return -1;
    }
    for (int attempt = 0; attempt < kTempNameTries; ++attempt) {
        if (file_.open(temp_.c_str(), kModeCreateExclusive | kOpenCreateNew) == 0) {
            open_ = true;
            return 0;
        }
        // Another name helps only when this one is taken; a negative size means no file stands
        // there, so the open failed for another reason.
        if (fileSize(temp_.c_str()) < 0 || temp_.makeUnique() != 0)
            return -1;
    }
    return -1;
}

int ReplacementFile::commit()
{
    if (!open_)
        return -1;
    bool ok = file_.flush() == 0 && file_.save() == 0;
    ok = file_.close() == 0 && ok;
    open_ = false;
    if (!ok || renameFile(temp_.c_str(), target_.c_str()) != 0) {
        deleteFile(temp_.c_str());
        return -1;
    }
    return 0;
}
