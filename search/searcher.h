// Searcher: runs search jobs. One job names a request, the index folders to
// search, the files to search without an index, the outputs and a report
// callback; the searcher makes the results writer, parses the request,
// searches each index (IndexSearch), scans the listed files (FileScanner),
// completes the results and tells the host how it goes through numbered
// notifications of the job's callback:
//   2001 search starts, 2003 an index or a listed file starts, 2004 a
//   document is found, 2005 progress of the file scan, 2002 indexes and
//   files are done, 1003 the results are complete; each but 1003 is
//   followed at once by the abort query 1001, whose answer -1 stops the job.
//
// A searcher handed to a host lives until the host deletes it and runs any
// number of jobs in turn, on one thread at a time; its index object, tree
// and writer are reused and replaced per search. A temporary searcher
// lives for one job. Each search starts unhalted, whatever the one before
// it came to.
//
// The job record stays the host's: the searcher sets its cancelFlag (an
// abort answer, a yes to the search-limit question) but never clears it.
// A record run again with the flag still set halts at its first found
// document, so the host resets the flag before it reuses the record.
#ifndef SEARCH_SEARCHER_H
#define SEARCH_SEARCHER_H

#include "import/liveregistry.h"
#include "objects/memory/safenew.h"
#include "objects/status/abortcheck.h"
#include "search/indexsearchscratch.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class RetrDocInfo;
class SearchResultsWriter;
class SearchTree;
class TextDB;
struct trvMessage;
struct trvSearchJob;

// Notification codes of a search (the code field of the report record).
enum SearchNotification : int32_t {
    searchAbortQuery = 1001,
    searchDone = 1003,
    searchStarts = 2001,
    searchFilesDone = 2002,
    searchSourceStarts = 2003,
    searchDocFound = 2004,
    searchScanProgress = 2005,
};

class Searcher : public SafeObject {
public:
    static constexpr int32_t kTag = 21;
    // Asks between two calls of the job's callback in long loops.
    static constexpr int32_t kAbortInterval = 100;

    // Not halted, the search limit from the options, a new index object.
    Searcher();
    // Closes the whole index and deletes the index object, tree and writer.
    ~Searcher();
    Searcher(const Searcher &) = delete;
    Searcher &operator=(const Searcher &) = delete;

    // The live searcher at this address, or null (a freed, foreign or null
    // handle). Nothing behind the address is read before it is found.
    static Searcher *safeCast(const void *handle);

    // Runs the job on its searchHandle, or on a temporary searcher when the
    // handle is null. 0 when documents were found, else -1 (also, without a
    // notification, for a handle that is not a live searcher).
    static int doSearchJob(trvSearchJob *job);

    // The job of the searches to come (not owned; it must outlive them):
    // not halted, the abort record's answer cleared, the search limit back
    // at the option's, the request text taken (request2, or request when it
    // is null, each read no further than its limit; the job is not
    // written).
    // doSearch begins with it; a caller that drives beginSearch and
    // writeFound itself calls it first.
    void setJob(trvSearchJob *job);

    // One search of the job on this searcher. 0 when documents were found,
    // else -1 (empty request and conditions, request errors, nothing found).
    int doSearch(trvSearchJob *job);
    // A new results writer, zeroed counts, notification 2001, the tree.
    // -1 for an empty request and conditions (no message) or a failed parse.
    int beginSearch();
    // The searcher's tree rebuilt from its job; 0, or -1 when the parse
    // failed (it has told the user).
    int buildTree();
    // Every folder of the double-NUL list in order, until the abort check
    // says stop; the folder's position becomes the index number.
    void searchIndexes(const char *indexList);
    // One index: a failing index is reported and skipped.
    void searchIndex(const char *folder);
    // The job's filesToSearch scanned as one-document indexes. 0, or -1
    // when no file was listed, the list failed or the job was aborted.
    int searchUnindexed();

    // Takes one found document: results writer, counts, notification 2004
    // with the document's notification item (search/searchnotificationitem.h),
    // the search-limit question. -1 when the search is halted, else 0; -1,
    // taking nothing, before the searcher has a job and a writer.
    // REQUIRES: the document's hits in index order (largest first).
    // With recordLater the document holds no record yet (only when
    // recordCanWait): the results writer asks for it once the best N are
    // known (SearchResultsWriter::fillRecords).
    int writeFound(RetrDocInfo &doc, bool recordLater = false);
    // Whether writeFound would use more of a document of this score than
    // its hit count and score: the job's callback hears its names (2004),
    // the debug log is heard (on, or a host's log callback), or the results
    // writer stores it. When not, the
    // caller may hand writeFound the document without reading its record.
    // A score that needs the record, every higher one needs too.
    bool needsRecord(int32_t score) const;
    // Whether the record of a document the results may keep can wait until
    // the search of the index ends: nobody hears the documents as they are
    // found (no callback, log not heard) and the results keep only the
    // best N and hold N already, so that the document may yet be pushed
    // out; the records of the first N are read at once.
    bool recordCanWait() const;

    // The record through the job's callback (when it has one), then, for
    // every code but 1003, the abort check asked at once.
    void notify(trvMessage &message);
    void notifyCounts(int32_t code, int32_t first, intptr_t second);
    void notifyName(int32_t code, const char *text, int32_t first, intptr_t second);

    // One ask of the abort check (the job's callback every 100 asks);
    // non-zero: stop.
    int32_t checkAbort() { return abortCheck.check(); }
    // The abort check's function: SearchJob::checkAbort for a searcher, 0
    // for null data.
    static int32_t abortCallback(void *data);

    // The texts of the diagnostic requests' found document.
    static const char *const kVersionText;
    static const char *const kNoticeText;

    trvSearchJob *job() const { return job_; }
    TextDB &db() { return *db_; }
    SearchTree *tree() const { return tree_; }
    SearchResultsWriter *writer() const { return writer_; }
    // What its index searches work in, kept for the searcher's life.
    IndexSearchScratch &scratch() { return scratch_; }
    int32_t indexNumber() const { return indexNumber_; }
    void setIndexNumber(int32_t n) { indexNumber_ = n; }
    bool halted() const { return halted_ != 0; }
    // Found documents at which the user is next asked to halt (0: never):
    // the option as it was when the searcher was made, doubled after each
    // no within a search; every search starts again from the option.
    int32_t searchLimit() const { return searchLimit_; }

    // Searchers alive in the process.
    static int32_t liveCount();

    AbortCheck abortCheck;

    LiveRegistry<Searcher>::Links &liveLinks() { return liveLinks_; }

private:
    // A request "qmzversion..." or "qmznotice..." (any case, after leading
    // blanks) reports one document carrying the build description or the
    // notice in its FileName and Title.
    void diagnosticRequest();

    uint8_t halted_ = 0;
    std::string request_;   // the job's request, as setJob read it
    int32_t tag_ = 0;
    trvSearchJob *job_ = nullptr;
    TextDB *db_ = nullptr;
    SearchTree *tree_ = nullptr;
    // The tree is as its parse left it: no index has searched with it.
    bool treeUnused_ = false;
    int32_t searchLimit_ = 0;
    int32_t searchLimitOption_ = 0;  // searchLimit_ at the start of a search
    int32_t indexNumber_ = 0;
    SearchResultsWriter *writer_ = nullptr;
    IndexSearchScratch scratch_;
    // The copies of found documents its results writers' filters used
    // (search/bestnfilter.h's SpareRecords), for the next search's.
    std::vector<std::unique_ptr<RetrDocInfo>> spareRecords_;
    LiveRegistry<Searcher>::Links liveLinks_;
};

#endif
