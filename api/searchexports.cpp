// The exported search functions and their stdcall twins: a search job's
// record and everything it points to are checked before the engine sees
// them (each failure names the field, nested records their own field
// first), then the job runs on the host's searcher or a temporary one.
// Searchers a host keeps are made and freed here; a handle that is not a
// live searcher is never used.
#include "api/dllinterface.h"
#include "api/exportframe.h"
#include "index/jobdump.h"
#include "objects/memory/paramcheck.h"
#include "objects/messages/debuglog.h"
#include "objects/messages/messagehandler.h"
#include "objects/messages/messagenumbers.h"
#include "objects/strings/xstring.h"
#include "search/searcher.h"
#include "search/searchjobrunner.h"
#include "trvdll.h"

#include <climits>
#include <cstring>
#include <new>

namespace {

constexpr const char *kBadObject = "Parameter Validation Error: Bad Object Pointer";
constexpr int32_t kRequestLimit = 8192;
constexpr int32_t kTableItemSize = static_cast<int32_t>(sizeof(trvRetrievedFileItem));

bool validateTable(trvRetrievedFileTable *table)
{
    if (isBadWritePtr(table, sizeof *table)) {
        reportFailure(kBadObject, "trvRetrievedFileTable", "");
        return false;
    }
    if (table->maxCount < 1) {
        reportFailure(kBadObject, "trvRetrievedFileTable.maxCount", "");
        return false;
    }
    const int64_t orderBytes = static_cast<int64_t>(table->maxCount) * 4;
    if (table->sortOrder == nullptr || isBadWritePtr(table->sortOrder, static_cast<int32_t>(orderBytes))) {
        reportFailure(kBadObject, "trvRetrievedFileTable.sortOrder", "");
        return false;
    }
    const int64_t itemBytes = static_cast<int64_t>(table->maxCount) * kTableItemSize;
    if (table->fileTable == nullptr || itemBytes > INT32_MAX ||
        isBadWritePtr(table->fileTable, static_cast<int32_t>(itemBytes))) {
        reportFailure(kBadObject, "trvRetrievedFileTable.fileTable", "");
        return false;
    }
    return true;
}

bool validateSearchJob(trvSearchJob *job)
{
    if (!validateJobRecord(job, sizeof(trvSearchJob), sizeof(trvSearchJobStdcall), "trvSearchJob") ||
        !validateCallback(job->pReportCallBack, job->pReportData) ||
        !validateFileSpec(job->filesToSearch, "trvSearchJob.filesToSearch") ||
        !validateCode(reinterpret_cast<const void *>(job->getSortType), "trvSearchJob.getSortType") ||
        !validateStringSet(job->indexesToSearch, "trvSearchJob.indexesToSearch"))
        return false;
    // Only a searcher this library made and has not freed.
    if (job->searchHandle != nullptr && Searcher::safeCast(job->searchHandle) == nullptr) {
        reportFailure(kBadObject, "trvSearchJob.searchHandle", "");
        return false;
    }
    // A request the host can give but that is too long is the user's
    // mistake, told as the search tells an overlong request.
    if (job->request2 != nullptr && checkedTextLength(job->request2, kRequestLimit + 1) > kRequestLimit) {
        messageHandler.showMsg(msgSearchRequestTooLong);
        return false;
    }
    if (!validateText(job->request2, kRequestLimit, "trvSearchJob.request2"))
        return false;
    if ((job->output.listingFlags & trvListingToResultsBuffer) != 0 && job->resultsBuffer != nullptr &&
        !validateTable(job->resultsBuffer)) {
        reportFailure(kBadObject, "TextrovaJob.resultsBuffer", "");
        return false;
    }
    return true;
}

void doSearchJob(trvSearchJob *job, int16_t *result)
{
    logOpening();
    logEvent("trvsDoSearchJob...");
    if (checkParamShortRef(result))
        return;
    // The dump reads what the record points to: only once it is checked.
    if (!validateSearchJob(job)) {
        *result = -1;
        return;
    }
    if (debugLogIsOn()) {
        XString dump(8192);
        dumpSearchJob(dump, job);
        logEvent(dump.c_str());
    }
    if (!checkBefore()) {
        *result = -1;
        return;
    }
    *result = dllInterface::current->DoSearchJob(*job);
    logEvent("trvsDoSearchJob Done");
    checkAfter();
    logClosing();
}

// The engine's own search jobs run through the export, with its checks.
int16_t runThroughExport(trvSearchJob *job)
{
    int16_t result = -1;
    trvsDoSearchJob(job, &result);
    return result;
}

const struct RunnerInstaller {
    RunnerInstaller() { setSearchJobRunner(runThroughExport); }
} runnerInstaller;

int32_t searchJobCallbackAdapter(void *record, void *message)
{
    const trvSearchJobStdcall &host = *static_cast<const trvSearchJobStdcall *>(record);
    return host.pReportCallBackStdcall != nullptr
               ? host.pReportCallBackStdcall(host.pReportDataStdcall, message)
               : 0;
}

}  // namespace

