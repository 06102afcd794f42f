// SearchJob: the engine's own search job (the script runner's): the public
// record trvSearchJob as its first part, with the texts and lists the
// record points at held beside it, and a searcher of its own that runs
// every search of the job. It runs through the one entry of the engine's
// search jobs (search/searchjobrunner.h), as a host's job does.
//
// The record's cancelFlag, once a search set it, stays set until clear()
// (or the caller) resets it: the next search of the job would otherwise
// halt at its first found document.
#ifndef SEARCH_SEARCHJOB_H
#define SEARCH_SEARCHJOB_H

#include "include/trvdll.h"
#include "index/searchfilter.h"
#include "objects/containers/stringset.h"
#include "objects/memory/safenew.h"
#include "objects/strings/xstring.h"

#include <cstdint>

class Searcher;

class SearchJob : public trvSearchJob, public SafeObject {
public:
    static constexpr int32_t kSetSize = 512;
    static constexpr int32_t kRequestSize = 8192;

    // Action bits of the constructor.
    static constexpr int32_t kSearchFiles = 1;
    static constexpr int32_t kSearchIndexes = 2;

    // A cleared job with a searcher of its own; action.searchFiles is
    // flags & 1, action.searchIndexes flags & 2.
    explicit SearchJob(int32_t flags);
    // Deletes the searcher.
    ~SearchJob();
    SearchJob(const SearchJob &) = delete;
    SearchJob &operator=(const SearchJob &) = delete;

    // The record cleared (cancelFlag and the action flags too), the texts
    // and lists emptied, and the record pointed at them: indexesToSearch at
    // indexFolders, filesToSearch's patterns and folder list at theirs,
    // request2 at requestText. The searcher stays and stays the record's
    // searchHandle.
    void clear();
    // A searcher when the job has none; it is the record's searchHandle.
    void createSearcher();
    // Deletes the searcher; the record's searchHandle becomes null (the
    // next search then runs on a temporary searcher unless one is created).
    void deleteSearcher();
    // One search of the job through runSearchJob, with the record pointed
    // at the current texts and lists first; a searcher is created when
    // needed. With the debug log on the heap is checked before and after.
    // 0 when documents were found, else -1.
    int16_t execute();

    // The abort query of a searcher's job: 0 without a callback; otherwise
    // the callback is asked with code 1001, and -1 sets the job's
    // cancelFlag and gives 1. Any other answer gives 0.
    static int32_t checkAbort(Searcher &searcher);

    Searcher *searcher() const { return searcher_; }

    StringSet indexFolders;     // the record's indexesToSearch
    StringSet selectedIndexes;  // names of the indexes chosen (not read by the search)
    StringSet folderList;       // filesToSearch.dirs
    StringSet includePatterns;  // filesToSearch.includeFilters
    StringSet excludePatterns;  // filesToSearch.excludeFilters
    XString conditions;         // over the record's fileConditions
    XString requestText;        // the request; request2 points at it
    SearchFilter filter;

private:
    // The record's list and text pointers at the members; the lists' buffers
    // move when they grow, so this runs again before every search.
    void pointRecordAtMembers();

    Searcher *searcher_ = nullptr;
};

#endif
