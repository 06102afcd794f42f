// SortJob and MergeTarget: what the word sorter and the merge of its runs
// ask of the index job that drives them and of the index they fill. The
// index job implements SortJob (progress record, reports, disk check,
// cancel flag, merge-file allowance); an open index implements MergeTarget
// (its key file, its reference file "INDEX_R.IX" and its fragment count).
// Both are interfaces so that sorting and merging build and test below the
// index job and the index folder; tests record them.
#ifndef INDEX_SORTJOB_H
#define INDEX_SORTJOB_H

#include "include/trvdll.h"

#include <cstdint>

class IndexProgress;
class IOFile;
class KeyFile;
struct AbortCheck;

// Report codes that sorting and merging send through the job.
enum SortReport : int32_t {
    kReportMergeProgress = 3012,   // merge start, every 501 words, merge end
    kReportRunStarts = 4003,       // a sorted run is about to be written
    kReportRunWritten = 4004,      // the sorted run has been written
};

// Progress steps the sorter and the merge set.
enum SortStep : int32_t {
    kStepStoringWords = 5,         // "Storing words in index"
    kStepMerging = 6,
};

// Cancel flag of a job stopped at once (the update is rolled back).
constexpr int32_t kCancelImmediate = -2;

// The sorter's and the merge file's own figures, which the index job's
// progress keeps beside the public record.
struct SortFigures {
    int32_t mergeFileLimit = 0;    // size allowance of the merge file in bytes
    int32_t sortBufferSize = 0;    // the sorter's memory pool in bytes
    int32_t mergeSpaceLeft = 0;    // bytes still allowed in the merge file
    int32_t mergeTrackCount = 0;   // runs waiting in the merge file
};

class SortJob {
public:
    virtual ~SortJob();

    // The job's public progress record; valid while the job lives.
    virtual trvIndexProgressInfo &progress() = 0;
    virtual SortFigures &sortFigures() = 0;
    // Sends a report with the progress record (the job asks its abort
    // query afterwards, which may change the cancel flag).
    virtual void report(int32_t code) = 0;
    // The job's disk check: 1 when space ran short (the job has then been
    // cancelled at once), else 0.
    virtual int checkDiskSpace() = 0;
    virtual int32_t cancelFlag() const = 0;
    virtual void setCancelFlag(int32_t flag) = 0;
    // The host's limit for the merge file in bytes; 0 for the default.
    virtual int32_t maxMergeFileSize() const = 0;
    // Recomputes percentDone of the progress record: reading a byte counts
    // 70 %, merging it 30 %.
    virtual void computePercent();
};

// The overall percentage of an update (see SortJob::computePercent).
int32_t indexPercentDone(const trvIndexProgressInfo &progress);

// What the indexer asks of its index job beyond sorting: the host's job
// record, the progress with its texts, the abort query and the record
// through which long loops ask it. The index job implements it; tests
// record it.
class IndexerJob : public SortJob {
public:
    ~IndexerJob() override;

    // The host's job record (its fields: index folder, actions, toAdd,
    // toRemoveListName, dataSource, storedFields, indexingFlags); valid
    // while the job lives.
    virtual trvIndexJob &record() = 0;
    // The progress record with the texts its pointers show.
    virtual IndexProgress &indexProgress() = 0;
    // Asks the host at once; its answer becomes the cancel flag, which is
    // given.
    virtual int32_t checkAbort() = 0;
    // The record that calls checkAbort once every 100 asks; its lastResult
    // is the job's last abort answer.
    virtual AbortCheck &abortCheck() = 0;
};

class MergeTarget {
public:
    virtual ~MergeTarget();

    // The index's key file, open for update.
    virtual KeyFile &keyFile() = 0;
    // The reference file, open for writing; the merge appends at its end.
    virtual IOFile &referenceFile() = 0;
    // A merge added one piece to the reference data of its words.
    virtual void addFragment() = 0;
};

// A MergeTarget over files the caller opened (tests, tools); counts the
// fragments itself.
class OpenIndexFiles : public MergeTarget {
public:
    OpenIndexFiles(KeyFile &keyFile, IOFile &referenceFile) : keyFile_(keyFile), referenceFile_(referenceFile) {}
    KeyFile &keyFile() override { return keyFile_; }
    IOFile &referenceFile() override { return referenceFile_; }
    void addFragment() override { ++fragmentCount_; }
    int32_t fragmentCount() const { return fragmentCount_; }

private:
    KeyFile &keyFile_;
    IOFile &referenceFile_;
    int32_t fragmentCount_ = 0;
};

#endif
