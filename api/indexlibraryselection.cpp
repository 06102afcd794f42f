#include "api/indexlibraryselection.h"

#include "api/useroptions.h"
#include "index/indexlibrary.h"

namespace {

// The choice is remembered only once the library is in use; a failed save
// of the options does not undo it, as the library itself is already open.
int remember(const char *fileName)
{
    userOptions().indexLibrary = fileName;
    userOptions().save();
    return 0;
}

}  // namespace

int selectIndexLibrary(const char *fileName)
{
    if (fileName == nullptr || indexLibrary().open(fileName) != 0)
        return -1;
    return remember(fileName);
}

int createIndexLibrary(const char *fileName)
{
    if (fileName == nullptr || indexLibrary().create(fileName, false) != 0)
        return -1;
    return remember(fileName);
}
