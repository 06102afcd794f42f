/*
 * Keeps a small record file beside an index during an update and uses it to settle an update that
 * broke off. The FixIndexInfo constructor writes the index's numbers into the record, and release
 * removes it when the update is through. If one is still there when a writer comes,
 * IndexFixer::fix reads it and then finishes or reverses a file replacement, tidies up after an
 * update that had ended, or cuts the files back to the recorded sizes. The record is deleted only
 * after that work, so a repair that is itself interrupted can run again. checkUndoRecord is the
 * entry point, registered at program start.
 */
#include "index/fixindexinfo.h"

#include "index/canceldocinfo.h"
#include "index/indexbackup.h"
#include "index/indexfiles.h"
#include "index/indexinfo.h"
#include "index/indexjob.h"
#include "index/textdb.h"
#include "index/undocheck.h"
#include "io/fileops.h"
#include "io/iofile.h"
#include "io/openmode.h"
#include "io/vlrfile.h"
#include "objects/messages/debuglog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Key-file versions above the restored one that a repair looks for.
constexpr int32_t kCopiesSearched = 64;

// Opened beside readers of a shared update, who keep their files open.
constexpr int32_t kRepairMode = kOpenRead | kOpenWrite | kOpenShared;

int folderFile(XFilename &out, const char *folder, uint32_t type)
{
    // The TextDB is not opened; it only lends its rule for naming files.
    TextDB names;
    names.indexDir = folder;
    return names.indexFileName(out, type);
}

void deleteLists(const char *folder)
{
    for (uint32_t type : {kIndexFileCancel, kIndexFileToIndex, kIndexFileList}) {
        XFilename name;
        if (folderFile(name, folder, type) == 0)
            std::remove(name.c_str());
    }
}

// The records 1..docCount that a reader at updateCount sees cancelled, or
// -1 when the table cannot tell.
int32_t countCancelled(vlrFile &docTable, int32_t field, int32_t docCount, int32_t updateCount)
{
    // Without the column the answer is -1, and fix then leaves the stored count as it is.
    if (field < 0)
        return -1;
    int32_t cancelled = 0;
    for (int32_t id = 1; id <= docCount; ++id) {
        if (docTable.gotoRecord(id) != 0)
            return -1;
        int32_t version = 0;
        docTable.getLong(field, version);
        // Version 0 marks a document that is not cancelled, and a version above updateCount
        // belongs to a later update. At update count 7, versions 0, 5 and 8 count as one.
        if (version != 0 && version <= updateCount)
            ++cancelled;
    }
    return cancelled;
}

} // namespace

// ---- the record ---------------------------------------------------------------

FixIndexInfo::FixIndexInfo(TextDB &index, int32_t recordFlags) : flags(recordFlags)
{
    index.indexFileName(path, kIndexFileX);
    docCount = index.info.docCount;
    // -1 stands for a reference file that is not open; no record is written then.
    refLength = index.refFile.file() != nullptr ? index.refFile.getLength() : -1;
    updateCount = index.info.updateCount;
    keyFileVersion = index.info.keyFileVersion;
    if (path.isEmpty() || refLength < 0)
        return;
    IOFile file;
    // The text is built from the members, so they must all be set before this line.
    const std::string text = bytes();
    if (file.open(path.c_str(), kModeCreateTruncate) != 0)
        return;
    written_ = file.write(text.data(), static_cast<int32_t>(text.size())) == 0;
    // close stands first so that it runs even after a failed write. Only if both succeed does the
    // record count as written; otherwise the partial file is removed.
    written_ = file.close() == 0 && written_;
    if (!written_)
        std::remove(path.c_str());
}

FixIndexInfo::~FixIndexInfo()
{
    // With pending set the record stays on disk for a later fix.
    if (pending == 0)
        release();
}

int FixIndexInfo::release()
{
    if (path.isEmpty() || !written_)
        return 0;
    // Cleared before the attempt, so a second call, such as the destructor's, returns at once. A
    // file that is already gone counts as removed.
    written_ = false;
    if (std::remove(path.c_str()) == 0 || fileSize(path.c_str()) < 0)
        return 0;
    debugLog("Unable to delete ", path.c_str());
    // A record that stays must no longer read as one.
    IOFile file;
    if (file.open(path.c_str(), kModeReadWrite) == 0) {
        // The overwritten start no longer matches the title that parse compares first, so fix
        // finds nothing to do even if the file cannot be deleted.
        file.write("++++++++++++", 12);
        file.close();
    }
    return std::remove(path.c_str()) == 0 ? 0 : -1;
}

std::string FixIndexInfo::bytes() const
{
    char line[128];
    // parse expects the same five numbers in the same order, each after one blank, and nothing
    // behind the line end.
    std::snprintf(line, sizeof line, "%s %d %d %d %d %d\r\n", kTitle, refLength, updateCount, keyFileVersion,
                  docCount, flags);
    return line;
}

