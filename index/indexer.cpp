// Indexer: construction, opening, the choice of files to index, removal
// and cancellation. Document indexing is in index/indexerdocs.cpp.
#include "index/indexer.h"

#include "import/containerfilename.h"
#include "import/docinfo.h"
#include "import/engineservices.h"
#include "import/textfieldtable.h"
#include "import/viewertable.h"
#include "index/canceldocinfo.h"
#include "index/docaddinfo.h"
#include "index/docprefetcher.h"
#include "index/importrecording.h"
#include "index/fixindexinfo.h"
#include "index/indexoptions.h"
#include "index/indexprogress.h"
#include "index/sortjob.h"
#include "index/tuningvalues.h"
#include "index/xwordsorter.h"
#include "io/fileops.h"
#include "objects/memory/safenew.h"
#include "objects/messages/debuglog.h"
#include "objects/messages/debugstatestack.h"
#include "objects/messages/messagehandler.h"
#include "objects/messages/messagenumbers.h"
#include "objects/setup/filespec.h"
#include "objects/status/abortcheck.h"
#include "objects/strings/cstrings.h"
#include "platform/win32error.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <unordered_set>

namespace {

constexpr int32_t kReportEvery = 100;
constexpr int32_t kRemovalReportEvery = 10;
constexpr int64_t kFullRateBytes = 10485760;   // counted whole in the estimate
constexpr int64_t kSpaceReserve = 2097152;
// Read ahead: entries per helper thread, and the largest file (and word
// text) a helper takes; larger ones the job reads itself, so that what is
// held ahead stays within about 4 MB an entry (64 MB with 8 helpers) at
// the worst.
constexpr int32_t kAheadPerThread = 2;
constexpr int64_t kMaxAheadBytes = 1048576;

// The index's own files and the merge file, which a listing of the index
// folder finds beside the documents.
bool isIndexFile(const char *path)
{
    XFilename name(path);
    XString shortName;
    name.getName(shortName);
    XString lower(shortName);
    lower.toLower();
    if (std::strcmp(lower.c_str(), "merge.tmp") == 0)
        return true;
    XString extension;
    name.getExtension(extension);
    extension.toLower();
    if (std::strcmp(extension.c_str(), "ix") != 0)
        return false;
    return wildcardMatch(lower.c_str(), "ixk*.ix") || wildcardMatch(lower.c_str(), "index_?.ix") ||
           wildcardMatch(lower.c_str(), "index_??.ix");
}

// Whether anything of exactly that name exists (the name is never taken
// as a pattern).
bool pathExists(const char *path)
{
    struct stat st;
    return ::stat(path, &st) == 0;
}

bool isMemberPath(const char *name)
{
    return std::strchr(name, '>') != nullptr || std::strstr(name, " -> ") != nullptr;
}

std::string grouped(int64_t value)
{
    char buffer[kFormatNumberSize];
    formatNumber(clamp32(value), buffer, 0);
    XString text(buffer);
    text.trimLeft();
    return text.c_str();
}

} // namespace

void SRReceiver::report(int32_t)
{
    if (++calls < kReportEvery)
        return;
    calls = 0;
    progress_.filesFound += kReportEvery;
    indexer_.job->report(kReportChecking);
}

Indexer::Indexer(IndexerJob &theJob)
    : allowConcurrentAccess(theJob.record().allowConcurrentAccess != 0 ? 1 : 0),
      memCheck(0),
      filesToIndex(0),
      bytesToIndex(0),
      filesListed(0),
      filesChecked(0),
      currentDocId(0),
      sorter(nullptr),
      job(&theJob),
      alwaysAdd((theJob.record().indexingFlags & trvAlwaysAdd) != 0 ? 1 : 0),
      maxWordLength(IndexOptions::kDefaultMaxWordLength),
      progress(&theJob.indexProgress()),
      lastNumber(0),
      lastNumberDocId(0),
      lastNumberPosition(0)
{
    const char *folder = theJob.record().indexPath;
    indexFileName(toIndexName, folder, kIndexFileToIndex);
    indexFileName(fileListName, folder, kIndexFileList);
    theJob.setCancelFlag(0);
    theJob.abortCheck().lastResult = 0;
    const TuningValues tuning = readTuningValues();
    memCheck = tuning.memCheck;
    indexThreads_ = tuning.indexThreads;
    maxWordLength = indexOptions().recordedWordLength();
}

