/*
 * Runs search jobs from request text to finished results. doSearchJob picks the searcher, setJob
 * resets what the last job left, and beginSearch makes the writer and the first tree before the
 * indexes and then the listed files are searched. Found documents come in through writeFound,
 * which stores, counts and reports them and decides whether the search halts. Messages to the host
 * pass through notify, which also asks for an abort; the answer reaches halted_ through the job's
 * cancelFlag. setJob must run before beginSearch or writeFound.
 */
#include "search/searcher.h"

#include "include/trvdll.h"
#include "import/retrdocinfo.h"
#include "index/textdb.h"
#include "objects/messages/debuglog.h"
#include "objects/messages/debugstatestack.h"
#include "objects/messages/engineversion.h"
#include "objects/messages/messagehandler.h"
#include "objects/messages/messagenumbers.h"
#include "objects/strings/dstring.h"
#include "objects/strings/xstring.h"
#include "search/bestnfilter.h"
#include "search/indexsearchoptions.h"
#include "search/jobrequest.h"
#include "search/searchjob.h"
#include "search/searchnotificationitem.h"
#include "search/searchresultswriter.h"
#include "search/searchtree.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

LiveRegistry<Searcher> &liveSearchers()
{
    static LiveRegistry<Searcher> registry;
    return registry;
}

std::atomic<int32_t> searcherCount{0};

// Every close bit of the index: information, files, lock.
constexpr uint32_t kCloseAll = 0xB8F0;

// "qmz" and then the word, in any case, after leading blanks.
bool isDiagnostic(const char *request, const char *word)
{
    if (request == nullptr)
        return false;
    while (*request != '\0' && isBlank(request, 1))
        ++request;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    const char prefix[] = "qmz";
    // A request shorter than the prefix fails on its terminating NUL, which equals no letter, so
    // the pointer never runs past the end. Text after the word is not looked at: "QMZVersion 7"
    // matches "version".
    for (const char *p = prefix; *p != '\0'; ++p, ++request)
        if (lower(*request) != *p)
            return false;
    for (; *word != '\0'; ++word, ++request)
        if (lower(*request) != *word)
            return false;
    return true;
}

}  // namespace

const char *const Searcher::kVersionText = "Textrova version " TRV_ENGINE_VERSION_TEXT;
const char *const Searcher::kNoticeText =
    "Textrova full-text retrieval engine: this document answers a notice request";

Searcher::Searcher()
    : abortCheck(this, &Searcher::abortCallback, kAbortInterval),
      searchLimit_(indexSearchOptions().searchLimit()),
      searchLimitOption_(searchLimit_)
{
    const int32_t count = ++searcherCount;
    debugLogValue("Searcher::Searcher count = ", count);
    db_ = new TextDB();
    tag_ = kTag;
    // Entered last, once the index object and the tag are in place, so that a lookup cannot return
    // a half-built searcher.
    liveSearchers().enter(this);
}

Searcher::~Searcher()
{
    // Leaves the registry before anything is torn down, so safeCast no longer finds this address
    // while the members are being deleted.
    liveSearchers().leave(this);
    tag_ = 0;
    if (db_ != nullptr) {
        db_->close(kCloseAll);
        delete db_;
    }
    delete tree_;
    delete writer_;
    const int32_t count = --searcherCount;
    debugLogValue("Searcher::~Searcher count = ", count);
}

Searcher *Searcher::safeCast(const void *handle)
{
    Searcher *searcher = liveSearchers().find(handle);
    return searcher != nullptr && searcher->tag_ == kTag ? searcher : nullptr;
}

int32_t Searcher::liveCount() { return searcherCount.load(); }

int Searcher::doSearchJob(trvSearchJob *job)
{
    debugLog("Searcher::doSearchJob...");
    if (job->searchHandle == nullptr) {
        debugLog("Searcher::doSearchJob 1");
        Searcher searcher;
        return searcher.doSearch(job);
    }
    debugLog("Searcher::doSearchJob -- using supplied searcher");
    Searcher *searcher = safeCast(job->searchHandle);
    if (searcher == nullptr) {
        debugLog("Searcher::doSearchJob -- bad searcher pointer");
        return -1;
    }
    return searcher->doSearch(job);
}

void Searcher::setJob(trvSearchJob *job)
{
    abortCheck.lastResult = 0;
    abortCheck.counter = 0;
    // A searcher halted by an earlier job would otherwise skip this job's
    // file scan and its "nothing found" message.
    halted_ = 0;
    // Likewise its doubled search limit would put off this job's question.
    searchLimit_ = searchLimitOption_;
    job_ = job;
    // The request read once, within its field: a request without a NUL is
    // cut there, and the host's record keeps the pointer it had.
    request_ = jobRequestText(*job);
}