int FixIndexInfo::parse(const std::string &text)
{
    refLength = updateCount = keyFileVersion = docCount = -1;
    flags = 0;
    // A record taken from disk belongs to an update that did not finish, so the destructor must
    // not delete it.
    pending = 1;
    const std::size_t titleLength = std::strlen(kTitle);
    if (text.compare(0, titleLength, kTitle) != 0)
        return -1;
    std::size_t at = titleLength;
    int32_t values[5];
    for (int32_t &value : values) {
        if (at >= text.size() || text[at] != ' ')
            return -1;
        ++at;
        const bool negative = at < text.size() && text[at] == '-';
        if (negative)
            ++at;
        int64_t v = 0;
        const std::size_t first = at;
        // Ten digits are enough for INT32_MAX and keep v within 64 bits; an eleventh digit is
        // refused below. "-1" passes, "007" and "-0" do not.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - first < 10) {
            v = v * 10 + (text[at] - '0');
            ++at;
        }
        // One spelling per number: no leading zeros, no "-0".
        if (at == first || v > INT32_MAX || (at < text.size() && text[at] >= '0' && text[at] <= '9') ||
            (text[first] == '0' && (at - first > 1 || negative)))
            return -1;
        value = static_cast<int32_t>(negative ? -v : v);
    }
    if (text.compare(at, std::string::npos, "\r\n") != 0)
        return -1;
    // The members are filled only after the whole text has passed, so a refused record leaves them
    // at -1.
    refLength = values[0];
    updateCount = values[1];
    keyFileVersion = values[2];
    docCount = values[3];
    flags = values[4];
    return 0;
}

int FixIndexInfo::read(const char *file)
{
    path = file;
    refLength = updateCount = keyFileVersion = docCount = -1;
    flags = 0;
    if (file == nullptr)
        return -1;
    IOFile in;
    if (in.open(file, kModeReadShared) != 0)
        return -1;
    const int32_t length = in.getLength();
    // bytes writes at most 127 characters, so a much longer file is no record and is not loaded.
    if (length <= 0 || length > 256) {
        in.close();
        return -1;
    }
    std::string text(static_cast<std::size_t>(length), '\0');
    const int32_t got = in.read(text.data(), length);
    in.close();
    if (got != length)
        return -1;
    return parse(text);
}

// ---- the repair -----------------------------------------------------------------

int IndexFixer::readRecord(const char *where)
{
    folder = where;
    XFilename undo;
    if (folderFile(undo, where, kIndexFileX) != 0 || record.read(undo.c_str()) != 0)
        return -1;
    return 0;
}

