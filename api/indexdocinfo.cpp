// The document-information exports: a host opens an index by itself, reads
// the stored record of a document by id or by file name, renames a
// document and closes the index, without a job and without trvsDoInit.
//
// The handle is the open index (a TextDB with a DocInfo attached, which
// the document calls read into). Every handle is recorded when it is
// opened and leaves the record when it is closed, so a handle that was
// freed, or was never ours, is refused by its address alone: the memory
// behind it is never read.
#include "import/docinfo.h"
#include "import/liveregistry.h"
#include "index/indexfiles.h"
#include "index/textdb.h"
#include "objects/memory/paramcheck.h"
#include "objects/messages/debuglog.h"
#include "trvdll.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr const char *kBadObject = "Parameter Validation Error: Bad Object Pointer";
// _IndexOpen: information, document table, key file, reference file,
// noise words; _IndexOpenDocInfo: information and document table.
constexpr uint32_t kOpenMask = kIndexFileI | kIndexFileD | kIndexFileK | kIndexFileR | kIndexFileN;
constexpr uint32_t kOpenDocInfoMask = kIndexFileI | kIndexFileD;

class IndexHandle;
LiveRegistry<IndexHandle> &liveHandles();

class IndexHandle : public TextDB {
public:
    IndexHandle()
    {
        docInfo = new DocInfo;
        liveHandles().enter(this);
    }
    ~IndexHandle() { liveHandles().leave(this); }
    IndexHandle(const IndexHandle &) = delete;
    IndexHandle &operator=(const IndexHandle &) = delete;
    LiveRegistry<IndexHandle>::Links &liveLinks() { return liveLinks_; }

private:
    LiveRegistry<IndexHandle>::Links liveLinks_;
};

LiveRegistry<IndexHandle> &liveHandles()
{
    static LiveRegistry<IndexHandle> registry;
    return registry;
}

// The open index of a handle, or null after the log line.
IndexHandle *findHandle(void *handle)
{
    IndexHandle *index = liveHandles().find(handle);
    if (index == nullptr) {
        char text[40];
        std::snprintf(text, sizeof text, "%p", handle);
        debugLog("TextDB::safeCast -- invalid pointer ", text);
        return nullptr;
    }
    return TextDB::safeCast(index) != nullptr ? index : nullptr;
}

// A name or folder that fits a path field; else the log line.
bool goodName(const char *text, const char *name)
{
    if (isGoodText(text, kMaxPathLength))
        return true;
    debugLog(kBadObject, name);
    return false;
}

bool goodRecord(trvIndexDocInfo *info)
{
    if (!isBadWritePtr(info, sizeof *info))
        return true;
    debugLog(kBadObject, "trvIndexDocInfo");
    return false;
}

void *openHandle(const char *folder, int32_t flags, uint32_t mask)
{
    if (!goodName(folder, "indexPath"))
        return nullptr;
    int32_t mode = 0;
    if (flags & trvIndexOpenWrite)
        mode |= kIndexAccessWrite;
    if (flags & trvIndexOpenRead)
        mode |= kIndexAccessRead;
    if ((flags & trvIndexOpenExclusive) == 0)
        mode |= kIndexAccessShared;
    std::unique_ptr<IndexHandle> index(new IndexHandle);
    if (index->openIndex(folder, mode, mask) != 0)
        return nullptr;
    return index.release();
}

// The record's fields from the handle's DocInfo; the fields the record
// leaves to the caller are not written.
void fillRecord(trvIndexDocInfo &out, DocInfo &d)
{
    static const char noFields[2] = {'\0', '\0'};
    // The table keeps a display name equal to the file name as empty.
    if (d.DisplayName.isEmpty())
        d.DisplayName = d.FileName;
    out.structSize = sizeof out;
    out.reserved1 = nullptr;
    out.fileName = d.FileName.c_str();
    out.displayName = d.DisplayName.c_str();
    out.title = d.Title.c_str();
    trvFileDate date;
    d.ModDate.toPacked(date);
    out.modDate = date;
    out.wordCount = static_cast<uint32_t>(d.WordCount);
    out.fileSize = static_cast<uint32_t>(d.FileSize);
    std::memset(out.reserved3, 0, sizeof out.reserved3);
    out.userFields = d.UserFields.getBuffer() != nullptr ? d.UserFields.getBuffer() : noFields;
    out.docId = d.DocId;
    out.reserved7 = nullptr;
}

}  // namespace

extern "C" {

TRV_EXPORT trvIndexHandle _IndexOpen(const char *indexPath, int32_t flags)
{
    try {
        return openHandle(indexPath, flags, kOpenMask);
    } catch (...) {
        return nullptr;
    }
}

TRV_EXPORT trvIndexHandle _IndexOpenDocInfo(const char *indexPath, int32_t flags)
{
    try {
        return openHandle(indexPath, flags, kOpenDocInfoMask);
    } catch (...) {
        return nullptr;
    }
}

TRV_EXPORT void _IndexClose(trvIndexHandle handle)
{
    try {
        IndexHandle *index = findHandle(handle);
        if (index == nullptr)
            return;
        index->close(kIndexWhole);
        delete index;
    } catch (...) {
    }
}

TRV_EXPORT int32_t _IndexRenameDoc(trvIndexHandle handle, const char *oldName, const char *newName)
{
    try {
        IndexHandle *index = findHandle(handle);
        if (index == nullptr || !goodName(oldName, "oldName") || !goodName(newName, "newName"))
            return -1;
        return index->renameFile(oldName, newName) == 0 ? 0 : -1;
    } catch (...) {
        return -1;
    }
}

TRV_EXPORT int32_t _IndexGetDocInfo(trvIndexHandle handle, int32_t docId, trvIndexDocInfo *info)
{
    try {
        IndexHandle *index = findHandle(handle);
        if (index == nullptr || !goodRecord(info))
            return -1;
        DocInfo &d = *index->docInfo;
        if (index->getDocInfo(docId, d, false) != 0 || d.isCancelled != 0)
            return -1;
        fillRecord(*info, d);
        info->docId = docId;
        return 0;
    } catch (...) {
        return -1;
    }
}

TRV_EXPORT int32_t _IndexGetDocInfoByName(trvIndexHandle handle, const char *fileName, trvIndexDocInfo *info)
{
    try {
        IndexHandle *index = findHandle(handle);
        if (index == nullptr || !goodName(fileName, "fileName") || !goodRecord(info))
            return -1;
        DocInfo &d = *index->docInfo;
        if (index->getDocInfoByName(d, fileName) != 0)
            return -1;
        fillRecord(*info, d);
        return 0;
    } catch (...) {
        return -1;
    }
}

}  // extern "C"