Indexer::~Indexer()
{
    prefetcher_.reset();
    delete sorter;
    sorter = nullptr;
    if (cancelList.is_open())
        cancelList.close();
}

int32_t Indexer::cancelFlag() const
{
    return job->cancelFlag();
}

bool Indexer::jobAdds() const
{
    return job->record().action.add != 0;
}

void Indexer::logStep(const char *text)
{
    debugLog("Indexer::", text);
    if (memCheck != 0)
        ::memCheck(__FILE__, __LINE__, text);
}

int64_t Indexer::spaceEstimateK(int64_t bytes)
{
    if (bytes < 0)
        bytes = 0;
    const int64_t whole = bytes < kFullRateBytes ? bytes : kFullRateBytes;
    const int64_t half = bytes > kFullRateBytes ? (bytes - kFullRateBytes) / 2 : 0;
    return (whole + half + kSpaceReserve) / 1024;
}

int32_t Indexer::newDocId()
{
    index.info.docCount += 1;
    return index.info.docCount;
}

int Indexer::setup()
{
    logStep("setup()");
    const trvIndexJob &record = job->record();
    const int32_t mode = allowConcurrentAccess != 0 ? kIndexModeSharedUpdate : kIndexModeUpdate;
    // An exclusive update too works on a new key-file version, so that a
    // break can be undone.
    index.copyKeyFile = 1;
    if (index.openIndex(record.indexPath, mode, kIndexContentMask) != 0) {
        index.logIndexDirectory();
        return -1;
    }
    index.open(kIndexModeRead, kIndexFileN);
    index.indexFileName(cancelListName, kIndexFileCancel);
    cancelList.open(cancelListName.c_str(), std::ios::out | std::ios::trunc | std::ios::binary);
    if (!cancelList.is_open()) {
        // Without the list nothing could be cancelled, and changed files
        // would be indexed a second time beside their old records.
        messageHandler.showMsg(msgUnableToOpenTempFile);
        return -1;
    }
    progress->clear();
    progress->docsRemoved = 0;
    progress->wordsInIndex = index.keyFile.isOpen() ? index.keyFile.getCount(0) : 0;
    progress->docsInIndex = index.info.docCount - index.info.obsoleteCount;
    progress->setIndex(index.info.name, record.indexPath);
    if (jobAdds())
        return setupForAdd();
    return 0;
}

int Indexer::setupForAdd()
{
    if (listFilesToIndex() < 0)
        return -1;
    if (cancelFlag() != 0) {
        logStep("Indexing cancelled...");
        return -1;
    }
    if (job->checkDiskSpace() != 0)
        return -1;
    const int64_t estimateK = spaceEstimateK(bytesToIndex);
    const int32_t freeK = freeDiskSpaceK(index.indexDir.c_str());
    if (freeK >= 0 && freeK < estimateK) {
        if (messageHandler.askMsgf(msgMayNotBeEnoughSpace, index.indexDir.c_str(), grouped(estimateK).c_str(),
                                   grouped(freeK).c_str()) == 0)
            return -1;
    }
    index.refFile.seek(index.refFile.getLength());
    sorter = new XWordSorter(index.mergeTarget(), job, XWordSorter::kIndexerReserve);
    if (sorter == nullptr || !sorter->isGood()) {
        delete sorter;
        sorter = nullptr;
        messageHandler.showMsgf(msgNotEnoughMemoryFor, "(sorter)");
        return -1;
    }
    logStep("SetupForAdd done");
    return 0;
}