int Searcher::doSearch(trvSearchJob *job)
{
    debugLog("Searcher::doSearch...");
    setJob(job);
    const DebugStateLabel state("Searcher::doSearch", request_.c_str());

    // A failure here ends the job without finishing the writer and without codes 2002 and 1003,
    // even when 2001 has already been sent.
    if (beginSearch() != 0)
        return -1;
    // A diagnostic document counts in fileCount, so a job whose indexes give nothing still returns
    // 0 and shows no "nothing found" message.
    diagnosticRequest();
    if (job->action.searchIndexes != 0)
        searchIndexes(job->indexesToSearch);
    if (job->action.searchFiles != 0 && halted_ == 0) {
        debugLog("Indexed searches done.  Searching files...");
        // The scan gets a freshly parsed tree, whatever the index searches did with theirs. A
        // failed parse drops only the scan; what was found so far is still finished.
        if (buildTree() == 0)
            searchUnindexed();
    }
    notifyCounts(searchFilesDone, 0, 0);
    if (job->fileCount == 0 && halted_ == 0)
        messageHandler.showMsg(msgNoFilesRetrieved);
    // Must come before the last notification, since code 1003 tells the host that the results are
    // complete.
    writer_->finish();
    // Between jobs a kept searcher holds nothing that stops a writer; its
    // next job sees what a writer did meanwhile.
    if (db_ != nullptr)
        db_->suspend();
    notifyCounts(searchDone, 0, 0);
    // Judged by documents alone: a job halted after its third document still returns 0.
    return job->fileCount != 0 ? 0 : -1;
}

int Searcher::beginSearch()
{
    debugLog("Searcher::beginSearch...");
    // The pointer is nulled before the new writer is made: if that constructor threw, the
    // destructor would otherwise delete the old writer a second time. buildTree treats the tree
    // the same way.
    delete writer_;
    writer_ = nullptr;
    writer_ = new SearchResultsWriter(job_);
    if (BestNFilter *filter = writer_->filter())
        filter->useSpareRecords(&spareRecords_);
    // Zeroed before the blank test, so a refused request does not leave an earlier run's counts in
    // the record.
    job_->fileCount = 0;
    job_->hitCount = 0;
    if (isBlank(request_.c_str()) && isBlank(job_->fileConditions, sizeof job_->fileConditions))
        return -1;
    trvMessage message;
    message.pointer = job_;
    message.code = searchStarts;
    notify(message);
    if (buildTree() != 0)
        return -1;
    // Set only after a good parse, because buildTree clears it; searchIndexes can then spare the
    // first index a second parse.
    treeUnused_ = true;
    debugLog("Searcher::beginSearch Done");
    return 0;
}

int Searcher::buildTree()
{
    treeUnused_ = false;
    delete tree_;
    tree_ = nullptr;
    tree_ = new SearchTree(job_, this);
    return tree_->parse();
}

void Searcher::searchIndexes(const char *indexList)
{
    if (indexList == nullptr)
        return;
    int32_t number = 0;
    // Steps over each NUL to the next name until an empty one: "a", NUL, "b", NUL, NUL gives a the
    // number 0 and b the number 1. The number also advances past a folder skipped by continue, so
    // it stays the position in the list.
    for (const char *folder = indexList; *folder != '\0'; folder += std::strlen(folder) + 1, ++number) {
        if (checkAbort() != 0)
            break;
        indexNumber_ = number;
        // The first index takes the tree beginSearch parsed from the same
        // job, which nothing has used yet: no callback could have changed
        // the job since, and a log that is heard keeps its lines of each
        // parse.
        const bool reuse = treeUnused_ && job_->pReportCallBack == nullptr && !debugLogIsHeard();
        treeUnused_ = false;
        if (!reuse && buildTree() != 0)
            continue;
        searchIndex(folder);
    }
}

