/*
 * Turns a file type bit or a key-file version into the path of that file in an index folder. Both
 * path builders end in joinPath, so a caller gets either the whole path and 0, or an emptied path
 * and -1.
 */
#include "index/indexfiles.h"

#include "objects/messages/messagehandler.h"

#include <cstdio>

namespace {

struct IndexFileType {
    uint32_t bit;
    const char *name;
};

constexpr IndexFileType kTypes[] = {
    {kIndexFileK, "INDEX_K.IX"},     {kIndexFileR, "INDEX_R.IX"},
    {kIndexFileI, "INDEX_I.IX"},     {kIndexFileD, "INDEX_D.IX"},
    {kIndexFileU, "INDEX_U.IX"},     {kIndexFileX, "INDEX_X.IX"},
    {kIndexFileDI, "INDEX_DI.IX"},   {kIndexFileN, "INDEX_N.IX"},
    {kIndexFileL, "INDEX_L.IX"},     {kIndexFileS, "INDEX_S.IX"},
    {kIndexFileT, "INDEX_T.IX"},     {kIndexFileO, "INDEX_O.IX"},
    {kIndexFileP, "INDEX_P.IX"},     {kIndexFileM, "INDEX_M.IX"},
    {kIndexFileF, "INDEX_F.IX"},     {kIndexFileCancel, "CNCL.TMP"},
    {kIndexFileMerge, "MERGE.TMP"},  {kIndexFileToIndex, "TOINDEX.TMP"},
    {kIndexFileList, "FILELIST.TMP"},
};

// XFilename shows a folder it did not take by staying empty, so an empty path counts as a failure
// only when the folder had text.
int joinPath(XFilename &out, const char *folder, const char *name)
{
    out.clear();
    if (folder == nullptr || name == nullptr)
        return -1;
    out = folder;
    if (out.length() == 0 && folder[0] != '\0')
        return -1;
    if (out.append(name) != 0) {
        out.clear();
        return -1;
    }
    return 0;
}

} // namespace

const char *indexFileTypeName(uint32_t typeBit)
{
    // The whole value must match, so a mask of two bits such as 0x30 finds no entry and gives
    // null.
    for (const IndexFileType &type : kTypes)
        if (type.bit == typeBit)
            return type.name;
    return nullptr;
}

int indexFileName(XFilename &out, const char *folder, uint32_t typeBit)
{
    const char *name = indexFileTypeName(typeBit);
    if (name == nullptr) {
        out.clear();
        XString message;
        message << "ERROR Illegal index file type: " << static_cast<int32_t>(typeBit);
        errorHandler.show(message.c_str());
        return -1;
    }
    return joinPath(out, folder, name);
}

int keyFileName(XFilename &out, const char *folder, int32_t version)
{
    if (version == 0)
        return joinPath(out, folder, "INDEX_K.IX");
    char name[32];
    // Version 3 gives IXK3.IX. The longest number, -2147483648, makes 17 characters and fits the
    // buffer.
    std::snprintf(name, sizeof name, "IXK%d.IX", static_cast<int>(version));
    return joinPath(out, folder, name);
}
