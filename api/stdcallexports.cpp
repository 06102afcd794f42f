// The stdcall twins: the same functions for hosts that call, and supply
// callbacks, in the stdcall convention. Each twin calls its cdecl export;
// the init twin first checks the caller's stdcall record, then puts its own
// adapters into the record's cdecl callback fields and the record itself
// into userData, so that each adapter finds the host's function and data
// in the record when the engine calls it.
#include "api/dllinterface.h"
#include "api/exportframe.h"
#include "objects/memory/paramcheck.h"
#include "trvdll.h"

namespace {

const trvInitInfoStdcall &hostRecord(void *userData)
{
    return *static_cast<const trvInitInfoStdcall *>(userData);
}

void showErrorAdapter(void *userData, const char *textList)
{
    const trvInitInfoStdcall &init = hostRecord(userData);
    if (init.pShowErrorFnStdcall != nullptr)
        init.pShowErrorFnStdcall(init.userDataStdcall, textList);
}

int32_t askYesNoAdapter(void *userData, const char *textList)
{
    const trvInitInfoStdcall &init = hostRecord(userData);
    return init.pAskYesNoFnStdcall != nullptr ? init.pAskYesNoFnStdcall(init.userDataStdcall, textList) : 1;
}

void showInfoAdapter(void *userData, const char *textList)
{
    const trvInitInfoStdcall &init = hostRecord(userData);
    if (init.pShowInfoFnStdcall != nullptr)
        init.pShowInfoFnStdcall(init.userDataStdcall, textList);
}

void beepAdapter(void *userData)
{
    const trvInitInfoStdcall &init = hostRecord(userData);
    if (init.pBeepFnStdcall != nullptr)
        init.pBeepFnStdcall(init.userDataStdcall);
}

void logAdapter(void *userData, int32_t, const char *text)
{
    const trvInitInfoStdcall &init = hostRecord(userData);
    if (init.pLogFnStdcall != nullptr)
        init.pLogFnStdcall(init.userDataStdcall, 0, text);
}

// The stdcall record before any field of it is written: writable for its
// stdcall size, structSize the stdcall form's, its host callbacks null or
// code.
bool validateStdcallInit(trvInitInfoStdcall *init)
{
    if (!validateJobRecord(init, sizeof *init, 0, ""))
        return false;
    return validateCode(reinterpret_cast<const void *>(init->pShowErrorFnStdcall), "pShowErrorFnStdcall") &&
           validateCode(reinterpret_cast<const void *>(init->pAskYesNoFnStdcall), "pAskYesNoFnStdcall") &&
           validateCode(reinterpret_cast<const void *>(init->pShowInfoFnStdcall), "pShowInfoFnStdcall") &&
           validateCode(reinterpret_cast<const void *>(init->pBeepFnStdcall), "pBeepFnStdcall") &&
           validateCode(reinterpret_cast<const void *>(init->pLogFnStdcall), "pLogFnStdcall");
}

}  // namespace

extern "C" {

TRV_EXPORT void TRV_STDCALL tx_DoInit(trvInitInfoStdcall *init, int16_t *result)
{
    try {
        if (checkParamShortRef(result))
            return;
        if (!validateStdcallInit(init)) {
            *result = -1;
            return;
        }
        init->pAskYesNoFn = init->pAskYesNoFnStdcall != nullptr ? askYesNoAdapter : nullptr;
        init->pShowErrorFn = init->pShowErrorFnStdcall != nullptr ? showErrorAdapter : nullptr;
        init->pShowInfoFn = init->pShowInfoFnStdcall != nullptr ? showInfoAdapter : nullptr;
        init->pBeepFn = init->pBeepFnStdcall != nullptr ? beepAdapter : nullptr;
        init->pLogFn = init->pLogFnStdcall != nullptr ? logAdapter : nullptr;
        init->userData = init;
        trvsDoInit(reinterpret_cast<trvInitInfo *>(init), result);
    } catch (...) {
        if (!isBadWritePtr(result, sizeof *result))
            *result = -1;
    }
}

TRV_EXPORT void TRV_STDCALL tx_DoShutDown(int16_t *result)
{
    trvsDoShutDown(result);
}

TRV_EXPORT void TRV_STDCALL tx_GetIndexInfo(const char *indexPath, trvIndexInfo *info, int16_t *result)
{
    trvsGetIndexInfo(indexPath, info, result);
}

TRV_EXPORT void TRV_STDCALL tx_GetIndexList(int16_t *count, char *buffer, int32_t bufSize,
                                            int32_t *bufSizeNeeded)
{
    trvsGetIndexList(count, buffer, bufSize, bufSizeNeeded);
}

TRV_EXPORT void TRV_STDCALL tx_DeleteIndex(const char *indexPath, int16_t *result)
{
    trvsDeleteIndex(indexPath, result);
}

TRV_EXPORT void TRV_STDCALL tx_SetOptions(trvOptions *options, int16_t *result)
{
    trvsSetOptions(options, result);
}

TRV_EXPORT void TRV_STDCALL tx_GetOptions(trvOptions *options, int16_t *result)
{
    trvsGetOptions(options, result);
}

TRV_EXPORT void TRV_STDCALL tx_Version(int16_t *major, int16_t *minor)
{
    trvsVersion(major, minor);
}

TRV_EXPORT void TRV_STDCALL tx_DebugLog(const char *logName)
{
    trvsDebugLog(logName);
}

}  // extern "C"
