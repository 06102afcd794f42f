/*
 * Rebuilds an index without its cancelled documents and puts the result in place of the old one.
 * The constructor checks the temporary folder and space, locks the source index, makes a temporary
 * index and builds the table from old to new document numbers. compress() then copies documents,
 * keys and reference lists through that table, in this order, and hands over to the replacement.
 * Errors and the user's stop share the job's cancel flag, which the loops test. Until the
 * replacement begins, the source files are only read, so giving up means deleting the temporary
 * index.
 */
#include "index/indexcompressor.h"

#include "import/docinfo.h"
#include "index/fixindexinfo.h"
#include "index/indexbackup.h"
#include "index/indexinfo.h"
#include "index/indexmaker.h"
#include "index/indexprogress.h"
#include "index/indexjob.h"
#include "index/sortjob.h"
#include "io/filefinder.h"
#include "io/fileops.h"
#include "io/openmode.h"
#include "io/pathidentity.h"
#include "objects/containers/hugebuffer.h"
#include "objects/memory/safenew.h"
#include "objects/messages/debuglog.h"
#include "objects/messages/messagehandler.h"
#include "objects/messages/messagenumbers.h"
#include "objects/strings/cstrings.h"
#include "objects/strings/xstring.h"
#include "trie/citetable.h"
#include "trie/refreader.h"
#include "trie/refwriter.h"
#include "trie/triefile.h"

#include <ctime>
#include <string>

namespace {

constexpr const char *kModule = "indexcompressor.cpp";
constexpr int32_t kReportCompressing = 3013;
constexpr int32_t kKeyWords = 0;
constexpr int32_t kKeyNames = 1;
constexpr int32_t kKeyFolders = 2;
// The stop the compressor decides itself.
constexpr int32_t kCompressorStop = 1;
// Source files are read beside nobody (the index is locked exclusively);
// the shared bit keeps the opens from clashing with one another.
constexpr int32_t kSourceRead = kIndexModeRead | kIndexAccessShared;
constexpr const char *kTempName = "\1TEMP\1";

ReplaceStepHook gReplaceStep = nullptr;

// Steps are numbered in the order of the replacement: 0 before the first rename, 1 to 4 after each
// file set aside, 5 to 8 after each new file moved in, 9 once the information is written, 10 after
// the backups are dropped.
void replaceStep(int32_t step)
{
    if (gReplaceStep != nullptr)
        gReplaceStep(step);
}

// One file of an index, counted among its open files so that close()
// closes it.
bool openPart(TextDB &db, int32_t mode, uint32_t typeBit)
{
    // openFile() answers 0 for failure, unlike most calls here, where 0 is success.
    if (db.openFile(mode, typeBit) == 0)
        return false;
    db.openFiles |= typeBit;
    return true;
}

} // namespace

void setReplaceStepHook(ReplaceStepHook hook) { gReplaceStep = hook; }

int compressIndex(IndexerJob &job)
{
    if (defaultCacheSize() < IndexCompressor::kMinCacheSize) {
        messageHandler.showMsg(msgNotEnoughMemory);
        return -1;
    }
    const trvIndexJob &record = job.record();
    IndexCompressor compressor(record.indexName, record.indexPath, job);
    if (!compressor.isReady())
        return -1;
    // A stop may have been asked for while the compressor was being constructed, so the flag is
    // tested again before any copying.
    return job.cancelFlag() == 0 ? compressor.compress() : -1;
}

// ---- construction -------------------------------------------------------------

bool IndexCompressor::isTempFolderAllowed(const char *tempFolder, const char *indexFolder)
{
    const std::string temp = comparablePath(tempFolder);
    const std::string index = comparablePath(indexFolder);
    // The temporary folder is emptied of index files and removed at the end, so it must not be the
    // index folder or one above it. A folder below the index is allowed; the default one lies
    // there.
    if (isSameOrAbove(temp, index))
        return false;
    XFilename info;
    if (indexFileName(info, temp.c_str(), kIndexFileI) != 0)
        return false;
    if (!fileExists(info.c_str()))
        return true;
    // A temporary index of an earlier compression may be made anew there.
    IndexInfo other;
    return other.read(info.c_str()) == 0 && other.name[0] == IndexMaker::kTemporaryMark;
}

