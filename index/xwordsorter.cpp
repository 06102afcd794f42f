/*
 * Gathers word occurrences in a memory pool, writes them as runs to a merge file and merges those
 * into the target. A full pool makes afterAdd() call flushRun(), which raises mergeNeeded_ when
 * the merge file runs low; calling merge() is left to the user of the class. Once good_ falls to 0
 * nothing here raises it again, and later words are refused.
 */
#include "index/xwordsorter.h"

#include "index/mergefile.h"
#include "index/rbtsorter.h"
#include "index/sortjob.h"
#include "io/iofile.h"
#include "objects/messages/debuglog.h"
#include "objects/strings/xfilename.h"
#include "objects/strings/xstring.h"

#include <new>

namespace {
constexpr const char kModule[] = "index/xwordsorter.cpp";
} // namespace

XWordSorter::XWordSorter(MergeTarget &target, SortJob *job, int32_t reserve)
    : target_(target), job_(job), reserve_(reserve)
{
    SafeNew::setCaller(kModule, __LINE__);
    // If this fails, good_ stays 0 and sorter_ null; flushRun() and merge() test sorter_ before
    // they touch mergeFile_.
    mergeFile_ = new (std::nothrow) MergeFile(target, job);
    if (mergeFile_ == nullptr)
        return;
    // The merge file lies in the index folder, beside the reference file.
    XFilename path(target.referenceFile().getName());
    path.removeName();
    // Without a usable folder the bare file name is taken, which is relative to the current
    // directory.
    if (path.isEmpty() || path.append(MergeFile::kFileName) != 0 || mergeFile_->setName(path.c_str()) != 0)
        mergeFile_->setName(MergeFile::kFileName);
    if (mergeFile_->openFileBuffer() != 0) {
        XString text;
        text << "ERROR Unable to open temp file " << mergeFile_->fileName();
        reportError(text.c_str());
        return;
    }
    if (job_ != nullptr)
        job_->sortFigures().mergeFileLimit = mergeFile_->maxLen();

    SafeNew::setCaller(kModule, __LINE__);
    sorter_ = new (std::nothrow) RBT_Sorter;
    // Computed in 64 bits and held to 0..kMaxPool: a cache size of 300,000 less the usual reserve
    // of 65,500 gives a pool of 234,500 bytes.
    int64_t size = static_cast<int64_t>(defaultCacheSize()) - reserve;
    if (size > kMaxPool)
        size = kMaxPool;
    bufferSize_ = size < 0 ? 0 : static_cast<int32_t>(size);
    if (job_ != nullptr)
        job_->sortFigures().sortBufferSize = bufferSize_;
    if (sorter_ == nullptr || allocate(bufferSize_) != 0) {
        reportError("ERROR XWordSorter allocBuffer failed");
    } else {
        // The tree is set up on this object's pool, so allocate() has to succeed first.
        good_ = sorter_->init(*this) == 0 ? 1 : 0;
        mergeFile_->setMaxTracks();
    }
    if (!good_) {
        XString text;
        text << "ERROR XWordSorter not good.  size = " << bufferSize_;
        reportError(text.c_str());
    }
}

XWordSorter::~XWordSorter()
{
    delete mergeFile_;
    delete sorter_;
    // The pool goes last, after the sorter that was set up on it.
    release();
}

int XWordSorter::afterAdd(int r, const char *word, int16_t length, int32_t docId, int32_t position)
{
    if (r == RBT_Sorter::kNoRoom) {
        // The pool or the tree had no room for this occurrence: it goes
        // into the next run.
        flushRun();
        if (!good_)
            return -1;
        // Tried once more only. If the disk check kept the run in memory there is still no room,
        // and the occurrence is reported as not recorded.
        r = sorter_->addWord(word, length, docId, position);
    }
    if (r != RBT_Sorter::kRecorded)
        return -1;
    if (sorter_->isFull())
        flushRun();
    return good_ ? 0 : -1;
}

void XWordSorter::flushRun()
{
    if (sorter_ == nullptr || !sorter_->hasTree())
        return;
    // A shortage is no failure of the sorter: good_ stays as it is and the run can be written by a
    // later call.
    if (job_ != nullptr && job_->checkDiskSpace() != 0)
        return;
    int32_t savedStep = 0;
    if (job_ != nullptr) {
        savedStep = job_->progress().step;
        job_->progress().step = kStepStoringWords;
        job_->report(kReportRunStarts);
    }
    if (sorter_->flush(*mergeFile_) != 0) {
        good_ = 0;
        logEvent("ERROR XWordSorter::flushRun -- the run could not be written to the merge file");
    }
    if (job_ != nullptr) {
        job_->report(kReportRunWritten);
        job_->progress().step = savedStep;
        job_->checkDiskSpace();
    }
    // With a pool of 524,288 bytes a merge is asked for once less than 1,048,576 bytes are left,
    // room for two pools.
    const int64_t left = mergeFile_->getSpaceLeft();
    if (mergeFile_->isFull() || left < 2 * static_cast<int64_t>(bufferSize_))
        mergeNeeded_ = 1;
    if (job_ != nullptr) {
        job_->sortFigures().mergeSpaceLeft = left < INT32_MIN ? INT32_MIN : left > INT32_MAX ? INT32_MAX : static_cast<int32_t>(left);
        job_->sortFigures().mergeTrackCount = mergeFile_->trackCount();
    }
}

int XWordSorter::merge()
{
    if (sorter_ == nullptr || !sorter_->hasTree())
        return -1;
    flushRun();
    // Also true when an earlier run failed. The merge is then skipped, and reset() below drops the
    // runs already written.
    const bool runLost = !good_;
    sorter_->release();
    int32_t savedStep = 0;
    if (job_ != nullptr) {
        savedStep = job_->progress().step;
        job_->progress().step = kStepStoringWords;
        job_->progress().mergePercent = 0;
    }
    int r = runLost ? -1 : mergeFile_->merge(this);
    // Qualified because the class's own reset() hides the pool's; that one follows below for the
    // tree and the merge file.
    HugeBuffer::reset();
    if (job_ != nullptr) {
        trvIndexProgressInfo &p = job_->progress();
        p.step = savedStep;
        p.bytesAtLastMerge = p.bytesDone;
        p.mergePercent = 0;
    }
    reset();
    target_.addFragment();
    // A merge stopped by an immediate cancel still returns its error, but the sorter stays good.
    if (r != 0 && good_ && (job_ == nullptr || job_->cancelFlag() != kCancelImmediate)) {
        // The index lacks what the merge did not record.
        good_ = 0;
    }
    if (runLost)
        good_ = 0;
    return r;
}

void XWordSorter::reset()
{
    if (sorter_ != nullptr)
        sorter_->reset();
    if (mergeFile_ != nullptr)
        mergeFile_->reset();
    mergeNeeded_ = 0;
}
