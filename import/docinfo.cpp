/*
 * Holds the data of one document and moves it between file information, an open ImportFile and the
 * records of a vlrFile. kLayout names the record fields; bindFieldIds turns the names into the
 * field numbers of the file at hand, which read and writeFields do before touching a field. The
 * document's map is stored as a separate object in the same file, and the record keeps only its
 * offset in MapPtr. A map is therefore written before the record that points to it, and read after
 * the record's fields.
 */
#include "import/docinfo.h"

#include "import/containerfilename.h"
#include "import/importfile.h"
#include "import/importmap.h"
#include "io/iofile.h"
#include "io/vlrfile.h"
#include "platform/pathsep.h"
#include "trvdll.h"

#include <cstring>

namespace {

struct FieldRow {
    char type;
    const char *name;
};

// The row number is the index into the field number table, so the order has to agree with the
// DocField constants. defineFields creates only the first kDocumentFields rows, while bindFieldIds
// looks all of them up.
const FieldRow kLayout[DocField::kResultFields] = {
    {'t', "FileName"},  {'t', "DisplayName"}, {'t', "ShortName"}, {'t', "Title"},
    {'d', "ModDate"},   {'l', "FileSize"},    {'l', "WordCount"}, {'l', "DocId"},
    {'l', "PathId"},    {'l', "MapPtr"},      {'l', "SubDocCt"},  {'l', "CancelVer"},
    {'b', "UserFields"}, {'l', "HitPtr"},     {'l', "HitCount"},  {'l', "Score"},
};

constexpr const char *kMapObject = "Map";

// The text after the last path separator.
void namePart(const XString &path, XString &out)
{
    // Cleared before path is read, so out has to be a different string from path. Without a
    // separator the whole path is the name.
    out.clear();
    const int32_t cut = path.findLast(kPathSeparator);
    out << (cut < 0 ? path.c_str() : path.c_str() + cut + 1);
}

} // namespace

// The map and the field number table are allocated here, belong to this object and are freed by
// the destructor.
DocInfo::DocInfo()
    : fieldIds(new DIFieldIdTable), Title(kTitleSize), ShortName(XString::kDefaultCapacity),
      FileSize(0), MapPtr(0), WordCount(0), DocId(0), PathId(0), CancelVer(0), SubDocCt(0),
      isCancelled(0), isContainerItem(0), UserFields(512), map_(new ImportMap)
{
    clear();
}

DocInfo::~DocInfo()
{
    delete map_;
    delete fieldIds;
}

void DocInfo::clear()
{
    isCancelled = 0;
    isContainerItem = 0;
    CancelVer = 0;
    SubDocCt = 0;
    FileName.clear();
    DisplayName.clear();
    Title.clear();
    ShortName.clear();
    nameKey.clear();
    ModDate.clear();
    FileSize = 0;
    WordCount = 0;
    DocId = 0;
    PathId = 0;
    MapPtr = 0;
    map_->reset();
    UserFields.clear();
}

void DocInfo::copyFrom(const DocInfo &other)
{
    // Needed because clear() comes next and would wipe the source when an object is copied to
    // itself.
    if (this == &other)
        return;
    clear();
    isCancelled = other.isCancelled;
    isContainerItem = other.isContainerItem;
    CancelVer = other.CancelVer;
    SubDocCt = other.SubDocCt;
    FileName = other.FileName;
    DisplayName = other.DisplayName;
    nameKey = other.nameKey;
    Title = other.Title;
    ShortName = other.ShortName;
    ModDate = other.ModDate;
    FileSize = other.FileSize;
    WordCount = other.WordCount;
    DocId = other.DocId;
    PathId = other.PathId;
    MapPtr = other.MapPtr;
    map_->copy(*other.map_);
    UserFields.copyFrom(other.UserFields);
}

