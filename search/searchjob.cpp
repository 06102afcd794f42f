/*
 * Holds a job record together with the texts and lists it points at, and runs it on a searcher of
 * its own. execute makes the searcher if needed, points the record at the current buffers and
 * hands it to runSearchJob; during the search the searcher's abort check comes back through
 * checkAbort.
 */
#include "search/searchjob.h"

#include "objects/messages/debuglog.h"
#include "search/searcher.h"
#include "search/searchjobrunner.h"

SearchJob::SearchJob(int32_t flags)
    : indexFolders(kSetSize),
      selectedIndexes(kSetSize),
      folderList(kSetSize),
      includePatterns(kSetSize),
      excludePatterns(kSetSize),
      conditions(trvSearchJob::fileConditions, static_cast<int32_t>(sizeof trvSearchJob::fileConditions)),
      requestText(kRequestSize)
{
    // Must come before the action flags are set below, since it clears them. No searcher exists
    // yet, so the record's handle is null until createSearcher sets it.
    clear();
    createSearcher();
    // Each field keeps its bit's value: flags of 3 give searchFiles 1 and searchIndexes 2, and the
    // search tests only for non-zero.
    action.searchFiles = static_cast<int16_t>(flags & kSearchFiles);
    action.searchIndexes = static_cast<int16_t>(flags & kSearchIndexes);
}

SearchJob::~SearchJob() { deleteSearcher(); }

void SearchJob::clear()
{
    trvSearchJob::clear();
    conditions.clear();
    requestText.clear();
    indexFolders.clear();
    selectedIndexes.clear();
    folderList.clear();
    includePatterns.clear();
    excludePatterns.clear();
    filter.clear();
    pointRecordAtMembers();
}

void SearchJob::pointRecordAtMembers()
{
    indexesToSearch = indexFolders.getBuffer();
    filesToSearch.includeFilters = includePatterns.getBuffer();
    filesToSearch.excludeFilters = excludePatterns.getBuffer();
    filesToSearch.dirs = folderList.getBuffer();
    request2 = requestText.c_str();
    searchHandle = searcher_;
}

void SearchJob::createSearcher()
{
    if (searcher_ == nullptr)
        searcher_ = new Searcher();
    searchHandle = searcher_;
}

void SearchJob::deleteSearcher()
{
    delete searcher_;
    searcher_ = nullptr;
    searchHandle = nullptr;
}

int16_t SearchJob::execute()
{
    const bool logging = debugLogIsOn();
    if (logging)
        memCheck(__FILE__, __LINE__, "before search");
    createSearcher();
    pointRecordAtMembers();
    const int16_t result = runSearchJob(this);
    if (logging)
        memCheck(__FILE__, __LINE__, "after search");
    return result;
}

int32_t SearchJob::checkAbort(Searcher &searcher)
{
    trvSearchJob *job = searcher.job();
    if (job == nullptr || job->pReportCallBack == nullptr)
        return 0;
    trvMessage message;
    message.code = searchAbortQuery;
    if (job->pReportCallBack(job->pReportData, &message) != -1)
        return 0;
    debugLog("SearchJob::checkAbort abort requested");
    // The flag outlasts this answer: writeFound reads it and halts the search at the next found
    // document.
    job->cancelFlag = 1;
    return 1;
}