IndexCompressor::IndexCompressor(const char *indexName, const char *indexPath, IndexerJob &job) : job_(job)
{
    indexDir_ = indexPath != nullptr ? indexPath : "";
    const char *tempField = job.record().tempFileDir;
    if (tempField != nullptr && !isBlank(tempField)) {
        tempDir_ = tempField;
        tempDir_.makeFullPath();
    } else {
        tempDir_ = indexDir_;
        tempDir_.append(kIndexTempFolder);
    }
    if (indexDir_.isEmpty() || tempDir_.isEmpty()) {
        stop();
        return;
    }
    if (!isTempFolderAllowed(tempDir_.c_str(), indexDir_.c_str())) {
        debugLog("IndexCompressor -- the temporary folder holds or contains an index: ", tempDir_.c_str());
        messageHandler.showMsg(msgUnableToOpenTempFile);
        stop();
        return;
    }

    const int64_t freeBytes = freeDiskSpace(tempDir_.c_str());
    const int64_t size = TextDB::indexSize(indexDir_.c_str(), kIndexWhole);
    // The copy may grow nearly as large as the whole index, so less free space than that is put to
    // the user, who may go on. The question is not asked when the free space is reported as 0 or
    // less.
    if (freeBytes > 0 && freeBytes < size) {
        XString root;
        tempDir_.getRoot(root);
        char needed[kFormatNumberSize];
        char available[kFormatNumberSize];
        // Shown in kilobytes, which keeps the cast to 32 bits in range up to about 2 TB.
        formatNumber(static_cast<int32_t>(size / 1024), needed, 0);
        formatNumber(static_cast<int32_t>(freeBytes / 1024), available, 0);
        if (messageHandler.askMsgf(msgMayNotBeEnoughSpace, root.isEmpty() ? tempDir_.c_str() : root.c_str(),
                                   needed, available) == 0) {
            stop();
            return;
        }
    }

    TextDB::CKF(indexDir_.c_str());
    // Opening the information file for writing takes the index's lock. It is held until the
    // destructor, through all stages and the replacement.
    if (source_.openIndex(indexDir_.c_str(), kIndexModeReadWrite, kIndexFileI) != 0) {
        source_.logIndexDirectory();
        stop();
        return;
    }
    oldDocCount_ = source_.info.docCount;
    if (oldDocCount_ < 1) {
        // Nothing to renumber: the index is as compressed as it can be.
        ready_ = true;
        // No temporary index exists on this path, so compress() returns success at once and the
        // destructor has nothing to delete.
        return;
    }
    if (makeTempIndex() != 0) {
        messageHandler.showMsg(msgUnableToOpenTempFile);
        stop();
        return;
    }
    IndexProgress &progress = job_.indexProgress();
    progress.wordsInIndex = source_.info.wordCount;
    progress.docsInIndex = oldDocCount_;
    progress.setIndex(indexName != nullptr ? indexName : "", indexDir_.c_str());
    if (buildIdTable() != 0) {
        stop();
        return;
    }
    ready_ = true;
    // This setting belongs to the class TrieFile, not to one file, so it outlasts this object
    // unless the destructor sets it back.
    TrieFile::setSplitPercent(kSplitPercent);
}

IndexCompressor::~IndexCompressor()
{
    // The temporary index goes first, while the source is still locked. After a replacement the
    // new information has already been written by replaceIndex(), so closing the source without
    // the write bit loses nothing.
    temp_.close(kIndexWhole);
    if (tempMade_)
        deleteTempIndex();
    // An index that was not replaced keeps its information as it was read.
    source_.accessMode &= ~kIndexAccessWrite;
    source_.close(kIndexWhole);
    table_.reset();
    TrieFile::setSplitPercent(50);
}

// The maker lives in a block of its own, so it is gone before the index it made is opened.
int IndexCompressor::makeTempIndex()
{
    {
        IndexMaker maker;
        maker.quiet = 1;
        maker.addToLibrary = 0;
        maker.relativePaths = 0;
        maker.name = kTempName;
        maker.path = tempDir_;
        if (maker.make() != 0)
            return -1;
    }
    // Set before the opening, so the files are deleted even when the opening fails.
    tempMade_ = true;
    return temp_.openIndex(tempDir_.c_str(), kIndexModeUpdate, kIndexFileI);
}

