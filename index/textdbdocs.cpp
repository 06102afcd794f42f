// The document table of TextDB: records by document id, folder ids and
// name keys in the key file, relative paths, renames, cancellation.
//
// Folder keys (type 2) are the folder part of a document's name (of its
// container file for a member), relative to the path base when the index
// stores relative paths; name keys (type 1) are the folder id and the short
// name (import/docnamekey.h). Both keep the letter case of the path. A name
// key whose value is -1 names no document (a renamed one's old name).
#include "index/textdb.h"

#include "import/containerfilename.h"
#include "import/docinfo.h"
#include "import/docnamekey.h"
#include "objects/messages/debuglog.h"
#include "objects/strings/dstring.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kKeyWords = 0;
constexpr int32_t kKeyNames = 1;
constexpr int32_t kKeyFolders = 2;
constexpr int32_t kNoDocument = -1;

// The file-name part of a document's name (a container member: its name).
void shortNameOf(const char *fileName, XString &out)
{
    if (ContainerFilename::isContainerName(fileName)) {
        ContainerFilename name(fileName);
        name.getMemberName(out);
        return;
    }
    XFilename name(fileName);
    name.getName(out);
}

} // namespace

void TextDB::makeRelative(XFilename &path) const
{
    if (info.relativePaths == 0 || path.isEmpty())
        return;
    if (ContainerFilename::isContainerName(path.c_str())) {
        ContainerFilename member(path.c_str());
        XString container;
        member.getContainerFile(container);
        XFilename relative;
        if (relative.makeRelative(pathBase.c_str(), container.c_str()) != 0 ||
            member.setContainerFile(relative.c_str()) != 0)
            return;
        path = member.c_str();
        return;
    }
    XFilename relative;
    if (relative.makeRelative(pathBase.c_str(), path.c_str()) == 0)
        path = relative;
}

void TextDB::makeAbsolute(XFilename &path) const
{
    if (info.relativePaths == 0 || path.isEmpty())
        return;
    XFilename absolute;
    if (absolute.makeAbsolute(pathBase.c_str(), path.c_str()) != 0)
        return;
    if (debugLogIsOn()) {
        XString line(2048);
        line << "TextDB::makeAbsolute: " << path.c_str() << " --> " << absolute.c_str();
        debugLog(line.c_str());
    }
    path = absolute;
}

void TextDB::folderKeyOf(const char *fileName, XString &out) const
{
    out.clear();
    XFilename name;
    if (ContainerFilename::isContainerName(fileName)) {
        ContainerFilename member(fileName);
        XString container;
        member.getContainerFile(container);
        name = container.c_str();
    } else {
        name = fileName;
    }
    if (name.isEmpty())
        return;
    // Relative first, then the folder part: a document directly in the
    // path base has the empty folder.
    makeRelative(name);
    if (name.find('/') < 0)
        return;
    name.getDirectory(out);
    if (out.compare(".") == 0)
        out.clear();
    if (out.isBlank())
        out.clear();
}

int32_t TextDB::getPathId(const char *fileName)
{
    if (fileName == nullptr || std::strchr(fileName, '/') == nullptr)
        return 0;
    XString folder(XFilename::kCapacity);
    folderKeyOf(fileName, folder);
    if (folder.isEmpty())
        return 0;
    if (!keyFile.isOpen())
        return -1;
    if (keyFile.find(kKeyFolders, folder.c_str()) == 0 && keyFile.getValue() > 0)
        return keyFile.getValue();
    if (!hasWriteAccess())
        return -1;
    const int32_t id = info.dirCount + 1;
    if (keyFile.insert(kKeyFolders, folder.c_str(), id) != 0)
        return -1;
    info.dirCount = id;
    return id;
}

