// The exported index job, document text, conversion and script functions,
// and the export of merging, which is not built yet. Each
// follows the common frame (api/exportframe.h): the opening log lines, the
// result pointer, the arguments in the order of their records, the front
// object, the operation, the closing log lines. No exception leaves them.
#include "api/convert/convertfile.h"
#include "api/dllinterface.h"
#include "api/exportframe.h"
#include "index/indexmerger.h"
#include "objects/memory/paramcheck.h"
#include "objects/messages/debuglog.h"
#include "trvdll.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr const char *kBadObject = "Parameter Validation Error: Bad Object Pointer";
// The longest hit text, header or footer a conversion job may carry.
constexpr std::size_t kMaxConvertText = 32000;

// After an exception only the result is written, when it can be.
void failResult(int16_t *result)
{
    if (!isBadWritePtr(result, sizeof *result))
        *result = -1;
}

bool validateIndexJob(trvIndexJob *job)
{
    if (!validateJobRecord(job, sizeof(trvIndexJob), sizeof(trvIndexJobStdcall), "trvIndexJob") ||
        !validateCallback(job->pReportCallBack, job->pReportData) ||
        !validateFileSpec(job->toAdd, "trvIndexJob.toAdd") ||
        !validateText(job->tempFileDir, kMaxPathLength, "trvIndexJob.tempFileDir"))
        return false;
    // The indexer reads these as well.
    if (job->dataSource != nullptr && isBadReadPtr(job->dataSource, sizeof(trvDataSource))) {
        reportFailure(kBadObject, "trvIndexJob.dataSource", "");
        return false;
    }
    return validateStringSet(job->storedFields, "trvIndexJob.storedFields");
}

void doIndexJob(trvIndexJob *job, int16_t *result)
{
    logOpening();
    logEvent("trvsDoIndexJob...");
    if (checkParamShortRef(result))
        return;
    if (!validateIndexJob(job) || !checkBefore()) {
        *result = -1;
        return;
    }
    *result = dllInterface::current->DoIndexJob(*job);
    logEvent("trvsDoIndexJob Done");
    checkAfter();
    logClosing();
}

void doGetFileText(const char *source, const char *target, int16_t *result)
{
    logOpening();
    logEvent("trvsDoGetFileText...");
    if (checkParamShortRef(result))
        return;
    *result = -1;
    if (badText(source, "toExtractName") || badText(target, "toCreateName") || !checkBefore())
        return;
    *result = dllInterface::current->DoGetFileText(source, target);
    logEvent("trvsDoGetFileText Done");
    checkAfter();
    logClosing();
}

bool validateConvertJob(trvFileConvertJob *job)
{
    if (!validateJobRecord(job, sizeof(trvFileConvertJob), sizeof(trvFileConvertJobStdcall), "trvFileConvertJob"))
        return false;
    // The fields are plain arguments: the log line alone.
    if (badText(job->inputFile, "trvFileConvertJob.inputFile"))
        return false;
    if (job->outputFile != nullptr && badText(job->outputFile, "trvFileConvertJob.outputFile"))
        return false;
    // A size past what the probe measures would pass unprobed and let the
    // conversion write beyond a smaller buffer.
    if (job->outputBuf != nullptr && (job->outputBufSize > static_cast<uint32_t>(INT32_MAX) ||
                                      isBadWritePtr(job->outputBuf, static_cast<int32_t>(job->outputBufSize)))) {
        debugLog(kBadObject, "trvFileConvertJob.outputBuf");
        return false;
    }
    if (job->hits != nullptr &&
        (job->hitCount < 0 || job->hitCount > INT32_MAX / 4 || isBadReadPtr(job->hits, job->hitCount * 4))) {
        debugLog(kBadObject, "trvFileConvertJob.hits");
        return false;
    }
    // The conversion reads the hit texts, the header and the footer whole.
    const struct {
        const char *text;
        const char *name;
    } texts[] = {{job->beforeHit, "trvFileConvertJob.beforeHit"},
                 {job->afterHit, "trvFileConvertJob.afterHit"},
                 {job->header, "trvFileConvertJob.header"},
                 {job->footer, "trvFileConvertJob.footer"}};
    for (const auto &field : texts) {
        if (field.text != nullptr && !isGoodText(field.text, static_cast<int32_t>(kMaxConvertText) + 1)) {
            debugLog(kBadObject, field.name);
            return false;
        }
    }
    return validateCode(reinterpret_cast<const void *>(job->outputFunction), "trvFileConvertJob.outputFunction");
}

}  // namespace

extern "C" {

TRV_EXPORT void trvsDoIndexJob(trvIndexJob *job, int16_t *result)
{
    try {
        doIndexJob(job, result);
    } catch (...) {
        failResult(result);
    }
}

TRV_EXPORT void trvsDoGetFileText(const char *toExtractName, const char *toCreateName, int16_t *result)
{
    try {
        doGetFileText(toExtractName, toCreateName, result);
    } catch (...) {
        // A document too damaged to read.
        failResult(result);
    }
}

TRV_EXPORT void trvsMergeIndexes(trvIndexMergeJob *job)
{
    try {
        logOpening();
        logEvent("trvsMergeIndexes...");
        // The outcome goes into the record, so nothing is written to one
        // that is not a merge job.
        if (!validateJobRecord(job, sizeof *job, 0, "trvIndexMergeJob"))
            return;
        if (!validateCode(reinterpret_cast<const void *>(job->pReportCallBack), "pReportCallBack") ||
            !validateStringSet(job->indexesToMerge, "trvIndexMergeJob.indexesToMerge") || !checkBefore()) {
            job->mergeResult = -1;
            return;
        }
        mergeIndexes(*job);
        logEvent("trvsMergeIndexes...Done");
        checkAfter();
        logClosing();
    } catch (...) {
    }
}

TRV_EXPORT void trvsConvertFile(trvFileConvertJob *job, int16_t *result)
{
    try {
        logOpening();
        logEvent("trvsConvertFile...");
        if (checkParamShortRef(result))
            return;
        if (!validateConvertJob(job) || !checkBefore()) {
            *result = -1;
            return;
        }
        *result = static_cast<int16_t>(convertFile(*job));
        logEvent("trvsConvertFile... Done");
        checkAfter();
        logClosing();
    } catch (...) {
        failResult(result);
    }
}

TRV_EXPORT void trvsRunScript(const char *scriptName, int16_t *result)
{
    try {
        logOpening();
        debugLog("trvsRunScript... ", isGoodText(scriptName, kMaxPathLength) ? scriptName : nullptr);
        if (checkParamShortRef(result))
            return;
        if (badText(scriptName, "scriptName") || !checkBefore()) {
            *result = -1;
            return;
        }
        *result = dllInterface::current->RunScript(scriptName);
        logEvent("trvsRunScript Done");
        checkAfter();
        logClosing();
    } catch (...) {
        failResult(result);
    }
}

}  // extern "C"