// Marks the documents that go and numbers the others without gaps in their old order. With 5
// documents of which 2 and 4 are cancelled, 1, 3 and 5 become 1, 2 and 3, the cancelled ones map
// to 0 and newDocCount_ is 3.
int IndexCompressor::buildIdTable()
{
    if (!openPart(source_, kSourceRead, kIndexFileD) || !source_.docCountFitsTable()) {
        messageHandler.showMsgf(msgUnableToAccessIndex, indexDir_.c_str());
        return -1;
    }
    // Document numbers start at 1, so one bit more is needed and bit 0 stays unused.
    cancelled_.resize(oldDocCount_ + 1);
    if (cancelled_.isGood() == 0) {
        messageHandler.showMsg(msgNotEnoughMemory);
        return -1;
    }
    DocInfo d;
    int result = 0;
    for (int32_t id = 1; id <= oldDocCount_; ++id) {
        if (source_.getDocInfo(id, d, false) != 0) {
            result = -1;
            break;
        }
        // A document without a file name is dropped like a cancelled one.
        if (d.CancelVer != 0 || d.FileName.isBlank())
            cancelled_.set(id);
    }
    source_.close(kIndexFileD);
    if (result != 0) {
        messageHandler.showMsgf(msgUnableToAccessIndex, indexDir_.c_str());
        return -1;
    }
    SafeNew::setCaller(kModule, __LINE__);
    table_.reset(new (std::nothrow) CompressDocIdTable(cancelled_));
    if (table_ == nullptr || !table_->isGood()) {
        table_.reset();
        messageHandler.showMsg(msgNotEnoughMemory);
        return -1;
    }
    newDocCount_ = table_->survivors();
    return 0;
}

// ---- the stages -----------------------------------------------------------------

void IndexCompressor::stop()
{
    // A flag already set is kept, so the user's stop is not overwritten by the compressor's own.
    if (job_.cancelFlag() == 0)
        job_.setCancelFlag(kCompressorStop);
}

bool IndexCompressor::cancelled() const { return job_.cancelFlag() != 0; }

// Called between batches rather than for each item; too little disk space becomes a stop like any
// other.
bool IndexCompressor::stopTest()
{
    if (job_.checkDiskSpace() != 0)
        stop();
    return cancelled();
}

// Maps the progress within a stage to that of the whole job, in whole numbers. Stage 3, the
// reference lists, gets most of the range: half done, it gives 50 * 94 / 100 + 6 = 53.
int32_t IndexCompressor::stagePercent(int32_t stage, int32_t done, int32_t total)
{
    const int32_t p = percentage(done, total);
    switch (stage) {
    case 1:
        return p / 30;
    case 2:
        return p / 15 + 2;
    case 3:
        return p * 94 / 100 + 6;
    default:
        return 0;
    }
}

void IndexCompressor::reportProgress(int32_t stage, int32_t done, int32_t total)
{
    IndexProgress &progress = job_.indexProgress();
    progress.compressPercent = stagePercent(stage, done, total);
    progress.step = kStepCompressing;
    job_.report(kReportCompressing);
}

int IndexCompressor::compress()
{
    if (!ready_)
        return -1;
    if (oldDocCount_ < 1)
        return 0;
    int result = -1;
    if (createIndexFile(temp_, kIndexFileK) != 0 || createIndexFile(temp_, kIndexFileR) != 0 ||
        createIndexFile(temp_, kIndexFileD) != 0) {
        messageHandler.showMsg(msgUnableToOpenTempFile);
        // Failures set the cancel flag too, so the job sees a stop and not just a return value.
        stop();
    } else if (copyDocs() == 0 && !cancelled() && copyKeys() == 0 && !cancelled() && compressRefs() == 0 &&
               !cancelled()) {
        result = 0;
    }
    // Everything but the lock: the index stays the writer's until replaced.
    const bool tempClosed = temp_.close(kIndexWhole) >= 0;
    source_.close(kIndexWhole & ~kIndexFileI);
    // The closing must have succeeded as well, since data may still be written by it; an
    // incomplete copy must not replace the index.
    if (result == 0 && tempClosed && !cancelled())
        return replaceIndex();
    // All stages succeeded but the closing did not, or a stop came late. stop() makes sure the
    // flag is set in either case.
    if (result == 0)
        stop();
    deleteTempIndex();
    return -1;
}