int TextDB::getDocInfo(int32_t id, DocInfo &d, bool makeAbsoluteName)
{
    if (!docTable.isOpen() || id < 1 || id > info.docCount || d.read(docTable, id) != 0) {
        d.clear();
        return -1;
    }
    if (makeAbsoluteName) {
        // The table stores a display name equal to the file name as empty.
        const bool same = d.DisplayName.isEmpty() || d.FileName.compare(d.DisplayName.c_str()) == 0;
        makeAbsolute(d.FileName);
        if (same)
            d.DisplayName = d.FileName;
    }
    d.isCancelled = cancelledBy(d.CancelVer) ? 1 : 0;
    // Only a reader that asks docCancelled gets a memory; the indexer's
    // lookups between its writes would rebuild it for every file.
    if (!docStates_.empty())
        noteDocState(id, d.isCancelled != 0);
    return 0;
}

void TextDB::dropDocStates()
{
    docStates_.clear();
    docStates_.shrink_to_fit();
    cancelField_ = -1;
}

void TextDB::checkDocStates()
{
    if (docStatesUpdate_ == info.updateCount && docStatesCount_ == info.docCount)
        return;
    dropDocStates();
    docStatesUpdate_ = info.updateCount;
    docStatesCount_ = info.docCount;
}

void TextDB::noteDocState(int32_t id, bool cancelled)
{
    checkDocStates();
    if (id < 1 || id > info.docCount)
        return;
    if (docStates_.size() <= static_cast<size_t>(id)) {
        // One byte a document of the table, taken once.
        docStates_.resize(static_cast<size_t>(info.docCount) + 1, 0);
    }
    docStates_[static_cast<size_t>(id)] = cancelled ? kDocCancelled : kDocLive;
}

int TextDB::docCancelled(int32_t id)
{
    if (!docTable.isOpen() || id < 1 || id > info.docCount)
        return -1;
    checkDocStates();
    if (static_cast<size_t>(id) < docStates_.size() && docStates_[static_cast<size_t>(id)] != 0)
        return docStates_[static_cast<size_t>(id)] == kDocCancelled ? 1 : 0;
    if (cancelField_ < 0)
        cancelField_ = docTable.findField("CancelVer");
    // As DocInfo::read: a number the table does not hold reads nothing.
    if (id >= docTable.getRecordCount() || docTable.gotoRecord(id) != 0)
        return -1;
    int32_t version = 0;
    if (cancelField_ >= 0)
        docTable.getLong(cancelField_, version);
    const bool cancelled = cancelledBy(version);
    noteDocState(id, cancelled);
    return cancelled ? 1 : 0;
}

int TextDB::putDocInfo(int32_t id, DocInfo &d, bool makeRelativeName)
{
    dropDocStates();
    d.DocId = id;
    if (makeRelativeName) {
        const bool same = d.FileName.compare(d.DisplayName.c_str()) == 0;
        makeRelative(d.FileName);
        if (same)
            d.DisplayName = d.FileName;
    }
    if (!docTable.isOpen() || d.write(docTable) != 0) {
        debugLog("        TextDB::putDocInfo failed, file = ", d.FileName.c_str());
        return -1;
    }
    XString line(2048);
    line << "        TextDB::putDocInfo file = " << d.FileName.c_str() << " id = " << id
         << " location = " << docTable.getRecordOffset();
    debugLog(line.c_str());
    return 0;
}

int TextDB::getDocInfoByName(DocInfo &d, const char *fileName)
{
    if (fileName == nullptr)
        return -1;
    d.FileName = fileName;
    shortNameOf(fileName, d.ShortName);
    d.PathId = getPathId(fileName);
    if (d.PathId < 0 || !keyFile.isOpen())
        return -1;
    d.nameKey.set(d.PathId, d.ShortName.c_str());
    if (keyFile.find(kKeyNames, d.nameKey.getKey()) != 0)
        return -1;
    const int32_t id = keyFile.getValue();
    if (id == kNoDocument)
        return -1;
    d.DocId = id;
    if (getDocInfo(id, d, true) != 0)
        return -1;
    return d.isCancelled ? -1 : 0;
}

int TextDB::putNameKey(DocInfo &d)
{
    d.nameKey.set(d.PathId, d.ShortName.c_str());
    if (!keyFile.isOpen())
        return -1;
    return keyFile.insert(kKeyNames, d.nameKey.getKey(), d.DocId);
}

