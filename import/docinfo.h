// DocInfo: one document's entry in an index: its names, title, dates,
// size, word count, document id, folder id, position map and stored field
// values. It is one record of a variable-length record file (the document
// table, a results file) whose fields are found by name, so a file whose
// layout lacks a field reads it as absent. The index, the search and the
// hypertext links build and read these records; RetrDocInfo
// (import/retrdocinfo.h) adds the hits of a retrieved document.
//
// Record layout (field number: name, type):
//   0 FileName t   full path; for a container member its container path
//   1 DisplayName t  stored empty when it equals FileName
//   2 ShortName t  file-name part of FileName (a member: its name)
//   3 Title t      4 ModDate d     5 FileSize l    6 WordCount l
//   7 DocId l      the record number under which the record is stored
//   8 PathId l     id of the document's folder
//   9 MapPtr l     data-file offset of the position map (object "Map")
//  10 SubDocCt l   members of a container the index recorded as documents
//  11 CancelVer l  non-zero once the document was removed from the index
//  12 UserFields b double-NUL list of field name, value, name, value...
//  13 HitPtr l     data-file offset of the packed hits (object "Hits")
//  14 HitCount l   15 Score l      (results records only)
// A document table declares fields 0-12, a results file all 16. Every write
// appends fresh "Map" (and "Hits") objects; older ones of a rewritten record
// stay in the data file unreferenced.
#ifndef IMPORT_DOCINFO_H
#define IMPORT_DOCINFO_H

#include "import/docnamekey.h"
#include "objects/messages/datetime.h"
#include "objects/memory/safenew.h"
#include "objects/containers/stringset.h"
#include "objects/strings/xfilename.h"
#include "objects/strings/xstring.h"

#include <cstdint>

class ImportFile;
class ImportMap;
class vlrFile;
struct trvFileInfo;

namespace DocField {
constexpr int32_t kFileName = 0;
constexpr int32_t kDisplayName = 1;
constexpr int32_t kShortName = 2;
constexpr int32_t kTitle = 3;
constexpr int32_t kModDate = 4;
constexpr int32_t kFileSize = 5;
constexpr int32_t kWordCount = 6;
constexpr int32_t kDocId = 7;
constexpr int32_t kPathId = 8;
constexpr int32_t kMapPtr = 9;
constexpr int32_t kSubDocCt = 10;
constexpr int32_t kCancelVer = 11;
constexpr int32_t kUserFields = 12;
constexpr int32_t kHitPtr = 13;
constexpr int32_t kHitCount = 14;
constexpr int32_t kScore = 15;
constexpr int32_t kDocumentFields = 13;   // a document table's layout
constexpr int32_t kResultFields = 16;     // a results file's layout
} // namespace DocField

// The field numbers of the 16 names in the record file last bound (-1 for
// a name the file lacks). The binding is also renewed when the bound file's
// layout changed (another file opened through the same object).
struct DIFieldIdTable : public SafeObject {
    const vlrFile *file = nullptr;
    int32_t fieldCount = -1;    // the bound file's field count then
    int32_t ids[DocField::kResultFields] = {};
};

class DocInfo : public SafeObject {
public:
    static constexpr int32_t kTitleSize = 80;

    DocInfo();
    virtual ~DocInfo();
    DocInfo(const DocInfo &) = delete;
    DocInfo &operator=(const DocInfo &) = delete;

    // Every stored value emptied and the map reset; CreateDate and the
    // field-id binding stay.
    void clear();
    // The values of another record (not the field-id binding, not
    // CreateDate).
    void copyFrom(const DocInfo &other);
    // Names, dates and size from a file-information record; a container
    // path gives the member's name as short and display name.
    void setFileInfo(const trvFileInfo &info);
    // Date, size and names from an open document's file information, for
    // documents searched without an index. Nothing for a closed document.
    void setFromImportFile(ImportFile &file);
    // The name key from PathId and the lower-cased ShortName.
    void makeNameKey();

    // ---- storage ---------------------------------------------------------
    // Looks the field names up when the file differs from the one bound.
    virtual void bindFieldIds(vlrFile &file);
    // The next read finds the file's field ids afresh, as a new object
    // does: the record file object may have opened another file since.
    void forgetFieldIds()
    {
        fieldIds->file = nullptr;
        fieldIds->fieldCount = -1;
    }
    // Whether read takes the record's position map (the default): a reader
    // that never shows a document's positions may go without it, and its
    // map then stays empty.
    void setReadsMap(bool on) { readsMap_ = on; }
    // Declares fields 0-12 to an open, empty file. 0 or -1.
    virtual int defineFields(vlrFile &file);
    // Reads record recordNo (-1: the current record). A field the file lacks
    // reads as empty or 0; a record without a sound position map leaves the
    // map empty. 0, or -1 when the file holds no such record or it could not
    // be reached (the values are then cleared).
    virtual int read(vlrFile &file, int32_t recordNo = -1);
    // Stores the record as record number DocId. 0 or -1.
    virtual int write(vlrFile &file);

    ImportMap &map() { return *map_; }
    const ImportMap &map() const { return *map_; }

    // ---- the record's values (the index and search read them directly) --
    DIFieldIdTable *fieldIds;
    DocNameKey nameKey;
    XFilename FileName;
    XFilename DisplayName;
    XString Title;
    XString ShortName;
    DateTime ModDate;
    DateTime CreateDate;    // from the file information; not stored
    int32_t FileSize;
    int32_t MapPtr;
    int32_t WordCount;
    int32_t DocId;
    int32_t PathId;
    int32_t CancelVer;
    int32_t SubDocCt;
    int16_t isCancelled;    // CancelVer was non-zero when read
    int16_t isContainerItem;
    StringSet UserFields;

protected:
    // Rows 0..count-1 of the layout to the file.
    static int defineLayout(vlrFile &file, int32_t count);
    int32_t fieldId(int32_t field) const { return fieldIds->ids[field]; }
    // Clears the record and sets fields 0-12, appending a fresh "Map".
    // 0, or -1 when the map object could not be written.
    int writeFields(vlrFile &file);

private:
    ImportMap *map_;
    bool readsMap_ = true;
};

#endif
