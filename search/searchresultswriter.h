// SearchResultsWriter: where every document a search finds goes. Per the
// search job it appends each document to a results file, keeps only the N
// best in a temporary file that is copied into the results file at the end
// (DiskBestNFilter), or keeps the N best in the caller's results table
// (MemBestNFilter). At the end it stores the totals in the results file,
// completes the best-N selection, sorts the results file and writes the
// listing. The searcher makes one per search; it lives until the next.
#ifndef SEARCH_SEARCHRESULTSWRITER_H
#define SEARCH_SEARCHRESULTSWRITER_H

#include "objects/memory/safenew.h"

#include <cstdint>
#include <functional>

class BestNFilter;
class RetrDocInfo;
class SearchResultsFile;
struct trvSearchJob;

class SearchResultsWriter : public SafeObject {
public:
    // Sets up the results file or table the job asks for (the job is not
    // owned and must outlive the writer). A blank output.resultsName is
    // replaced by the next numbered "SRCH%d.SRS" name. The writer is not ok
    // (takes nothing) when the results file or the filter's temporary file
    // cannot be created, or the job's table is unusable (no arrays,
    // maxCount below 1) or absent, or maxFilesToRetrieve is 0 in table mode.
    explicit SearchResultsWriter(trvSearchJob *job);
    // Deletes the filter, then the results file.
    ~SearchResultsWriter();
    SearchResultsWriter(const SearchResultsWriter &) = delete;
    SearchResultsWriter &operator=(const SearchResultsWriter &) = delete;

    // Takes one found document; ignored when the writer is not ok. With
    // recordLater the document comes without its record (see
    // BestNFilter::add), which only a writer that keepsBest may be given.
    void add(RetrDocInfo &doc, bool recordLater = false);
    // Whether the writer keeps only the best N (a filter on disk or the
    // caller's table), so that a record can wait until the N are known.
    bool keepsBest() const { return ok_ != 0 && filter_ != nullptr; }
    // keepsBest, with N documents kept already.
    bool keepsBestAndIsFull() const;
    // The records of the kept documents that came without them
    // (BestNFilter::fillRecords).
    void fillRecords(const std::function<bool(RetrDocInfo &)> &readRecord);
    // Whether add would store anything of a document of this score (the
    // results file without a filter stores every one); when not, add only
    // counts its score, and the document's record need not be read.
    bool storesScore(int32_t score) const;
    // Totals, best-N completion, sort, listing; once, after the last add.
    void finish();
    // The sort the job asks for (sortFlags, else its getSortType).
    void sortResults();
    // The listing of the caller's table, read within the table's bounds
    // whatever the caller left in it.
    void writeBufferListing();

    bool isOk() const { return ok_ != 0; }
    int32_t count() const { return count_; }
    int32_t maxScore() const { return maxScore_; }
    int32_t minScore() const { return minScore_; }
    SearchResultsFile *resultsFile() { return resultsFile_; }
    BestNFilter *filter() { return filter_; }

private:
    int32_t ok_ = 0;
    int32_t maxScore_ = 0;
    int32_t minScore_ = 0;
    trvSearchJob *job_ = nullptr;
    SearchResultsFile *resultsFile_ = nullptr;
    BestNFilter *filter_ = nullptr;
    int32_t count_ = 0;
};

#endif