int TextDB::renameFile(const char *oldName, const char *newName)
{
    debugLog("TextDB::renameFile: old = ", oldName);
    if (isBlank(newName) || !hasWriteAccess()) {
        debugLog("TextDB::renameFile -- no new name or no write access");
        return -1;
    }
    DocInfo d;
    if (getDocInfoByName(d, oldName) != 0) {
        debugLog("Not in index");
        return -1;
    }
    const DocNameKey oldKey = d.nameKey;
    const int32_t pathId = getPathId(newName);
    if (pathId < 0)
        return -1;
    d.FileName = newName;
    if (d.FileName.isEmpty())
        return -1;
    d.DisplayName = newName;
    shortNameOf(newName, d.ShortName);
    d.PathId = pathId;
    // A name another live document holds stays its own: taking it would
    // leave that document unfindable and lead the name to this one.
    DocNameKey newKey;
    newKey.set(pathId, d.ShortName.c_str());
    if (keyFile.isOpen() && keyFile.find(kKeyNames, newKey.getKey()) == 0) {
        const int32_t holder = keyFile.getValue();
        DocInfo other;
        if (holder != kNoDocument && holder != d.DocId && holder >= 1 && holder <= info.docCount) {
            getDocInfo(holder, other, false);
            if (!other.isCancelled) {
                debugLog("TextDB::renameFile -- the new name is another document's: ", newName);
                return -1;
            }
        }
    }
    if (putNameKey(d) != 0)
        return -1;
    // The old name no longer leads here.
    if (std::strcmp(oldKey.getKey(), d.nameKey.getKey()) != 0)
        keyFile.insert(kKeyNames, oldKey.getKey(), kNoDocument);
    return putDocInfo(d.DocId, d, true);
}

int32_t TextDB::lastDocId() const
{
    // Record n holds document n; record 0 holds none.
    const int32_t records = docTable.isOpen() ? docTable.getRecordCount() : 0;
    return std::max(0, std::min(info.docCount, records - 1));
}

int64_t TextDB::totalDocSize()
{
    const bool locked = lock.isLocked();
    if (open(kIndexModeRead, kIndexFileI) != 0)
        return 0;
    const bool openedTable = !docTable.isOpen();
    if (openedTable && open(kIndexModeRead, kIndexFileD) != 0) {
        if (!locked)
            close(kIndexWhole);
        return 0;
    }
    int64_t total = 0;
    DocInfo d;
    const int32_t last = lastDocId();
    for (int32_t id = 1; id <= last; ++id)
        if (getDocInfo(id, d, true) == 0 && !d.isCancelled)
            total += d.FileSize;
    if (openedTable)
        close(kIndexFileD);
    if (!locked)
        close(kIndexWhole);
    return total;
}

bool TextDB::docCountFitsTable() const
{
    // Record 0 is the table's own; documents are 1 .. count - 1.
    return info.docCount == 0 || (docTable.isOpen() && info.docCount <= docTable.getRecordCount() - 1);
}

int TextDB::cancelRecord(int32_t id, int32_t version)
{
    if (!docTable.isOpen() || !hasWriteAccess() || id < 1 || id > info.docCount)
        return -1;
    dropDocStates();
    const int32_t field = docTable.findField("CancelVer");
    const int32_t nameField = docTable.findField("FileName");
    if (field < 0 || id >= docTable.getRecordCount() || docTable.gotoRecord(id) != 0)
        return -1;
    int32_t current = 0;
    docTable.getLong(field, current);
    XFilename name;
    if (nameField >= 0)
        docTable.getString(nameField, name);
    debugLog("    Cancelling ", name.c_str());
    if (current != 0)
        return 0;
    if (docTable.setLong(field, version) != 0 || docTable.putRecord(id) != 0)
        return -1;
    return 1;
}

KeyFile &TextDBMergeTarget::keyFile()
{
    return index_.keyFile;
}

IOFile &TextDBMergeTarget::referenceFile()
{
    return index_.refFile;
}

void TextDBMergeTarget::addFragment()
{
    ++index_.info.fragmentCount;
}
