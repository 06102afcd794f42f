// The stdcall twins of the index job, document text, conversion and script
// exports. A twin whose record carries a host callback checks the stdcall
// record whole before it writes any field of it, then puts its adapter
// into the cdecl callback field and the record's own address into the
// cdecl user-data field; the adapter finds the host's stdcall function and
// data in the record at each call. A host function left null means no
// callback: a cdecl function the host left in the record is never called.
#include "api/dllinterface.h"
#include "api/exportframe.h"
#include "objects/memory/paramcheck.h"
#include "trvdll.h"

namespace {

int32_t indexJobCallbackAdapter(void *record, void *message)
{
    const trvIndexJobStdcall &job = *static_cast<const trvIndexJobStdcall *>(record);
    const trvReportCallBackFn host = job.pReportCallBackStdcall;
    return host != nullptr ? host(job.pReportDataStdcall, message) : 0;
}

int32_t convertOutputAdapter(void *record, const char *text, int32_t count)
{
    const trvFileConvertJobStdcall &job = *static_cast<const trvFileConvertJobStdcall *>(record);
    const trvOutputFn host = job.outputFunctionStdcall;
    return host != nullptr ? host(job.outputFunctionDataStdcall, text, count) : 0;
}

}  // namespace

extern "C" {

TRV_EXPORT void TRV_STDCALL tx_DoIndexJob(trvIndexJobStdcall *job, int16_t *result)
{
    try {
        if (checkParamShortRef(result))
            return;
        if (!validateJobRecord(job, sizeof *job, 0, "trvIndexJob") ||
            !validateCode(reinterpret_cast<const void *>(job->pReportCallBackStdcall), "pReportCallBackStdcall")) {
            *result = -1;
            return;
        }
        if (job->pReportCallBackStdcall == nullptr) {
            job->pReportCallBack = nullptr;
        } else {
            job->pReportData = job;
            job->pReportCallBack = indexJobCallbackAdapter;
        }
        trvsDoIndexJob(reinterpret_cast<trvIndexJob *>(job), result);
    } catch (...) {
        if (!isBadWritePtr(result, sizeof *result))
            *result = -1;
    }
}

TRV_EXPORT void TRV_STDCALL tx_DoGetFileText(const char *toExtractName, const char *toCreateName, int16_t *result)
{
    trvsDoGetFileText(toExtractName, toCreateName, result);
}

TRV_EXPORT void TRV_STDCALL tx_ConvertFile(trvFileConvertJobStdcall *job, int16_t *result)
{
    try {
        if (checkParamShortRef(result))
            return;
        if (!validateJobRecord(job, sizeof *job, 0, "trvFileConvertJob") ||
            !validateCode(reinterpret_cast<const void *>(job->outputFunctionStdcall), "outputFunctionStdcall")) {
            *result = -1;
            return;
        }
        if (job->outputFunctionStdcall == nullptr) {
            job->outputFunction = nullptr;
        } else {
            job->outputFunction = convertOutputAdapter;
            job->outputFunctionData = job;
        }
        trvsConvertFile(reinterpret_cast<trvFileConvertJob *>(job), result);
    } catch (...) {
        if (!isBadWritePtr(result, sizeof *result))
            *result = -1;
    }
}

TRV_EXPORT void TRV_STDCALL tx_RunScript(const char *scriptName, int16_t *result)
{
    trvsRunScript(scriptName, result);
}

}  // extern "C"
