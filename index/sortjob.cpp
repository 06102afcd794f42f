#include "index/sortjob.h"

#include "objects/strings/cstrings.h"

SortJob::~SortJob() = default;
IndexerJob::~IndexerJob() = default;
MergeTarget::~MergeTarget() = default;

int32_t indexPercentDone(const trvIndexProgressInfo &p)
{
    // The byte counts are 32-bit unsigned in the record; the percentage
    // helpers take them as the engine's 32-bit values.
    const int32_t done = static_cast<int32_t>(p.bytesDone);
    const int32_t atMerge = static_cast<int32_t>(p.bytesAtLastMerge);
    const int32_t merged = atMerge + percentOf(done - atMerge, p.mergePercent);
    return percentage(percentOf(done, 70) + percentOf(merged, 30), static_cast<int32_t>(p.bytesToIndex));
}

void SortJob::computePercent()
{
    progress().percentDone = indexPercentDone(progress());
}
