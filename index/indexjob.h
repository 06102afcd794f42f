// IndexJob: one index job of a host from start to end. It copies the host's
// record (include/trvdll.h trvIndexJob), finds the index folder, creates the
// index when asked, hands the adding part to an Indexer, reports progress
// through the host's callback (the abort query after every report sets the
// cancel flag), checks the free disk space, writes the index log
// "INDEXLOG.DAT" and the history "History.ix" (both with CR LF line ends),
// and reports 1003 when it is destroyed, as the last message of every job.
//
// The host's record is a member, not a base: the record's `cancelFlag`
// field and the job interface's cancelFlag() would otherwise clash, and the
// record's clear() writes over its whole size, which a derived class may
// share. One thread: the host's that runs the job.
#ifndef INDEX_INDEXJOB_H
#define INDEX_INDEXJOB_H

#include "include/trvdll.h"
#include "index/indexprogress.h"
#include "index/sortjob.h"
#include "objects/status/abortcheck.h"

#include <cstdint>
#include <fstream>

// Job report codes beside the indexer's and the sorter's.
enum IndexJobReport : int32_t {
    kReportAbortQuery = 1001,
    kReportJobDestroyed = 1003,
    kReportJobBegins = 3001,
    kReportJobEnds = 3002,
    kReportCreating = 3003,
};

constexpr int32_t kStepBegin = 1;
constexpr int32_t kStepCreating = 2;
constexpr int32_t kStepCompressing = 7;
constexpr int32_t kStepDone = 8;

// The free space of the folder's drive in KB, or -1 when unknown.
using FreeSpaceFn = int32_t (*)(const char *folder);
// Replaces how the disk check learns the free space (null restores the
// file system's figure); tests give a drive a chosen size.
void setFreeSpaceFunction(FreeSpaceFn fn);
FreeSpaceFn freeSpaceFunction();

// Adds an entry to folder's "History.ix": "***** " date and time " *****",
// the text, then the old content (at most 19,920 bytes of it, right-trimmed).
// 0, or -1 when the file cannot be written (nothing else happens).
int addHistory(const char *text, const char *folder);

class IndexJob : public IndexerJob {
public:
    static constexpr int32_t kLowSpaceBytes = 2097151;
    static constexpr int32_t kHistoryKept = 19920;
    static constexpr int32_t kDumpSize = 2000;

    IndexJob();
    // A copy of the host's record (its structSize bytes at most).
    explicit IndexJob(const trvIndexJob &host);
    // Reports 1003; closes the index log.
    ~IndexJob() override;
    IndexJob(const IndexJob &) = delete;
    IndexJob &operator=(const IndexJob &) = delete;

    // Runs the job: 0, -1 (bad job, failed creation, failed or rolled-back
    // update, refused compression) or -2 never (a stop at once gives -1).
    int execute();
    // An Indexer over the job: its addDocs result.
    int doAdd();
    // Reports 3003 and creates the index from the job's fields: 0 or -1.
    int createIndex();

    // ---- IndexerJob --------------------------------------------------------
    trvIndexProgressInfo &progress() override { return progress_; }
    SortFigures &sortFigures() override { return progress_; }
    void report(int32_t code) override;
    int checkDiskSpace() override;
    int32_t cancelFlag() const override { return job.cancelFlag; }
    void setCancelFlag(int32_t flag) override { job.cancelFlag = flag; }
    int32_t maxMergeFileSize() const override { return job.maxMergeFileSize; }
    trvIndexJob &record() override { return job; }
    IndexProgress &indexProgress() override { return progress_; }
    int32_t checkAbort() override;
    AbortCheck &abortCheck() override { return abort_; }

    // Closes the log; with a folder, creates "INDEXLOG.DAT" there and writes
    // the date and time (no log when it cannot be created).
    void openIndexLog(const char *folder);
    // The message filled with the current file's name and location (and
    // its information text) to the index log and the debug log.
    void logProblem(int32_t messageNumber);
    int addHistory(const char *text);

    trvIndexJob job;
    int16_t diskFull = 0;

private:
    static int32_t askJob(void *data);
    void logProgress(int32_t code);
    bool adds() const;

    std::ofstream *indexLog_ = nullptr;   // owned
    AbortCheck abort_{this, &IndexJob::askJob, 100};
    IndexProgress progress_;
};

// Date and time as the log and the history write them.
void jobDateTime(XString &out);

#endif
