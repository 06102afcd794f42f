/*
 * Runs one index job from start to end: it settles the index folder, then creates, adds or
 * removes, and compresses, in that order and as far as the job asks for it. A result of -1 or a
 * nonzero cancelFlag keeps the later steps from starting. The host's single callback receives the
 * progress reports and answers the abort queries, and its answers end up in cancelFlag, which the
 * disk-space check sets as well. Along the way the job writes a history and a log of problem files
 * into the index folder.
 */
#include "index/indexjob.h"

#include "index/indexcompressor.h"
#include "index/indexer.h"
#include "index/indexlibrary.h"
#include "index/indexmaker.h"
#include "io/fileops.h"
#include "index/jobdump.h"
#include "objects/messages/datetime.h"
#include "objects/messages/debuglog.h"
#include "objects/messages/debugstatestack.h"
#include "objects/messages/messagehandler.h"
#include "objects/messages/messagenumbers.h"
#include "objects/messages/messagetexts.h"
#include "objects/strings/xfilename.h"
#include "objects/strings/xstringf.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

FreeSpaceFn gFreeSpace = nullptr;

bool hasNul(const char *field, std::size_t size) { return std::memchr(field, '\0', size) != nullptr; }

bool blankText(const char *text)
{
    for (; *text != '\0'; ++text)
        if (*text != ' ' && *text != '\t')
            return false;
    return true;
}

// strncpy leaves a text that fills the field without a terminator, so the last byte is set by
// hand. A longer text would be cut; execute tests the length before each call.
void copyField(char *field, std::size_t size, const char *text)
{
    std::strncpy(field, text, size - 1);
    field[size - 1] = '\0';
}

} // namespace

void setFreeSpaceFunction(FreeSpaceFn fn) { gFreeSpace = fn; }
// The setting is shared by all jobs, and setting null brings back freeDiskSpaceK.
FreeSpaceFn freeSpaceFunction() { return gFreeSpace != nullptr ? gFreeSpace : &freeDiskSpaceK; }

void jobDateTime(XString &out)
{
    DateTime now;
    now.setNow();
    now.appendText(out);
}

// Keeps the newest entry first by rewriting the file with the new entry in front of the old text.
// At most kHistoryKept bytes of old text are carried over, so the oldest entries drop off the end.
// A file that cannot be opened for reading counts as an empty history.
int addHistory(const char *text, const char *folder)
{
    if (folder == nullptr || *folder == '\0')
        return -1;
    XFilename path(folder);
    if (path.append("History.ix") != 0)
        return -1;
    std::string old;
    {
        std::ifstream in(path.c_str(), std::ios::binary);
        if (in) {
            old.resize(IndexJob::kHistoryKept);
            in.read(old.data(), IndexJob::kHistoryKept);
            old.resize(static_cast<std::size_t>(in.gcount()));
        }
    }
    // A text of nothing but blanks and line ends gives npos and is dropped whole.
    const std::size_t keep = old.find_last_not_of(" \t\r\n");
    old.resize(keep == std::string::npos ? 0 : keep + 1);
    // Opening truncates the file, so it has to come after the old text is read and the input
    // stream closed.
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
    if (!out)
        return -1;
    XString when;
    jobDateTime(when);
    out << "***** " << when.c_str() << " *****\r\n" << (text != nullptr ? text : "") << "\r\n" << old;
    return out.good() ? 0 : -1;
}

IndexJob::IndexJob() { job.cancelFlag = 0; }

IndexJob::IndexJob(const trvIndexJob &host)
{
    // The job works on its own copy, so the path that execute fills in does not reach the host's
    // record. A stop left in that record is cleared below, or the steps would be skipped.
    std::memcpy(static_cast<void *>(&job), &host, sizeof job);
    job.structSize = sizeof job;
    job.cancelFlag = 0;
}

// Calls the host one last time, so the callback and its data must still be valid when the job is
// destroyed.
IndexJob::~IndexJob()
{
    report(kReportJobDestroyed);
    delete indexLog_;
}

