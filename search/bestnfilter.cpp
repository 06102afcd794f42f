/*
 * Picks the best documents in a base class that ranks only handles and scores, while the
 * subclasses hold the document data behind store, release and restore. ok_ starts at 0 and is set
 * by a subclass constructor once its store is ready; until then add and wouldKeep turn everything
 * away. Calls run in the order add, then fillRecords when records were put off, then finish, which
 * empties the heap and so must come last.
 */
#include "search/bestnfilter.h"

#include "import/retrdocinfo.h"
#include "io/fileops.h"
#include "objects/messages/debuglog.h"
#include "objects/setup/workfilename.h"
#include "trvdll.h"

#include <new>
#include <vector>

namespace {

constexpr FileScoreAndPtr kEmpty = {-1, -1};

int32_t clampN(int32_t n)
{
    return n < 1 ? 1 : n > BestNFilter::kMaxKept ? BestNFilter::kMaxKept : n;
}

}  // namespace

// ---------------------------------------------------------------- BestNFilter

BestNFilter::BestNFilter(int32_t n) : heap_(clampN(n) + 2, kEmpty), maxCount_(clampN(n)) {}

// Spare copies beyond the pool's limit, or all of them when there is no pool, are freed with the
// members.
BestNFilter::~BestNFilter()
{
    if (pool_ == nullptr)
        return;
    for (auto &[handle, doc] : waiting_)
        spare_.push_back(std::move(doc));
    for (std::unique_ptr<RetrDocInfo> &doc : spare_)
        if (doc != nullptr && pool_->size() < kPooledRecords)
            pool_->push_back(std::move(doc));
}

void BestNFilter::add(RetrDocInfo &doc, bool recordLater)
{
    if (ok_ == 0 || doc.Score < minScore_)
        return;
    // With N = 2 and scores 10 and 20 kept, a 15 pops the 10 and sets minScore_ to 10; a later 10
    // passes the first test but fails against the 15 now on top.
    if (heap_.count() >= maxCount_) {
        FileScoreAndPtr lowest = kEmpty;
        heap_.top(lowest);
        if (doc.Score <= lowest.score)
            return;
        heap_.pop(lowest);
        minScore_ = lowest.score;
        const auto waiting = waiting_.find(lowest.handle);
        if (waiting != waiting_.end()) {
            if (waiting->second != nullptr)
                spare_.push_back(std::move(waiting->second));
            waiting_.erase(waiting);
        }
        // Released before store runs, because a full MemBestNFilter has no free slot until this
        // one comes back.
        release(lowest.handle);
    }
    const int32_t handle = store(doc);
    if (handle < 0)
        return;
    heap_.push({handle, doc.Score});
    if (!recordLater)
        return;
    // Without room for the copy the document stays as it came.
    std::unique_ptr<RetrDocInfo> &copy = waiting_[handle];
    // copy refers to the map's own element, so filling it registers the copy; if no memory is
    // found the null entry stays and fillRecords skips it.
    if (copy == nullptr && !spare_.empty()) {
        copy = std::move(spare_.back());
        spare_.pop_back();
    }
    if (copy == nullptr && pool_ != nullptr && !pool_->empty()) {
        copy = std::move(pool_->back());
        pool_->pop_back();
    }
    if (copy == nullptr)
        copy.reset(new (std::nothrow) RetrDocInfo);
    if (copy != nullptr)
        copy->copyFrom(doc);
}

void BestNFilter::fillRecords(const std::function<bool(RetrDocInfo &)> &readRecord)
{
    for (auto &[handle, doc] : waiting_) {
        if (doc != nullptr && readRecord(*doc))
            restore(handle, *doc);
        if (doc != nullptr)
            spare_.push_back(std::move(doc));
    }
    waiting_.clear();
}

bool BestNFilter::wouldKeep(int32_t score) const
{
    if (ok_ == 0 || score < minScore_)
        return false;
    if (heap_.count() < maxCount_)
        return true;
    FileScoreAndPtr lowest = kEmpty;
    heap_.top(lowest);
    return score > lowest.score;
}

// ---------------------------------------------------------------- on disk