int Searcher::writeFound(RetrDocInfo &doc, bool recordLater)
{
    // Once a document: the line is only put together when someone hears it
    // (the search has logged before, so the log's set-up has been looked at).
    if (debugLogIsHeard())
        debugLog("Searcher::writeFound, filename = ", doc.FileName);
    // Outside a search there is nowhere to put the document.
    if (job_ == nullptr || writer_ == nullptr)
        return -1;
    writer_->add(doc, recordLater && recordCanWait());
    job_->hitCount += doc.HitCount;
    job_->fileCount += 1;

    if (job_->pReportCallBack != nullptr || debugLogIsHeard()) {
        SearchNotificationItem item(doc, indexNumber_);
        char handle[32];
        std::snprintf(handle, sizeof handle, "%p", static_cast<void *>(item.publicPart()));
        debugLog("Search notification item handle: ", handle);
        trvMessage message;
        message.first = doc.HitCount;
        // The pointer comes from a local item that is destroyed when this block ends, so a host
        // must not keep it after the callback returns.
        message.second = reinterpret_cast<intptr_t>(item.publicPart());
        message.text = doc.FileName;
        message.pointer = const_cast<char *>(doc.DisplayName.c_str());
        message.code = searchDocFound;
        const SearchNotificationItem::Delivery delivery(item);
        notify(message);
    } else {
        // Nobody hears the notification: only its abort query remains.
        abortCheck.forceCheck();
    }

    // With a limit of 500 the question comes at the 500th document; a no moves it to the 1000th, a
    // yes cancels the job. Above half of INT32_MAX the limit goes to INT32_MAX, as doubling would
    // overflow.
    if (searchLimit_ > 0 && job_->fileCount >= searchLimit_) {
        if (messageHandler.askMsgf(msgSearchLimitReached, static_cast<long>(searchLimit_)) != 0) {
            job_->cancelFlag = 1;
            abortCheck.lastResult = 1;
        } else {
            searchLimit_ = searchLimit_ <= INT32_MAX / 2 ? searchLimit_ * 2 : INT32_MAX;
        }
    }
    // One test catches a yes to the question, an abort answer taken during the notification, and a
    // flag already set when the job began. The document just written stays counted.
    if (job_->cancelFlag != 0)
        halted_ = 1;
    return halted_ != 0 ? -1 : 0;
}

bool Searcher::needsRecord(int32_t score) const
{
    if (job_ == nullptr || writer_ == nullptr)
        return false;
    return job_->pReportCallBack != nullptr || debugLogIsHeard() || writer_->storesScore(score);
}

bool Searcher::recordCanWait() const
{
    // The listener tests are the reverse of needsRecord's: once anyone hears the documents, their
    // names are needed at the moment of the find and no record can be put off.
    return job_ != nullptr && writer_ != nullptr && job_->pReportCallBack == nullptr && !debugLogIsHeard() &&
           writer_->keepsBestAndIsFull();
}

void Searcher::notify(trvMessage &message)
{
    if (job_ == nullptr)
        return;
    switch (message.code) {
    case searchStarts:
        debugLog("Starting search for ", request_.c_str());
        break;
    case searchSourceStarts: {
        XString line(700);
        line << "Searching in " << (message.first == 0 ? "index " : "file ")
             << (message.text != nullptr ? message.text : "");
        // For a listed file, first 3 and second 10 give "Files to search: 10  Files searched: 3";
        // a zero second leaves this part out.
        if (message.second != 0)
            line << "       (Files to search: " << static_cast<int32_t>(message.second)
                 << "  Files searched: " << message.first << ")";
        debugLog(line.c_str());
        break;
    }
    case searchDocFound: {
        XString line(700);
        line << "Found: " << (message.text != nullptr ? message.text : "") << " " << message.first
             << " hits ";
        debugLog(line.c_str());
        break;
    }
    default:
        break;
    }
    // The callback's return value is dropped here: an answer of -1 stops the job only when given
    // to the separate abort query that follows.
    if (job_->pReportCallBack != nullptr)
        job_->pReportCallBack(job_->pReportData, &message);
    if (message.code != searchDone)
        abortCheck.forceCheck();
}

void Searcher::notifyCounts(int32_t code, int32_t first, intptr_t second)
{
    trvMessage message;
    message.first = first;
    message.second = second;
    message.code = code;
    notify(message);
}

void Searcher::notifyName(int32_t code, const char *text, int32_t first, intptr_t second)
{
    trvMessage message;
    message.first = first;
    message.second = second;
    message.text = text;
    message.code = code;
    notify(message);
}

int32_t Searcher::abortCallback(void *data)
{
    // The data is the this pointer the constructor gave to abortCheck. An abort comes back twice,
    // as the non-zero result and as the job's cancelFlag.
    Searcher *searcher = static_cast<Searcher *>(data);
    return searcher != nullptr ? SearchJob::checkAbort(*searcher) : 0;
}

void Searcher::diagnosticRequest()
{
    const char *text = nullptr;
    if (isDiagnostic(request_.c_str(), "version"))
        text = kVersionText;
    else if (isDiagnostic(request_.c_str(), "notice"))
        text = kNoticeText;
    if (text == nullptr)
        return;
    // Goes through writeFound like any other document, so it is stored, counted and reported the
    // same way, and the search then goes on with the same request.
    RetrDocInfo doc;
    doc.FileName = text;
    doc.ShortName = text;
    doc.Title = text;
    // The document comes from no index of the job's list.
    const int32_t number = indexNumber_;
    indexNumber_ = -1;
    writeFound(doc);
    indexNumber_ = number;
}