int32_t IndexJob::askJob(void *data) { return static_cast<IndexJob *>(data)->checkAbort(); }

// Decides whether execute sends kReportJobEnds. Compressing counts too, but a job that just
// creates or removes ends without that report.
bool IndexJob::adds() const { return job.action.add != 0 || job.action.compress != 0; }

int IndexJob::execute()
{
    XString dump(kDumpSize);
    // A record whose texts are not terminated is refused before anything
    // reads them.
    const bool textsEnd = hasNul(job.indexPath, sizeof job.indexPath) && hasNul(job.indexName, sizeof job.indexName) &&
                          hasNul(job.toRemoveListName, sizeof job.toRemoveListName) &&
                          hasNul(job.toAdd.dir, sizeof job.toAdd.dir) &&
                          hasNul(job.toAdd.dirListName, sizeof job.toAdd.dirListName) &&
                          hasNul(job.toAdd.fileListName, sizeof job.toAdd.fileListName);
    if (!textsEnd) {
        debugLog("IndexJob::execute -- job texts not terminated");
        return -1;
    }
    dumpIndexJob(dump, &job);
    debugLog("Index job:\n", dump.c_str());

    // A blank path makes the job look the index up by name, except when it creates one: an empty
    // path then goes on to IndexMaker as it is.
    if (!blankText(job.indexPath) || job.action.create != 0) {
        if (job.indexPath[0] != '\0') {
            XFilename full(job.indexPath);
            if (full.makeFullPath() != 0 || full.length() >= static_cast<int32_t>(sizeof job.indexPath))
                return -1;
            copyField(job.indexPath, sizeof job.indexPath, full.c_str());
        }
    } else {
        const char *path = indexLibrary().pathForName(job.indexName);
        if (path == nullptr || std::strlen(path) >= sizeof job.indexPath) {
            debugLog("IndexJob::execute -- no index of the name ", job.indexName);
            return -1;
        }
        copyField(job.indexPath, sizeof job.indexPath, path);
    }

    progress_.setIndex(job.indexName, job.indexPath);
    progress_.step = kStepBegin;
    report(kReportJobBegins);
    openIndexLog(job.indexPath);

    int r = 0;
    if (job.action.create != 0) {
        progress_.step = kStepCreating;
        // Every failure becomes -1, the one result that the later steps test for.
        r = createIndex() == 0 ? 0 : -1;
        const char *path = indexLibrary().pathForName(job.indexName);
        if (path != nullptr && std::strlen(path) < sizeof job.indexPath)
            copyField(job.indexPath, sizeof job.indexPath, path);
        // The first try finds no folder to write in when the path was still empty or the folder
        // not yet made.
        if (r == 0 && indexLog_ == nullptr)
            openIndexLog(job.indexPath);
    }
    // Comes after creation, because a new index may have no folder for the history until then. The
    // dump was taken before the path was settled, so it shows the job as the host gave it.
    addHistory(dump.c_str());

    if (r != -1 && job.cancelFlag == 0 &&
        (job.action.add != 0 || job.action.removeDeleted != 0 || job.action.remove != 0)) {
        progress_.step = kStepCheckingFiles;
        r = doAdd();
    }
    progress_.step = kStepCompressing;
    if (r != -1 && job.cancelFlag == 0 && job.action.compress != 0)
        r = compressIndex(*this);
    openIndexLog(nullptr);
    // Any other nonzero flag also keeps later steps from starting but leaves no entry here.
    if (job.cancelFlag == kCancelImmediate)
        addHistory("Index job aborted (immediate)");
    else if (job.cancelFlag == -1)
        addHistory("Index job aborted (save)");
    progress_.step = kStepDone;
    if (r != -1 && adds())
        report(kReportJobEnds);
    return r;
}

int IndexJob::doAdd()
{
    debugStateStack().push("IndexJob::doAdd()");
    int result = 0;
    {
        // The inner block destroys the indexer before the pop, so its clean-up still runs under
        // this debug state.
        Indexer indexer(*this);
        result = indexer.addDocs();
    }
    debugStateStack().pop();
    return result;
}