DiskBestNFilter::DiskBestNFilter(int32_t n, SearchResultsFile *final) : BestNFilter(n), final_(final)
{
    tempName_ = WorkFilename(kTempName);
    if (tempName_.isBlank() && final_ != nullptr) {
        XString dir;
        final_->getFileName().getDirectory(dir);
        tempName_ = dir;
        tempName_.append(kTempName);
    }
    if (final_ == nullptr || heap_.capacity() < maxCount_ + 2)
        return;
    if (temp_.createTemporary(tempName_) != 0) {
        debugLog("Unable to create the results filter file ", tempName_.c_str());
        return;
    }
    created_ = true;
    ok_ = 1;
}

DiskBestNFilter::~DiskBestNFilter()
{
    // Closed first, since deleting a file that is still open fails with the sharing violation.
    temp_.close();
    if (created_)
        deleteFile(tempName_.c_str());
}

int32_t DiskBestNFilter::store(RetrDocInfo &doc)
{
    if (doc.write(temp_) != 0)
        return -1;
    return temp_.getRecordOffset();
}

// Nothing is reclaimed: the dropped record stays in the temporary file, and finish does not copy
// it because its handle has left the heap.
void DiskBestNFilter::release(int32_t) {}

void DiskBestNFilter::restore(int32_t handle, RetrDocInfo &doc)
{
    // If the write fails no entry is made, and finish copies the first, incomplete record.
    if (doc.write(temp_) == 0)
        moved_[handle] = temp_.getRecordOffset();
}

void DiskBestNFilter::finish()
{
    const int32_t n = heap_.count();
    std::vector<int32_t> handles(static_cast<size_t>(n));
    // Pops come lowest first, so the array is filled from the back: scores 5, 7 and 9 land at
    // indexes 2, 1 and 0.
    for (int32_t k = 1; k <= n; ++k) {
        FileScoreAndPtr kept = kEmpty;
        heap_.pop(kept);
        handles[static_cast<size_t>(n - k)] = kept.handle;
    }
    if (ok_ == 0 || final_ == nullptr)
        return;
    RetrDocInfo doc;
    for (int32_t handle : handles) {
        const auto moved = moved_.find(handle);
        if (moved != moved_.end())
            handle = moved->second;
        if (temp_.getItem(doc, handle) == 0)
            doc.write(*final_);
    }
}

// ---------------------------------------------------------------- in the table

bool MemBestNFilter::isUsable(const trvRetrievedFileTable *table)
{
    return table != nullptr && table->fileTable != nullptr && table->sortOrder != nullptr && table->maxCount >= 1;
}

MemBestNFilter::MemBestNFilter(trvRetrievedFileTable *table)
    : BestNFilter(isUsable(table) ? table->maxCount : 1),
      freeSlots_(isUsable(table) ? clampN(table->maxCount) : 1, 5), table_(table)
{
    if (!isUsable(table) || heap_.capacity() < maxCount_ + 2)
        return;
    for (int32_t i = 0; i < maxCount_; ++i)
        if (freeSlots_.push(i) < 0)
            return;
    ok_ = 1;
}

int32_t MemBestNFilter::store(RetrDocInfo &doc)
{
    int32_t i = -1;
    if (freeSlots_.pop(i) != 0)
        return -1;
    debugAssert((i >= 0) && (i < maxCount_), "search\\bestnfilter", __LINE__, "(i >= 0) && (i < maxCount)");
    if (i < 0 || i >= maxCount_)
        return -1;
    doc.toRetrievedFileItem(table_->fileTable[i]);
    return i;
}

void MemBestNFilter::release(int32_t handle) { freeSlots_.push(handle); }

void MemBestNFilter::restore(int32_t handle, RetrDocInfo &doc)
{
    // The slot is overwritten in place, so the handle in the heap stays valid without a map of
    // moves.
    if (handle >= 0 && handle < maxCount_)
        doc.toRetrievedFileItem(table_->fileTable[handle]);
}

void MemBestNFilter::finish()
{
    const int32_t n = heap_.count();
    if (ok_ != 0)
        table_->count = n;
    // Entries in fileTable stay where store put them; sortOrder receives their slot numbers. A
    // filter that is not ok still empties its heap but leaves the table alone.
    for (int32_t k = 1; k <= n; ++k) {
        FileScoreAndPtr kept = kEmpty;
        heap_.pop(kept);
        if (ok_ != 0)
            table_->sortOrder[n - k] = kept.handle;
    }
}