int IndexCompressor::copyDocs()
{
    if (!openPart(temp_, kIndexModeUpdate, kIndexFileD) || !openPart(source_, kSourceRead, kIndexFileD)) {
        messageHandler.showMsgf(msgUnableToAccessIndex, indexDir_.c_str());
        stop();
        return -1;
    }
    DocInfo d;
    for (int32_t id = 1; id <= oldDocCount_ && !cancelled(); ++id) {
        // 0 means the document is dropped. The others come in rising order, so the new table is
        // filled from 1 upwards without gaps.
        const int32_t n = newId(id);
        if (n != 0) {
            if (source_.getDocInfo(id, d, false) != 0) {
                messageHandler.showMsgf(msgUnableToAccessIndex, indexDir_.c_str());
                stop();
                return -1;
            }
            // A container counts the members that stay: its range must not
            // reach over the documents before them.
            if (d.SubDocCt > 0) {
                // Members stand directly before their container. Container 10 with a count of 4
                // covers 6 to 9; if 7 is cancelled, the count becomes 3. The start is held at 1
                // when the count reaches back too far.
                int32_t members = 0;
                for (int32_t m = d.SubDocCt < id ? id - d.SubDocCt : 1; m < id; ++m)
                    members += cancelled_.test(m) == 0 ? 1 : 0;
                d.SubDocCt = members;
            }
            if (temp_.putDocInfo(n, d, false) != 0) {
                messageHandler.showMsgf(msgUnableToAccessIndex, indexDir_.c_str());
                stop();
                return -1;
            }
            debugAssert(d.CancelVer == 0, kModule, __LINE__, "d.CancelVer == 0");
        }
        if (id % kBatch == 0) {
            reportProgress(1, id, oldDocCount_);
            if (stopTest())
                return -1;
        }
    }
    temp_.info.docCount = newDocCount_;
    return cancelled() ? -1 : 0;
}

// Copies the folder keys as they are, then the name keys with new document numbers. Word keys wait
// for compressRefs(), because their values point into the reference file that it writes.
int IndexCompressor::copyKeys()
{
    if (!openPart(temp_, kIndexModeUpdate, kIndexFileK) || !openPart(source_, kSourceRead, kIndexFileK)) {
        messageHandler.showMsgf(msgUnableToAccessIndex, indexDir_.c_str());
        stop();
        return -1;
    }
    KeyFile &from = source_.keyFile;
    KeyFile &to = temp_.keyFile;
    XString key(1024);
    if (from.findFirst(kKeyFolders) != -1) {
        do {
            // findFirst() may stop at a key of another type when this type has none, and
            // findNext() may run on into the next type, so the type is tested for each key.
            if (!from.currentIsType(kKeyFolders))
                break;
            from.getKey(key);
            if (to.insert(kKeyFolders, key.c_str(), from.getValue()) != 0) {
                stop();
                return -1;
            }
        } while (!cancelled() && from.findNext(kKeyFolders) == 0);
    }
    int32_t done = 0;
    if (!cancelled() && from.findFirst(kKeyNames) != -1) {
        do {
            if (!from.currentIsType(kKeyNames))
                break;
            const int32_t value = from.getValue();
            // In this loop, continue goes to the condition below, so the cursor still moves on to
            // the next key.
            if (value == 0)
                continue;
            const int32_t n = newId(value);
            // Counted before the test for a dropped document, so long runs of cancelled names
            // still report and can be stopped.
            if (++done % kBatch == 0)
                reportProgress(2, done, newDocCount_);
            if (n != 0) {
                from.getKey(key);
                if (to.insert(kKeyNames, key.c_str(), n) != 0) {
                    stop();
                    return -1;
                }
            }
            if (done % kBatch == 0 && stopTest())
                return -1;
        } while (!cancelled() && from.findNext(kKeyNames) == 0);
    }
    // The loops also end when a key file fails, which looks like the end of the keys; only the
    // error state tells them apart.
    if (from.getError() != 0 || to.getError() != 0) {
        stop();
        return -1;
    }
    return cancelled() ? -1 : 0;
}