// Takes the names, dates and size from a file information record. The names are derived from the
// path first, and the record's own display name then replaces the derived one unless it is blank.
void DocInfo::setFileInfo(const trvFileInfo &info)
{
    char name[sizeof info.filename + 1];
    std::memcpy(name, info.filename, sizeof info.filename);
    // The buffer is one byte longer than the field, so a name that fills the field to its last
    // byte still gets an end.
    name[sizeof info.filename] = 0;
    FileName = name;
    // A container path is named by its innermost member: "/mail/box.zip>3|report.doc" gives
    // "report.doc" for both names. A plain path gives the part after its last separator.
    if (ContainerFilename::isContainerName(FileName.c_str())) {
        const ContainerFilename path(FileName);
        XString member;
        path.getMemberName(member);
        DisplayName = member;
        ShortName = member;
        isContainerItem = 1;
    } else {
        namePart(FileName, ShortName);
        DisplayName = ShortName;
        isContainerItem = 0;
    }
    char display[sizeof info.displayName + 1];
    std::memcpy(display, info.displayName, sizeof info.displayName);
    display[sizeof info.displayName] = 0;
    if (!XString(display).isBlank())
        DisplayName = display;
    ModDate.fromPacked(info.modified);
    CreateDate.fromPacked(info.created);
    FileSize = static_cast<int32_t>(info.size);
}

void DocInfo::setFromImportFile(ImportFile &file)
{
    const ImportFileInfo *info = file.fileInfo();
    // A file that is not open, or has no information, leaves this object as it was.
    if (info == nullptr || !file.isOpen())
        return;
    ModDate.fromPacked(info->modified);
    FileSize = static_cast<int32_t>(info->size);
    char text[sizeof info->filename + 1];
    std::memcpy(text, info->displayName, sizeof info->displayName);
    text[sizeof info->displayName] = 0;
    DisplayName = text;
    std::memcpy(text, info->filename, sizeof info->filename);
    text[sizeof info->filename] = 0;
    FileName = text;
    // Trimmed before namePart, so that ShortName gets no trailing blanks either.
    FileName.trimRight();
    namePart(FileName, ShortName);
}

// Builds the key from PathId and the lower-cased ShortName, so both must be set before the call.
// Names that differ only in case get the same key under one path; ShortName itself keeps its case,
// since a copy is lowered.
void DocInfo::makeNameKey()
{
    nameKey.setPathId(PathId);
    XString lower(ShortName);
    lower.toLower();
    nameKey.setName(lower.c_str());
}

void DocInfo::bindFieldIds(vlrFile &file)
{
    const int32_t count = file.getHeader().fieldCount;
    // The numbers are kept while the same file object with the same field count is used, which
    // saves a lookup by name for each record.
    if (fieldIds->file == &file && fieldIds->fieldCount == count)
        return;
    fieldIds->file = &file;
    fieldIds->fieldCount = count;
    for (int32_t i = 0; i < DocField::kResultFields; ++i)
        fieldIds->ids[i] = file.findField(kLayout[i].name);
}

int DocInfo::defineLayout(vlrFile &file, int32_t count)
{
    // One row more than the layout, all zeroed: defineFields is passed no count, so the list has
    // to end in an empty row. The zeroes also terminate the names, which are copied one character
    // short of the limit.
    vlrField rows[DocField::kResultFields + 1];
    std::memset(rows, 0, sizeof rows);
    for (int32_t i = 0; i < count; ++i) {
        rows[i].type = kLayout[i].type;
        std::strncpy(rows[i].name, kLayout[i].name, vlrFieldNameSize - 1);
    }
    return file.defineFields(rows);
}

int DocInfo::defineFields(vlrFile &file)
{
    return defineLayout(file, DocField::kDocumentFields);
}

