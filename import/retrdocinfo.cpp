/*
 * Keeps a retrieved document's hit data beside its DocInfo part and moves it between memory, a
 * results file and the caller's result table. In the file the hits are a separate packed object
 * that the record points to through HitPtr: write stores the object before the record, and read
 * follows the pointer back.
 */
#include "import/retrdocinfo.h"

#include "io/iofile.h"
#include "io/vlrfile.h"
#include "objects/strings/cstrings.h"
#include "trie/citetable.h"
#include "trvdll.h"

namespace {
constexpr const char *kHitsObject = "Hits";
} // namespace

// The table is allocated before the body runs because clear already uses it.
RetrDocInfo::RetrDocInfo() : DocInfo(), HitCount(0), HitPtr(0), Score(0), hits_(new CiteTable)
{
    clear();
}

RetrDocInfo::~RetrDocInfo()
{
    delete hits_;
}

void RetrDocInfo::clear()
{
    DocInfo::clear();
    HitPtr = 0;
    HitCount = 0;
    Score = 0;
    hits_->clear();
    hits_->rewind();
}

void RetrDocInfo::copyFrom(const RetrDocInfo &other)
{
    if (this == &other)
        return;
    DocInfo::copyFrom(other);
    HitPtr = other.HitPtr;
    HitCount = other.HitCount;
    Score = other.Score;
    // Copies into this object's own table, since each object deletes its table in the destructor.
    hits_->copyFrom(*other.hits_);
}

int RetrDocInfo::defineFields(vlrFile &file)
{
    return defineLayout(file, DocField::kResultFields);
}

int RetrDocInfo::read(vlrFile &file, int32_t recordNo)
{
    clear();
    const int result = DocInfo::read(file, recordNo);
    if (result != 0 || file.getHeader().fieldCount < DocField::kResultFields)
        return result;
    file.getLong(fieldId(DocField::kHitPtr), HitPtr);
    file.getLong(fieldId(DocField::kHitCount), HitCount);
    file.getLong(fieldId(DocField::kScore), Score);
    XString name(64);
    if (HitPtr > 0) {
        if (IOFile *data = file.beginReadObject(HitPtr, name)) {
            // An object of another name is left unread and the hits stay empty, but an object once
            // begun is still ended.
            if (name == kHitsObject)
                hits_->readPacked(*data);
            file.endReadObject();
        }
    }
    return 0;
}

int RetrDocInfo::write(vlrFile &file)
{
    int result = writeFields(file);
    int32_t offset = 0;
    if (IOFile *data = file.beginWriteObject(hits_->getPackedSize(), kHitsObject, offset)) {
        hits_->writePacked(*data);
        if (file.endWriteObject() != 0)
            result = -1;
    } else {
        result = -1;
        offset = 0;
    }
    // The offset is known only after the object has been begun, so the pointer is set here. If
    // that failed, the record is still appended, with pointer 0, which read takes as no stored
    // hits, and the result is -1.
    file.setLong(fieldId(DocField::kHitPtr), offset);
    file.setLong(fieldId(DocField::kHitCount), HitCount);
    file.setLong(fieldId(DocField::kScore), Score);
    if (file.appendRecord() != 0)
        result = -1;
    return result;
}

void RetrDocInfo::toRetrievedFileItem(trvRetrievedFileItem &item)
{
    strCopy(item.FileName, FileName.c_str(), sizeof item.FileName);
    ModDate.toPacked(item.ModDate);
    item.FileSize = static_cast<uint32_t>(FileSize);
    item.WordCount = static_cast<uint32_t>(WordCount);
    item.HitCount = static_cast<uint32_t>(HitCount);
    item.Score = static_cast<uint32_t>(Score);
    int32_t n = 0;
    // A position of 0 ends the walk. HitCount is copied as stored, so it can be larger than the
    // number of positions delivered here.
    for (int32_t hit = hits_->getFirstForward(); hit != 0 && n < trvMaxHitPositions;
         hit = hits_->getNextForward())
        item.HitPos[n++] = hit;
    item.HitPosCount = n;
}