int32_t Indexer::listFilesToIndex()
{
    logStep("listFilesToIndex()");
    progress->step = kStepCheckingFiles;
    job->report(kReportChecking);
    filesListed = 0;
    if (jobAdds()) {
        filesListed = listFilesSelected();
        if (filesListed < 0)
            return -1;
    }
    std::ofstream toIndex(toIndexName.c_str(), std::ios::out | std::ios::trunc | std::ios::binary);
    if (!toIndex.is_open()) {
        messageHandler.showMsg(msgUnableToOpenTempFile);
        return -1;
    }
    progress->filesFound = filesListed;
    filesToIndex = 0;
    bytesToIndex = 0;
    filesChecked = 0;
    if (filesListed != 0)
        checkFilesSelected(toIndex);
    toIndex.close();
    if (toIndex.fail()) {
        messageHandler.showMsg(msgUnableToOpenTempFile);
        return -1;
    }
    XString line(128);
    line << "Files to be indexed: " << filesToIndex;
    logStep(line.c_str());
    return filesToIndex;
}

int32_t Indexer::listFilesSelected()
{
    logStep("listFilesSelected...");
    progress->step = kStepCheckingFiles;
    job->report(kReportChecking);
    std::ofstream list(fileListName.c_str(), std::ios::out | std::ios::trunc | std::ios::binary);
    if (!list.is_open())
        return messageHandler.showMsg(msgUnableToOpenTempFile) != 0 ? -1 : -1;
    FileSpec spec(&job->abortCheck(), job->record().toAdd);
    // A folder that is not there would add nothing and look like success.
    XString missing;
    if (spec.missingFolder(missing)) {
        XString reason;
        errorCodeText(reason, kWin32PathNotFound);
        messageHandler.showMsgf(msgUnableToAccessDirectory, missing.c_str(), reason.c_str());
        list.close();
        return -1;
    }
    if (spec.hasNoIncludeFilters())
        spec.setIncludeFilter("*");
    SRReceiver receiver(*this, *progress);
    ReportCallback callback;
    receiver.makeCallback(callback);
    spec.setCallback(callback);
    int32_t count = 0;
    int32_t bytes = 0;
    spec.listFiles(list, true, true, count, bytes);
    list.close();
    if (list.fail())
        return messageHandler.showMsg(msgUnableToOpenTempFile) != 0 ? -1 : -1;
    logStep("listFilesSelected Done");
    return count;
}

void Indexer::checkFilesSelected(std::ostream &toIndex)
{
    logStep("checkFilesSelected()");
    std::ifstream list(fileListName.c_str(), std::ios::in | std::ios::binary);
    if (!list.is_open())
        return;
    DocAddInfo entry;
    DocInfo d;
    // A file named twice (a list naming it twice, folders that overlap) is
    // taken once: a second document of the same name would hold no name
    // key of its own.
    std::unordered_set<std::string> taken;
    while (cancelFlag() == 0 && entry.readListed(list) == 0) {
        ++filesChecked;
        const char *name = entry.FileName.c_str();
        if (!isIndexFile(name)) {
            d.clear();
            const bool found = index.getDocInfoByName(d, name) == 0;
            const bool twice =
                !taken.insert(d.PathId >= 0 ? std::string(d.nameKey.getKey()) : std::string(name)).second;
            if (twice)
                debugLog(name, " is named twice, indexed once");
            const bool same = found && d.ModDate == entry.ModDate;
            if (!twice && (!same || alwaysAdd != 0)) {
                if (!found) {
                    debugLog(name, " will be added to index (new file)");
                } else {
                    if (debugLogIsOn() && !same) {
                        XString line(2048);
                        line << name << " will be reindexed because " << "";
                        d.ModDate.appendText(line);
                        line << " != ";
                        entry.ModDate.appendText(line);
                        debugLog(line.c_str());
                    }
                    // Cancelled only once its new version is stored: a
                    // stop that saves must keep the files it did not reach.
                    replaced_[name] = CancelDocInfo(d);
                }
                entry.PathId = d.PathId;
                if (entry.write(toIndex) == 0) {
                    ++filesToIndex;
                    bytesToIndex = clamp32(static_cast<int64_t>(bytesToIndex) + entry.FileSize);
                } else {
                    debugLog("checkFilesSelected -- not listed for indexing: ", name);
                }
            }
        }
        if (filesChecked % kReportEvery == 0)
            updateCheckProgress();
    }
    updateCheckProgress();
    logStep("CheckFilesSelected Done");
}