int DocInfo::read(vlrFile &file, int32_t recordNo)
{
    bindFieldIds(file);
    // With -1 the file's current record is read without moving.
    if (recordNo != -1) {
        // The record file leaves its current record in place for a number
        // it does not hold; reading on would give another document's values.
        if (recordNo < 0 || recordNo >= file.getRecordCount() || file.gotoRecord(recordNo) != 0) {
            clear();
            return -1;
        }
    }
    file.getString(fieldId(DocField::kFileName), FileName);
    file.getString(fieldId(DocField::kDisplayName), DisplayName);
    file.getString(fieldId(DocField::kShortName), ShortName);
    file.getDateTime(fieldId(DocField::kModDate), ModDate);
    file.getString(fieldId(DocField::kTitle), Title);
    file.getStringSet(fieldId(DocField::kUserFields), UserFields);
    file.getLong(fieldId(DocField::kDocId), DocId);
    file.getLong(fieldId(DocField::kPathId), PathId);
    file.getLong(fieldId(DocField::kFileSize), FileSize);
    file.getLong(fieldId(DocField::kWordCount), WordCount);
    file.getLong(fieldId(DocField::kMapPtr), MapPtr);
    file.getLong(fieldId(DocField::kCancelVer), CancelVer);
    // Not stored as a field of its own, but derived from CancelVer on each read.
    isCancelled = CancelVer != 0 ? 1 : 0;
    file.getLong(fieldId(DocField::kSubDocCt), SubDocCt);

    // A record without its own map must not keep the map of the record
    // read before it: a viewer would jump to another document's positions.
    map_->reset();
    if (MapPtr > 0 && readsMap_) {
        XString name(64);
        if (IOFile *data = file.beginReadObject(MapPtr, name)) {
            // An object with another name at that offset is not read as a map, and the map stays
            // empty. endReadObject is still due, because the object was opened.
            if (name == kMapObject)
                map_->read(*data);
            file.endReadObject();
        }
    }
    return 0;
}

// Fills the file's record buffer without storing it, which is left to write. The map goes first,
// since its offset must be known when the MapPtr field is set. If the object cannot be started,
// MapPtr becomes 0 and the other fields are still filled, with -1 as the result.
int DocInfo::writeFields(vlrFile &file)
{
    bindFieldIds(file);
    file.clearRecord();
    int result = 0;
    int32_t offset = 0;
    if (IOFile *data = file.beginWriteObject(map_->storedSize(), kMapObject, offset)) {
        if (map_->write(*data) != 0)
            result = -1;
        // Called even when writing the map failed, so that the started object is always ended.
        if (file.endWriteObject() != 0)
            result = -1;
        MapPtr = offset;
    } else {
        result = -1;
        MapPtr = 0;
    }
    file.setString(fieldId(DocField::kFileName), FileName.c_str());
    // A display name equal to the file name is stored as empty. It is cleared in this object too,
    // so DisplayName may be empty after a write.
    if (DisplayName.compare(FileName) == 0)
        DisplayName.clear();
    file.setString(fieldId(DocField::kDisplayName), DisplayName.c_str());
    file.setString(fieldId(DocField::kShortName), ShortName.c_str());
    file.setDateTime(fieldId(DocField::kModDate), ModDate);
    file.setString(fieldId(DocField::kTitle), Title.c_str());
    file.setStringSet(fieldId(DocField::kUserFields), UserFields);
    file.setLong(fieldId(DocField::kDocId), DocId);
    file.setLong(fieldId(DocField::kPathId), PathId);
    file.setLong(fieldId(DocField::kFileSize), FileSize);
    file.setLong(fieldId(DocField::kWordCount), WordCount);
    file.setLong(fieldId(DocField::kMapPtr), MapPtr);
    file.setLong(fieldId(DocField::kCancelVer), CancelVer);
    file.setLong(fieldId(DocField::kSubDocCt), SubDocCt);
    return result;
}

int DocInfo::write(vlrFile &file)
{
    const int fields = writeFields(file);
    // The record is put even when writeFields reported a failure, so -1 does not mean that nothing
    // was stored.
    const int stored = file.putRecord(DocId);
    return fields == 0 && stored == 0 ? 0 : -1;
}