int IndexJob::createIndex()
{
    report(kReportCreating);
    IndexMaker maker;
    maker.caseSensitive = job.caseSensitive != 0 ? 1 : 0;
    maker.accentSensitive = job.accentSensitive != 0 ? 1 : 0;
    maker.relativePaths = job.relativePaths != 0 ? 1 : 0;
    maker.addToLibrary = job.addToLibrary != 0 ? 1 : 0;
    maker.quiet = 1;
    maker.name = job.indexName;
    maker.path = job.indexPath;
    return maker.make();
}

// Without a callback it returns at once, which passes over the clock, the progress log and the
// problem log as well. kReportJobBegins starts the clock that later reports measure from, so it
// has to come first. The report from the destructor skips the abort check, as no step is left to
// stop.
void IndexJob::report(int32_t code)
{
    if (job.pReportCallBack == nullptr)
        return;
    if (code == kReportJobBegins)
        progress_.startClock();
    else
        progress_.elapsedSeconds = progress_.secondsSinceStart();
    progress_.updateType = code;
    trvMessage message;
    message.pointer = static_cast<trvIndexProgressInfo *>(&progress_);
    message.code = code;
    job.pReportCallBack(job.pReportData, &message);
    if (debugLogIsOn())
        logProgress(code);
    if (code != kReportJobDestroyed)
        abort_.forceCheck();
    if (code == kReportDocFailed)
        logProblem(msgNotAccessedNotIndexed);
    else if (code == kReportBinarySkipped)
        logProblem(msgBinaryNotIndexed);
    else if (code == kReportEncryptedSkipped)
        logProblem(msgEncryptedNotIndexed);
}

// Document reports are worded by their code, all others by progress_.step. A caller therefore sets
// the step before it reports, as execute does with kStepBegin; a step without a case logs nothing.
void IndexJob::logProgress(int32_t code)
{
    const char *indent = "     ";
    const trvIndexProgressInfo &p = progress_;
    XString t(4096);
    XString when;
    switch (code) {
    case kReportDocBegins:
        t << "Indexing File: " << p.fileName << "\n" << indent << "Location: " << p.fileLocation << "\n" << indent
          << "Type:     " << p.fileType << "\n" << indent << "Size:     " << p.fileSize << "\n";
        break;
    case kReportDocReading:
        t << indent << p.fileBytesRead << " bytes " << p.fileWordCount << " words \n";
        break;
    case kReportDocDone:
        t << indent << "File " << p.fileName << " done\n";
        break;
    case kReportDocFailed:
        t << indent << "File open failed\n";
        break;
    case kReportBinarySkipped:
        t << indent << "File is binary\n";
        break;
    default:
        switch (p.step) {
        case kStepBegin:
            jobDateTime(when);
            t << "Begin Indexing: index = " << p.indexName << " in " << p.indexPath << "\nTime: " << when;
            break;
        case kStepCreating:
            t << "Creating Index: index = " << p.indexName << " in " << p.indexPath << "\n";
            break;
        case kStepCheckingFiles:
            t << "Checking Files: " << p.filesChecked << " of " << p.filesFound << "\n";
            break;
        case kStepStoringWords:
            t << "Storing words in index\n";
            break;
        case kStepMerging:
            t << "Merging: " << p.percentDone << " percent done indexing\n";
            break;
        case kStepCompressing:
            t << "Compressing: " << p.compressPercent << " percent done compressing \n";
            break;
        case kStepDone:
            jobDateTime(when);
            t << "Done indexing \n" << indent << p.binarySkipped << " binary files skipped\n" << indent
              << p.openFailures << " open failures \n" << indent << p.encryptedSkipped
              << " encrypted files skipped\nTime: " << when;
            break;
        default:
            return;
        }
    }
    debugLog(t.c_str());
}

