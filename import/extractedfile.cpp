/*
 * Presents an extracted container member as an input source, from memory or from a temporary file.
 * Both constructors first let takeItem() tidy the member's names, then open the data; close()
 * releases the source and removes the temporary file.
 */
#include "import/extractedfile.h"

#include "io/fileops.h"
#include "objects/messages/debuglog.h"
#include "objects/strings/cstrings.h"
#include "objects/strings/xstring.h"

#include <cstring>

ExtractedFile::ExtractedFile(int32_t size, const trvContainerItemInfo &item)
{
    takeItem(item);
    openMemory(size, item_.itemName);
    setMember(true);
}

ExtractedFile::ExtractedFile(const char *tempName, const trvContainerItemInfo &item)
{
    takeItem(item);
    // open() closes first, and closing deletes the file once it is named.
    open(tempName);
    // Set even when the open failed, so that close() still deletes the file.
    tempName_ = tempName;
    setMember(true);
}

ExtractedFile::~ExtractedFile() { ExtractedFile::close(); }

void ExtractedFile::takeItem(const trvContainerItemInfo &item)
{
    item_ = item;
    // Terminated before the copies below read it as a string.
    item_.itemName[sizeof item_.itemName - 1] = '\0';
    strCopy(item_.fileInfo.filename, item_.itemName, static_cast<int32_t>(sizeof item_.fileInfo.filename));
    item_.fileInfo.displayName[sizeof item_.fileInfo.displayName - 1] = '\0';
    if (XString(item_.fileInfo.displayName).isBlank())
        strCopy(item_.fileInfo.displayName, item_.itemName, static_cast<int32_t>(sizeof item_.fileInfo.displayName));
}

void ExtractedFile::getFileInfo(trvFileInfo &info) const { info = item_.fileInfo; }

void ExtractedFile::close()
{
    InputSourceEx::close();
    if (tempName_.isBlank())
        return;
    XString upper(tempName_);
    upper.toUpper();
    // The upper-case copy serves only the pattern test, so "~txx0001.tmp" matches too; deletion
    // uses the name as given, since case can matter to the file system.
    if (wildcardMatch(upper.c_str(), "*~TX*.TMP") && deleteFile(tempName_.c_str()) != 0)
        debugLog("ExtractedFile::close -- cannot delete ", tempName_.c_str());
    // Makes a second close, such as the destructor's, skip the deletion.
    tempName_.clear();
}