void Indexer::updateCheckProgress()
{
    progress->filesFound = filesListed;
    progress->filesChecked = filesChecked;
    progress->filesToIndex = filesToIndex;
    progress->bytesToIndex = IndexProgress::saturated(bytesToIndex);
    job->report(kReportChecking);
}

int Indexer::putOnCancelList(DocInfo &d)
{
    if (!cancelList.is_open())
        return -1;
    return CancelDocInfo(d).write(cancelList);
}

void Indexer::cancelReplaced(const char *name)
{
    const auto found = replaced_.find(name != nullptr ? name : "");
    if (found == replaced_.end())
        return;
    if (cancelList.is_open())
        found->second.write(cancelList);
    replaced_.erase(found);
}

void Indexer::removeDeletedFiles()
{
    logStep("removeDeletedFiles...");
    progress->step = kStepCheckingFiles;
    filesListed = index.info.docCount;
    filesChecked = 0;
    job->report(kReportChecking);
    DocInfo d;
    for (int32_t id = 1; id <= index.info.docCount && cancelFlag() == 0; ++id) {
        if (index.getDocInfo(id, d, true) != 0 || d.FileName.isBlank())
            continue;
        if (d.isCancelled == 0 && !isMemberPath(d.FileName.c_str()) && !pathExists(d.FileName.c_str())) {
            if (putOnCancelList(d) == 0)
                ++progress->docsRemoved;
        }
        ++filesChecked;
        if (filesChecked % kRemovalReportEvery == 0)
            updateCheckProgress();
    }
    updateCheckProgress();
    logStep("removeDeletedFiles done");
}

int Indexer::RemoveListedFiles()
{
    logStep("RemoveListedFiles...");
    const char *listName = job->record().toRemoveListName;
    std::ifstream list;
    if (!isBlank(listName))
        list.open(listName, std::ios::in | std::ios::binary);
    if (!list.is_open()) {
        logStep("Cannot access toRemoveList");
        return -1;
    }
    std::string line;
    DocInfo d;
    while (cancelFlag() == 0 && std::getline(list, line)) {
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())) != 0)
            line.pop_back();
        if (!isBlank(line.c_str())) {
            XFilename name;
            if (line.size() >= static_cast<size_t>(XFilename::kCapacity)) {
                debugLog("Not indexed (name too long): ", line.substr(0, 600).c_str());
            } else {
                name = line.c_str();
                // Relative names are taken from the current folder, as the
                // file lists take them.
                if (name.c_str()[0] != '/')
                    name.makeFullPath();
                d.clear();
                if (index.getDocInfoByName(d, name.c_str()) == 0) {
                    debugLog("Removing file: ", name.c_str());
                    if (putOnCancelList(d) == 0)
                        ++progress->docsRemoved;
                } else {
                    debugLog("Not indexed: ", name.c_str());
                }
            }
        }
        job->report(kReportChecking);
    }
    return 0;
}