int IndexFixer::fix(const char *where)
{
    debugLog("IndexFixer::fix...");
    if (readRecord(where) != 0) {
        debugLog("IndexFixer::fix aborted, read failed");
        // No readable record means nothing to repair, which is success for the caller.
        return 0;
    }
    XFilename infoPath, refPath, docPath, undoPath;
    folderFile(infoPath, where, kIndexFileI);
    folderFile(refPath, where, kIndexFileR);
    folderFile(docPath, where, kIndexFileD);
    folderFile(undoPath, where, kIndexFileX);
    IndexInfo info;
    // A refusal leaves the record in place, so the next writer meets it again.
    const auto refuse = [this](const char *why) {
        failed = 1;
        debugLog("IndexFixer::fix failed -- ", why);
        return -1;
    };
    if (info.read(infoPath.c_str()) != 0)
        return refuse("information not read");

    // A replacement of the index's files broke off. The new information
    // carries the raised update count of the record: with it the new files
    // stand and the backups go, without it the backups come back.
    if ((record.flags & FixIndexInfo::kReplacesFiles) != 0) {
        // With 8 in the record, an information file at 8 means the new files are complete, while
        // one at 7 brings the backups back.
        const bool replaced = info.updateCount == record.updateCount;
        if ((replaced ? IndexBackup::drop(where) : IndexBackup::restore(where)) != 0)
            return refuse("the backups of a replacement not settled");
        // The record goes last: without it, nothing would lead a later fix to backups left half
        // settled.
        std::remove(undoPath.c_str());
        addHistory(replaced ? "Replaced Index" : "Restored Index", where);
        debugLog("IndexFixer::fix... Done (a replacement settled)");
        return 0;
    }

    // The end of the update was saved: only the record and the lists stay.
    if (info.keyFileVersion != record.keyFileVersion) {
        deleteLists(where);
        record.path = undoPath;
        std::remove(undoPath.c_str());
        debugLog("IndexFixer::fix... Done (the update had ended)");
        return 0;
    }

    // Everything is checked before anything changes.
    if (record.updateCount < 1)
        return refuse("update count below 1");
    // Going back needs the old key file untouched. An exclusive update without a new key version
    // has changed that file, and an unknown flag may mean anything, so both are refused.
    if ((record.flags & ~(FixIndexInfo::kExclusive | FixIndexInfo::kNewKeyVersion)) != 0 ||
        (isExclusive() && (record.flags & FixIndexInfo::kNewKeyVersion) == 0))
        return refuse("the update changed the key file in place");
    if (record.keyFileVersion < 0 || record.docCount < 0)
        return refuse("numbers out of range");
    IOFile refFile;
    if (refFile.open(refPath.c_str(), kRepairMode) != 0)
        return refuse("reference file not opened");
    // setLength is meant to shorten here. An equal length is accepted, as it is what an
    // interrupted repair leaves behind.
    if (record.refLength < 1 || record.refLength > refFile.getLength())
        return refuse("reference length outside the file");
    vlrFile docTable;
    if (docTable.open(docPath.c_str(), kRepairMode, true) != 0)
        return refuse("document table not opened");
    // Documents are numbered from 1 and record 0 is none of them, so 120 documents need 121
    // records.
    if (record.docCount > docTable.getRecordCount() - 1)
        return refuse("document count beyond the table");

    refFile.setLength(record.refLength);
    refFile.close();
    if (docTable.truncateAfter(record.docCount) != 0)
        return refuse("document table not cut");

    // Withdraw only the broken update's own cancellations.
    XFilename cancelPath;
    folderFile(cancelPath, where, kIndexFileCancel);
    std::ifstream cancels(cancelPath.c_str(), std::ios::in | std::ios::binary);
    const int32_t field = docTable.findField("CancelVer");
    CancelDocInfo entry;
    while (field >= 0 && cancels.is_open() && entry.read(cancels) == 0) {
        // The list's ids bound nothing: a damaged entry may span billions.
        const int32_t first = std::max(entry.docId - entry.subDocCount, 1);
        // An entry covers a document and the subDocCount ids before it: 120 with 5 gives 115 to
        // 120. Ids above docCount were cut off with the table.
        const int32_t last = std::min(entry.docId, record.docCount);
        for (int32_t id = first; id <= last; ++id) {
            if (docTable.gotoRecord(id) != 0)
                continue;
            int32_t version = 0;
            docTable.getLong(field, version);
            // Cancellations made by earlier updates carry another number and stay.
            if (version != record.updateCount)
                continue;
            if (docTable.setLong(field, 0) != 0 || docTable.putRecord(id) != 0)
                return refuse("a cancellation not withdrawn");
        }
    }
    cancels.close();
    // The cancelled count is taken from the table itself, not from the
    // information: a record torn by an older engine could hold the counts
    // of the broken update.
    const int32_t obsolete = countCancelled(docTable, field, record.docCount, record.updateCount);
    docTable.close();

    // From version 3 this tries 4 to 67; a version without a file is simply passed over.
    for (int32_t v = record.keyFileVersion + 1; v <= record.keyFileVersion + kCopiesSearched; ++v) {
        XFilename copy;
        if (keyFileName(copy, where, v) == 0)
            std::remove(copy.c_str());
    }

    debugLogValue("Old keyFileVersion = ", info.keyFileVersion);
    debugLogValue("New keyFileVersion = ", record.keyFileVersion);
    info.keyFileVersion = record.keyFileVersion;
    info.updateCount = record.updateCount;
    info.docCount = record.docCount;
    if (obsolete >= 0 && obsolete != info.obsoleteCount) {
        debugLogValue("Obsolete count restored from the table: ", obsolete);
        info.obsoleteCount = obsolete;
    }
    // Written after the files are cut and before the record is removed. A break in between leaves
    // the record, and the next fix repeats the steps with the same result.
    if (info.write(infoPath.c_str()) != 0)
        return refuse("information not written");
    std::remove(undoPath.c_str());
    deleteLists(where);
    addHistory("Restored Index", where);
    debugLog("IndexFixer::fix... Done");
    return 0;
}

int checkUndoRecord(TextDB &index, const char *undoPath, bool writer)
{
    IndexFixer fixer;
    // Only a writer repairs. A reader changes nothing and gets -1 just for a record of an
    // exclusive update; other broken updates do not stop it.
    if (writer)
        return fixer.fix(index.indexDir.c_str());
    if (fixer.record.read(undoPath) != 0)
        return 0;
    return fixer.isExclusive() ? -1 : 0;
}

void installIndexFixer() { setUndoCheck(&checkUndoRecord); }

namespace {

// Every program that can update an index repairs broken updates at its
// writers' locks.
const bool gFixerInstalled = (installIndexFixer(), true);

} // namespace
