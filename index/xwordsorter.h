// XWordSorter: the word sorter of an update. Every word occurrence of the
// documents being indexed (word, document id, position) is recorded in a
// fixed memory pool, which the sorter itself is; when the pool or its tree
// fills, the occurrences are written as one sorted run to the merge file
// "MERGE.TMP" beside the reference file, and when the merge file is nearly
// full (or the caller asks, at the end of a batch) all runs are merged into
// the index's key file and reference file.
//
// The index plugs in through MergeTarget (its key file, its reference file,
// its fragment count) and the index job through SortJob (progress, reports
// 4003, 4004 and 3012, disk check, cancel flag, merge-file allowance); both
// must outlive the sorter. One thread at a time.
#ifndef INDEX_XWORDSORTER_H
#define INDEX_XWORDSORTER_H

#include "index/rbtsorter.h"
#include "objects/containers/hugebuffer.h"

#include <cstdint>

class MergeFile;
class MergeTarget;
class SortJob;

class XWordSorter : public HugeBuffer {
public:
    static constexpr int32_t kMaxPool = 524288;
    static constexpr int32_t kIndexerReserve = 65500;   // what the indexer keeps free

    // Opens the merge file and sets up the pool (defaultCacheSize() -
    // reserve, at most 524,288 bytes) and the tree; isGood() tells whether
    // that succeeded (the reasons go to the error channel). `job` may be
    // null (no reports, no disk checks).
    XWordSorter(MergeTarget &target, SortJob *job, int32_t reserve = kIndexerReserve);
    // Deletes the merge file (closing and removing "MERGE.TMP") and the
    // tree, then releases the pool.
    ~XWordSorter();
    XWordSorter(const XWordSorter &) = delete;
    XWordSorter &operator=(const XWordSorter &) = delete;

    // Records one occurrence (see RBT_Sorter::addWord for what is dropped
    // or refused) and writes the run when the pool filled. 0, or -1 when
    // the occurrence was not recorded (refused, the sorter is not good, or
    // a run could not be written).
    int addWord(const char *word, int16_t length, int32_t docId, int32_t position)
    {
        // Nearly every occurrence is recorded and leaves room for the next:
        // that path costs the caller one call.
        if (!good_)
            return -1;
        const int r = sorter_->addWord(word, length, docId, position);
        if (r == RBT_Sorter::kRecorded && !sorter_->isFull())
            return 0;
        return afterAdd(r, word, length, docId, position);
    }
    // Writes the current run as one track (after the job's disk check; a
    // shortage leaves it in memory). A failed write makes the sorter not
    // good.
    void flushRun();
    // Writes the last run, merges all tracks into the index and starts
    // empty. 0, or -1 when there is no tree, the merge was cancelled at
    // once, or it failed (the sorter is then not good).
    int merge();
    // Empties the tree and the merge file without merging.
    void reset();

    bool isGood() const { return good_ != 0; }
    bool mergeNeeded() const { return mergeNeeded_ != 0; }
    int32_t bufferSize() const { return bufferSize_; }
    MergeFile *mergeFile() const { return mergeFile_; }
    RBT_Sorter *sorter() const { return sorter_; }

private:
    // What follows a first try of the sorter that returned `r` other than
    // recorded with room left: the run written and, when it had no room,
    // the occurrence tried again.
    int afterAdd(int r, const char *word, int16_t length, int32_t docId, int32_t position);

    MergeFile *mergeFile_ = nullptr;   // owned
    RBT_Sorter *sorter_ = nullptr;     // owned
    MergeTarget &target_;
    SortJob *job_;
    int32_t bufferSize_ = 0;
    int32_t reserve_ = 0;
    uint8_t mergeNeeded_ = 0;
    uint8_t good_ = 0;
};

#endif