int Indexer::addDocs()
{
    debugStateStack().push("Indexer::addDocs()");
    const trvIndexJob &record = job->record();
    bool failed = setup() != 0;
    // The lists are this writer's only when it got the lock: a setup
    // refused by another writer's lock leaves that writer's lists alone.
    const bool heldLock = index.isLocked();
    bool rolledBack = false;
    FixIndexInfo *undo = nullptr;
    if (!failed) {
        if (record.action.removeDeleted != 0)
            removeDeletedFiles();
        if (record.action.remove != 0)
            RemoveListedFiles();
        const int32_t flags = allowConcurrentAccess != 0 ? 0 : FixIndexInfo::kExclusive | FixIndexInfo::kNewKeyVersion;
        undo = new FixIndexInfo(index, flags);
        if (!undo->written()) {
            // Without the record a break could not be undone.
            logStep("addDocs -- undo record not written");
            messageHandler.showMsg(msgUnableToOpenTempFile);
            failed = true;
        }
    }
    if (!failed) {
        if (record.action.add != 0 && filesToIndex > 0) {
            progress->step = kStepIndexingFiles;
            std::ifstream list(toIndexName.c_str(), std::ios::in | std::ios::binary);
            startPrefetch();
            DocAddInfo entry;
            for (int64_t n = 0; cancelFlag() == 0 && entry.readFull(list) == 0; ++n) {
                DocInfo d;
                entry.copyTo(d);
                if (prefetcher_ != nullptr)
                    recorded_ = prefetcher_->take(n, d.FileName.c_str());
                indexListedFile(d);
                recorded_.reset();
            }
            // Whatever the helpers read beyond a stop is dropped.
            prefetcher_.reset();
            // A merge that fails leaves the key file half filled: the update
            // cannot be kept.
            if (cancelFlag() != kCancelImmediate && sorter != nullptr && sorter->merge() != 0)
                job->setCancelFlag(kCancelImmediate);
        }
        if (record.action.add != 0 && record.dataSource != nullptr && cancelFlag() != kCancelImmediate)
            indexDataSource();
        if (cancelFlag() != kCancelImmediate)
            cancelDocs();
        index.info.updated = static_cast<int32_t>(std::time(nullptr));
        rolledBack = cancelFlag() == kCancelImmediate;
    }
    if (rolledBack || (failed && undo != nullptr)) {
        // Stopped at once (or the record is missing): the information
        // keeps the counts of the last finished update, so readers never
        // see the aborted documents and the writer's key-file copy never
        // becomes current. The next exclusive lock finds the record and
        // cuts the appended data back.
        logStep("addDocs rolled back");
        index.accessMode &= ~kIndexAccessWrite;
        index.close(kIndexWhole);
        if (cancelList.is_open())
            cancelList.close();
        if (undo != nullptr && undo->written()) {
            TextDB again;
            if (again.openIndex(record.indexPath, kIndexModeUpdate, kIndexFileI) == 0)
                again.close(kIndexWhole);
        }
        delete undo;
        undo = nullptr;
    } else if (index.close(kIndexWhole) < 0) {
        // The last save failed: the record stays for the next writer.
        failed = true;
    } else if (undo != nullptr) {
        // Saved: only now may the record go, then the lists.
        undo->commit();
        undo->release();
    }
    delete undo;
    if (cancelList.is_open())
        cancelList.close();
    TextDB::CKF(record.indexPath);
    if (heldLock)
        for (XFilename *name : {&cancelListName, &toIndexName, &fileListName})
            if (!name->isEmpty())
                std::remove(name->c_str());
    logStep("addDocs done");
    debugStateStack().pop();
    return failed || rolledBack ? -1 : 0;
}

void Indexer::startPrefetch()
{
    if (indexThreads_ < 2 || filesToIndex < 2 || debugLogIsHeard())
        return;
    // Field definitions and viewer plug-ins are the job's thread's alone.
    if (importServices().getTextFieldTable().count() != 0 || !ViewerTable::global().onlyEngineCode())
        return;
    DocPrefetcher::Settings settings;
    settings.threads = indexThreads_;
    settings.ahead = indexThreads_ * kAheadPerThread;
    settings.maxFileBytes = kMaxAheadBytes;
    settings.limits.skipBinary = indexOptions().binaryFiles() == BinaryFilesOption::kSkipped;
    settings.limits.maxTextBytes = kMaxAheadBytes;
    try {
        prefetcher_.reset(new DocPrefetcher(toIndexName.c_str(), index.alphabet, settings));
    } catch (...) {
        prefetcher_.reset();
    }
}

void Indexer::cancelDocs()
{
    logStep("cancelDocs");
    if (cancelList.is_open())
        cancelList.close();
    applyCancelList(index, cancelListName.c_str());
    logStep("cancelDocs done");
}