// Goes through the word keys and writes each word's list anew, end to end, in the temporary
// reference file. The variable end is where the next list starts; it moves on only when a word was
// kept, so the list of a dropped word is overwritten by the next.
int IndexCompressor::compressRefs()
{
    if (!openPart(temp_, kIndexModeUpdate, kIndexFileK) || !openPart(temp_, kIndexModeUpdate, kIndexFileR) ||
        !openPart(source_, kSourceRead, kIndexFileK) || !openPart(source_, kSourceRead, kIndexFileR)) {
        messageHandler.showMsgf(msgUnableToAccessIndex, indexDir_.c_str());
        stop();
        return -1;
    }
    RefReader reader;
    reader.attach(&source_.refFile);
    RefWriter writer;
    writer.attach(&temp_.refFile);
    wordsWritten_ = 0;
    const int32_t total = source_.info.wordCount;
    // Roughly one report per percent, limited by kMaxWordBatch. Below 100 words batch is 0, and
    // the + 1 in the test further down then reports after each word instead of dividing by zero.
    // With 1000 words it is every 11th.
    int32_t batch = total / 100;
    if (batch > kMaxWordBatch)
        batch = kMaxWordBatch;
    memCheck(kModule, __LINE__, "Before compress refs");

    KeyFile &from = source_.keyFile;
    KeyFile &to = temp_.keyFile;
    int32_t end = temp_.refFile.getLength();
    int32_t words = 0;
    int result = 0;
    XString key(1024);
    if (from.findFirst(kKeyWords) != -1) {
        do {
            if (!from.currentIsType(kKeyWords))
                break;
            from.getKey(key);
            int32_t values[3] = {0, 0, 0};
            from.getValues(values);
            ++words;
            // A word that had no list is kept without one; it is not the same as a word whose
            // documents have all gone, which is dropped below.
            if (values[0] == 0) {
                if (to.insert(kKeyWords, key.c_str(), 0) != 0) {
                    result = -1;
                    break;
                }
                ++wordsWritten_;
            } else {
                int64_t hits = 0;
                int64_t docs = 0;
                if (reader.open(values[0]) != 0 || writer.open(end) != 0 ||
                    CopyRefs(reader, writer, key.c_str(), hits, docs) != 0) {
                    result = -1;
                    break;
                }
                // No hits left means the documents of this word were all cancelled: the key is not
                // inserted and end stays where it was.
                if (hits > 0) {
                    // Flushed before the checks, so that a failed write shows before the key is
                    // stored and position() below gives the true end of the list.
                    writer.flush();
                    // The key holds the list's start, its hits and its documents. The hits are
                    // counted in 64 bits and capped, so that a very frequent word does not turn
                    // negative.
                    const int32_t stored[3] = {end, static_cast<int32_t>(hits > INT32_MAX ? INT32_MAX : hits),
                                               static_cast<int32_t>(docs)};
                    int32_t previous[3] = {0, 0, 0};
                    if (temp_.refFile.writeFailed() || to.insert(kKeyWords, key.c_str(), stored, previous) != 0) {
                        result = -1;
                        break;
                    }
                    end = temp_.refFile.position();
                    ++wordsWritten_;
                }
            }
            if (words % (batch + 1) == 0) {
                reportProgress(3, words, total);
                // Leaves the loop with result still 0; the cancel flag makes the method fail at
                // its end.
                if (stopTest())
                    break;
            }
        } while (!cancelled() && from.findNext(kKeyWords) == 0);
    }
    reader.attach(nullptr);
    if (result == 0 && !cancelled()) {
        // A word dropped last may have left its empty list behind the end.
        temp_.refFile.setLength(end);
        if (temp_.refFile.flush() != 0 || temp_.refFile.writeFailed() || from.getError() != 0 ||
            to.getError() != 0)
            result = -1;
    }
    reportProgress(3, words, total);
    if (result != 0) {
        messageHandler.showMsgf(msgUnableToAccessIndex, indexDir_.c_str());
        stop();
    }
    return result != 0 || cancelled() ? -1 : 0;
}

// Copies one word's list from the reader's place to the writer's, leaving out dropped documents
// and counting what stays. A return of 0 with hits at 0 is a valid outcome, which the caller takes
// as a word to drop.
int IndexCompressor::CopyRefs(RefReader &reader, RefWriter &writer, const char *word, int64_t &hits, int64_t &docs)
{
    hits = 0;
    docs = 0;
    TempCiteTable cites;
    if (!cites)
        return -1;
    int32_t previous = 0;
    for (int32_t oldId = reader.getId(); oldId != 0; oldId = reader.getId()) {
        const int32_t n = newId(oldId);
        if (n == 0) {
            // The citations of a dropped document must still be passed over, as the next number
            // stands behind them.
            if (reader.skipCites() != 0)
                return -1;
            previous = 0;
            continue;
        }
        // Numbers fall within a list and renumbering keeps their order, so a kept number that is
        // not below the one kept just before it shows a damaged list. There is no comparison for
        // the first document or straight after a dropped one.
        if (n < 1 || n > oldDocCount_ || (previous != 0 && n >= previous)) {
            XString line(512);
            line << "ERROR CopyRefs: word = " << word << " id = " << n << " prevId = " << previous
                 << " origId = " << oldId;
            reportError(line.c_str());
            debugAssert(0, kModule, __LINE__, "idCheck(\"CopyRefs\", word, id, prevId, origId) != FAIL");
            return -1;
        }
        if (writer.putId(n) != 0)
            return -1;
        cites->clear();
        if (reader.readCites(*cites) != 0)
            return -1;
        hits += cites->count();
        ++docs;
        writer.writeCites(*cites);
        previous = n;
    }
    // The loop ends at number 0, which does not tell by itself whether the list was read whole.
    if (reader.isDamaged())
        return -1;
    // The list is closed even when no document stayed; the caller's end then does not move past
    // it.
    writer.endList(0);
    return 0;
}

