/*
 * Collects the documents a search finds and delivers them either to a results file or to the
 * results table the host supplied. The constructor picks the destination from the job and sets ok_
 * to 1 only when it is ready; add() then passes each document to a best-N filter or straight to
 * the file, and keeps the score range. finish() must come last: it stores the totals, completes
 * the filter, sorts, and writes the listing if one is asked for.
 */
#include "search/searchresultswriter.h"

#include "import/retrdocinfo.h"
#include "io/file.h"
#include "objects/messages/datetime.h"
#include "objects/messages/debuglog.h"
#include "objects/setup/workfilename.h"
#include "objects/strings/cstrings.h"
#include "objects/strings/dstring.h"
#include "search/bestnfilter.h"
#include "search/listingflags.h"
#include "search/jobrequest.h"
#include "search/listingtext.h"
#include "search/resultsoptions.h"
#include "search/searchresultsfile.h"
#include "trvdll.h"

#include <cstring>
#include <new>
#include <string>

namespace {

constexpr uint16_t kSortFoundOrder = 1;
// This bit is combined with a sort key: 16 sorts by score with the highest first, 18 (16 + 2) with
// the lowest first.
constexpr uint16_t kSortAscendingBit = 2;

}  // namespace

SearchResultsWriter::SearchResultsWriter(trvSearchJob *job) : job_(job)
{
    if (job_ == nullptr)
        return;
    if ((job_->output.listingFlags & kListToResultsTable) == 0) {
        if (isBlank(job_->output.resultsName)) {
            ResultsOptions &options = resultsOptions();
            int32_t counter = options.resultsCount();
            NumberedFilename name(kFileSearchResults, counter, options.resultsToKeep());
            options.setResultsCount(counter);
            // The generated name goes back into the job, where the code below and the caller can
            // find it.
            strCopy(job_->output.resultsName, name.c_str(), sizeof job_->output.resultsName);
        }
        resultsFile_ = new (std::nothrow) SearchResultsFile;
        if (resultsFile_ == nullptr)
            return;
        debugLog("Creating search results output file: ", job_->output.resultsName);
        if (resultsFile_->create(job_->output.resultsName) != 0) {
            debugLog("Unable to create search results file: ", job_->output.resultsName);
            delete resultsFile_;
            resultsFile_ = nullptr;
            return;
        }
        // With no limit set there is no filter: add() writes each record to the file at once. For
        // a results table, by contrast, a limit of 0 means that nothing is kept.
        if (job_->maxFilesToRetrieve < 1) {
            ok_ = 1;
            return;
        }
        filter_ = new (std::nothrow) DiskBestNFilter(job_->maxFilesToRetrieve, resultsFile_);
        ok_ = filter_ != nullptr && filter_->isOk() ? 1 : 0;
        return;
    }
    if (job_->resultsBuffer == nullptr || job_->maxFilesToRetrieve == 0)
        return;
    if (!MemBestNFilter::isUsable(job_->resultsBuffer)) {
        debugLog("The results table has no room: nothing is kept in it");
        return;
    }
    filter_ = new (std::nothrow) MemBestNFilter(job_->resultsBuffer);
    ok_ = filter_ != nullptr && filter_->isOk() ? 1 : 0;
}

SearchResultsWriter::~SearchResultsWriter()
{
    // The filter goes first because a disk filter was given a pointer to the results file.
    delete filter_;
    delete resultsFile_;
}

void SearchResultsWriter::add(RetrDocInfo &doc, bool recordLater)
{
    if (ok_ == 0)
        return;
    if (filter_ != nullptr)
        filter_->add(doc, recordLater);
    else
        doc.write(*resultsFile_);
    // The range covers every document added, including those the filter drops. The first one sets
    // both ends: scores 40, 70 and 55 give a maximum of 70 and a minimum of 40.
    if (count_ == 0 || doc.Score > maxScore_)
        maxScore_ = doc.Score;
    if (count_ == 0 || doc.Score < minScore_)
        minScore_ = doc.Score;
    ++count_;
}

void SearchResultsWriter::fillRecords(const std::function<bool(RetrDocInfo &)> &readRecord)
{
    if (ok_ != 0 && filter_ != nullptr)
        filter_->fillRecords(readRecord);
}

bool SearchResultsWriter::keepsBestAndIsFull() const { return keepsBest() && filter_->isFull(); }

bool SearchResultsWriter::storesScore(int32_t score) const
{
    if (ok_ == 0)
        return false;
    return filter_ == nullptr || filter_->wouldKeep(score);
}