int32_t IndexJob::checkAbort()
{
    if (job.pReportCallBack == nullptr)
        return job.cancelFlag;
    trvMessage message;
    message.code = kReportAbortQuery;
    const int32_t answer = job.pReportCallBack(job.pReportData, &message);
    // A stop, once asked, holds: a later 0 does not take it back (the
    // running document finishes and the rest are skipped).
    if (answer == 0)
        return job.cancelFlag;
    // A later nonzero answer replaces an earlier one, so a stop of -1 can still become
    // kCancelImmediate. An unknown value is kept too and stops the job's later steps, since
    // execute goes on only at 0.
    job.cancelFlag = answer;
    if (job.cancelFlag == kCancelImmediate) {
        debugLog("Indexing aborted (immediate)");
    } else if (job.cancelFlag == -1) {
        debugLog("Indexing aborted");
    } else if (job.cancelFlag != 0) {
        XString line;
        line << "Indexing aborted.  CancelFlag = " << job.cancelFlag
             << "--->> (pReportCallBack returned an invalid value) <<--- ";
        debugLog(line.c_str());
    }
    return job.cancelFlag;
}

// Gives 1 when the disk is full, else 0. diskFull makes the first finding final, so the message is
// shown once.
int IndexJob::checkDiskSpace()
{
    if (diskFull != 0)
        return 1;
    const char *where = progress_.indexPath != nullptr && *progress_.indexPath != '\0' ? progress_.indexPath
                                                                                       : progress_.indexRoot;
    const int32_t kb = freeSpaceFunction()(where);
    progress_.freeDiskKB = kb < 0 ? 0u : static_cast<uint32_t>(kb);
    // Beyond the limit a fixed figure is reported, because the byte count has 32 bits: 4194304 KB
    // times 1024 is 2^32 and would wrap to 0.
    if (kb > IndexProgress::kLargeFreeKB)
        progress_.freeDiskBytes = IndexProgress::kLargeFreeBytes;
    else
        progress_.freeDiskBytes = kb < 0 ? 0u : static_cast<uint32_t>(kb) * 1024u;
    // A negative figure means the free space is unknown and does not stop the job, though it is
    // reported as 0. The product is taken in 64 bits because 2097152 KB already makes 2^31 bytes,
    // too much for int32_t.
    if (kb >= 0 && static_cast<int64_t>(kb) * 1024 <= kLowSpaceBytes) {
        job.cancelFlag = kCancelImmediate;
        diskFull = 1;
        messageHandler.showMsgf(msgNotEnoughSpaceOnDrive, progress_.indexRoot);
        return 1;
    }
    return 0;
}

// Closes the current log first, so a null or empty folder serves as a plain close. indexLog_ is
// set only once the new file is open; if that fails it stays null and the job runs on without this
// log.
void IndexJob::openIndexLog(const char *folder)
{
    delete indexLog_;
    indexLog_ = nullptr;
    if (folder == nullptr || *folder == '\0')
        return;
    XFilename path(folder);
    if (path.append("INDEXLOG.DAT") != 0)
        return;
    auto *log = new std::ofstream(path.c_str(), std::ios::binary | std::ios::trunc);
    if (!*log) {
        delete log;
        return;
    }
    XString when;
    jobDateTime(when);
    *log << when.c_str() << "\r\n";
    indexLog_ = log;
}

void IndexJob::logProblem(int32_t messageNumber)
{
    const char *format = findMessageText(messageNumber);
    XStringf filled;
    // The file name fills the first %s and the location the second, so a message text must keep
    // that order.
    filled << (format != nullptr ? format : "%s in %s") << progress_.fileName << progress_.fileLocation;
    XString line(4096);
    line << filled;
    if (progress_.fileInfoText != nullptr && !blankText(progress_.fileInfoText))
        line << "\n    Additional information: " << progress_.fileInfoText;
    if (indexLog_ != nullptr) {
        *indexLog_ << line.c_str() << "\r\n";
        // Flushed line by line, so that entries are not lost in the stream's buffer if the program
        // breaks off.
        indexLog_->flush();
    }
    debugLog(line.c_str());
}

// The :: is needed because this member hides the free function of the same name.
int IndexJob::addHistory(const char *text) { return ::addHistory(text, job.indexPath); }