// ---- the replacement --------------------------------------------------------------

int IndexCompressor::replaceIndex()
{
    const char *folder = indexDir_.c_str();
    // The undo record notes the reference file's length, so R is open for it.
    if (!openPart(source_, kSourceRead, kIndexFileR)) {
        stop();
        deleteTempIndex();
        return -1;
    }
    // Written before the first rename, so that a break at any later step can be repaired. If this
    // method is left without commit(), the record stays.
    FixIndexInfo undo(source_, FixIndexInfo::kExclusive | FixIndexInfo::kReplacesFiles);
    source_.close(kIndexFileR);
    if (!undo.written()) {
        debugLog("IndexCompressor::replaceIndex -- the undo record was not written in ", folder);
        stop();
        deleteTempIndex();
        return -1;
    }
    // Until the new information is written, a failure puts the backups back.
    const auto giveUp = [&](const char *why) {
        debugLog("IndexCompressor::replaceIndex -- ", why);
        // The record goes only when the old files are all back. Otherwise it is kept, and the next
        // writer's lock tries the repair again.
        if (IndexBackup::restore(folder) == 0)
            undo.commit();
        stop();
        deleteTempIndex();
        return -1;
    };
    replaceStep(0);
    // All old files are set aside before any new one is moved in, so the index folder never holds
    // old and new files under their normal names together.
    for (int32_t i = 0; i < IndexBackup::kFiles; ++i) {
        if (IndexBackup::backUp(folder, i) != 0)
            return giveUp("an index file could not be set aside");
        replaceStep(1 + i);
    }
    for (int32_t i = 0; i < IndexBackup::kFiles; ++i) {
        XFilename from, to;
        if (IndexBackup::filePath(from, tempDir_.c_str(), i) != 0 || IndexBackup::filePath(to, folder, i) != 0 ||
            moveFile(to.c_str(), from.c_str(), false) != 0)
            return giveUp("a new index file could not be moved in");
        replaceStep(5 + i);
    }
    IndexInfo &info = source_.info;
    // Changed only after the new files are in place: the copy has no obsolete documents, one
    // fragment and a key file that starts again at version 0.
    info.docCount = newDocCount_;
    info.obsoleteCount = 0;
    info.fragmentCount = 1;
    info.wordCount = wordsWritten_;
    info.compressed = static_cast<int32_t>(std::time(nullptr));
    info.keyFileVersion = 0;
    // This write decides which index counts. Up to here a failure goes back to the old files;
    // after it, giveUp() must not be called any more, as it would put old files under the new
    // information.
    if (source_.putIndexInfo() != 0)
        return giveUp("the information was not written");
    replaceStep(9);
    // The new index stands: the old files and the record go.
    IndexBackup::drop(folder);
    replaceStep(10);
    deleteTempIndex();
    // The record is deleted last, after the backups. If the job breaks off before this, the record
    // is still there to have leftover backups cleared.
    undo.commit();
    undo.release();
    job_.indexProgress().docsInIndex = newDocCount_;
    job_.indexProgress().wordsInIndex = wordsWritten_;
    return 0;
}

void IndexCompressor::deleteTempIndex()
{
    // Makes repeated calls harmless: the stages call this when they give up, and the destructor
    // calls it again.
    if (!tempMade_)
        return;
    temp_.close(kIndexWhole);
    // The files must be closed and deleted before the folder can be removed.
    deleteIndexFiles(tempDir_.c_str(), false);
    removeDirectory(tempDir_.c_str());
    tempMade_ = false;
}