int16_t dllInterface::DoSearchJob(trvSearchJob &job)
{
    return static_cast<int16_t>(Searcher::doSearchJob(&job));
}

void *dllInterface::CreateSearcher()
{
    return new (std::nothrow) Searcher();
}

void dllInterface::DeleteSearcher(void *handle)
{
    delete Searcher::safeCast(handle);
}

extern "C" {

TRV_EXPORT void trvsDoSearchJob(trvSearchJob *job, int16_t *result)
{
    try {
        doSearchJob(job, result);
    } catch (...) {
        if (!isBadWritePtr(result, sizeof *result))
            *result = -1;
    }
}

TRV_EXPORT void *trvsCreateSearcher(void)
{
    try {
        logOpening();
        logEvent("trvsCreateSearcher");
        if (!checkBefore())
            return nullptr;
        void *searcher = dllInterface::current->CreateSearcher();
        logEvent("trvsCreateSearcher Done");
        checkAfter();
        logClosing();
        return searcher;
    } catch (...) {
        return nullptr;
    }
}

TRV_EXPORT void trvsDeleteSearcher(void *searcher)
{
    try {
        logOpening();
        logEvent("trvsDeleteSearcher");
        if (!checkBefore())
            return;
        dllInterface::current->DeleteSearcher(searcher);
        logEvent("trvsDeleteSearcher Done");
        checkAfter();
        logClosing();
    } catch (...) {
    }
}

TRV_EXPORT void TRV_STDCALL tx_DoSearchJob(trvSearchJobStdcall *job, int16_t *result)
{
    try {
        if (checkParamShortRef(result))
            return;
        // The whole stdcall record, before any field of it is written.
        if (isBadWritePtr(job, sizeof *job) || job->structSize != sizeof *job) {
            reportFailure(kBadObject, "trvSearchJob", "");
            *result = -1;
            return;
        }
        if (!validateCode(reinterpret_cast<const void *>(job->pReportCallBackStdcall),
                          "pReportCallBackStdcall")) {
            *result = -1;
            return;
        }
        if (job->pReportCallBackStdcall == nullptr) {
            // A cdecl callback the host left in the record is not used.
            job->pReportCallBack = nullptr;
        } else {
            job->pReportCallBack = searchJobCallbackAdapter;
            job->pReportData = job;
        }
        trvsDoSearchJob(reinterpret_cast<trvSearchJob *>(job), result);
    } catch (...) {
        if (!isBadWritePtr(result, sizeof *result))
            *result = -1;
    }
}

TRV_EXPORT void *TRV_STDCALL tx_CreateSearcher(void)
{
    return trvsCreateSearcher();
}

TRV_EXPORT void TRV_STDCALL tx_DeleteSearcher(void *searcher)
{
    trvsDeleteSearcher(searcher);
}

}  // extern "C"