void SearchResultsWriter::finish()
{
    if (job_ == nullptr)
        return;
    // The totals must be set before sorting: the sort copies the header into the new file and
    // opens that for reading only, after which close() no longer stores a header. The filter
    // finishes before the sort for the same reason, and the listing follows it to show the sorted
    // order.
    if (resultsFile_ != nullptr)
        resultsFile_->setTotals(jobRequestText(*job_).c_str(), job_->hitCount, job_->fileCount, maxScore_,
                                minScore_);
    if (filter_ != nullptr)
        filter_->finish();
    sortResults();
    if (resultsFile_ != nullptr) {
        if (job_->output.listingName[0] != 0) {
            debugLog("Creating listing file: ", job_->output.listingName);
            resultsFile_->writeListing(job_->output.listingName, job_->output.listingFlags);
        }
        resultsFile_->close();
    } else if (job_->resultsBuffer != nullptr && !isBlank(job_->output.listingName)) {
        writeBufferListing();
    }
}

void SearchResultsWriter::sortResults()
{
    if (resultsFile_ == nullptr || ok_ == 0 || count_ == 0 || job_->sortFlags == kSortFoundOrder)
        return;
    uint16_t flags = job_->sortFlags;
    // A job without sort flags may decide late: its callback is asked now, and a 0 from it leaves
    // the records in the order they were found.
    if (flags == 0 && job_->getSortType != nullptr)
        flags = job_->getSortType(job_);
    if (flags == 0)
        return;
    // Key and direction are separated here: flags of 10 become key 8, ascending.
    resultsFile_->sort(flags & ~kSortAscendingBit, (flags & kSortAscendingBit) != 0);
}

void SearchResultsWriter::writeBufferListing()
{
    if (job_ == nullptr)
        return;
    debugLog("Creating listing file from results buffer: ", job_->output.listingName);
    const uint32_t flags = job_->output.listingFlags;
    File file;
    if (listingtext::openListing(file, job_->output.listingName, flags) != 0 || !file.isOpen())
        return;
    std::string out;
    if ((flags & kListHeading) != 0) {
        DateTime now;
        now.setNow();
        char request[sizeof job_->request + 1];
        // The job's request is a fixed field that may lack a terminator, so it is copied into a
        // buffer one byte longer. The file names below are treated the same way.
        std::memcpy(request, job_->request, sizeof job_->request);
        request[sizeof job_->request] = 0;
        listingtext::heading(out, request, now, job_->fileCount, job_->hitCount);
    }
    const trvRetrievedFileTable *table = job_->resultsBuffer;
    if (table != nullptr && table->fileTable != nullptr && table->sortOrder != nullptr && table->maxCount > 0) {
        const int32_t maxCount = table->maxCount;
        // The table is the host's memory, so its count is limited to its capacity: 12 with a
        // maxCount of 10 gives 10, and a negative count gives 0.
        const int32_t count = table->count < 0 ? 0 : table->count > maxCount ? maxCount : table->count;
        const bool hits = (flags & kListTableHits) != 0;
        for (int32_t i = 0; i < count; ++i) {
            // sortOrder gives the slot of the i-th document in listing order. A slot outside the
            // table is passed over and the rest is still listed.
            const int32_t slot = table->sortOrder[i];
            if (slot < 0 || slot >= maxCount)
                continue;
            const trvRetrievedFileItem &item = table->fileTable[slot];
            if (hits)
                listingtext::appendNumber(out, "%5ld ", static_cast<long>(item.HitCount));
            char name[sizeof item.FileName + 1];
            std::memcpy(name, item.FileName, sizeof item.FileName);
            name[sizeof item.FileName] = 0;
            listingtext::listedName(name, out);
            out += '\n';
            if (hits) {
                // Only stored positions can be listed, so this number is kept within the HitPos
                // array. The HitCount printed before the name is not limited and may be larger.
                const int32_t n = item.HitPosCount < 0 ? 0
                                  : item.HitPosCount > trvMaxHitPositions ? trvMaxHitPositions
                                                                          : item.HitPosCount;
                out += "     {";
                for (int32_t h = 0; h < n; ++h)
                    listingtext::appendNumber(out, "%ld ", static_cast<long>(item.HitPos[h]));
                out += "}\n";
            }
            if (out.size() >= 65536)
                listingtext::flush(file, out);
        }
    }
    listingtext::flush(file, out);
    file.close();
}
