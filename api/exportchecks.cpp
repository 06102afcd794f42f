// The checks of the job records that the exports share: the record, its
// texts and lists, its file selection and its callback. Nothing here
// touches memory that the kernel has not shown to be usable.
#include "api/dllinterface.h"
#include "api/exportframe.h"
#include "objects/memory/paramcheck.h"
#include "objects/messages/debuglog.h"
#include "objects/strings/xstring.h"
#include "trvdll.h"

#include <cstring>

namespace {

constexpr const char *kBadObject = "Parameter Validation Error: Bad Object Pointer";
constexpr const char *kBadCallback = "Parameter Validation Error: Bad Callback";
constexpr const char *kBadStringSet = "Parameter Validation Error: Bad String Set";

// A readable text whose NUL comes within maxLength characters.
bool textFits(const char *text, int32_t maxLength)
{
    return isGoodText(text, maxLength + 1);
}

}  // namespace

bool validateJobRecord(const void *record, uint32_t cdeclSize, uint32_t stdcallSize, const char *name)
{
    if (!isBadWritePtr(const_cast<void *>(record), static_cast<int32_t>(cdeclSize))) {
        uint32_t size;
        std::memcpy(&size, record, sizeof size);
        if (size == cdeclSize || (stdcallSize != 0 && size == stdcallSize))
            return true;
    }
    reportFailure(kBadObject, name, "");
    return false;
}

bool validateText(const char *text, int32_t maxLength, const char *name)
{
    if (text == nullptr || textFits(text, maxLength))
        return true;
    reportFailure(kBadObject, name, "");
    return false;
}

bool validateStringSet(const char *set, const char *name)
{
    // The walk ends at the empty string or at the first byte that cannot
    // be read, so it is bounded by the caller's readable memory.
    for (const char *p = set; p != nullptr; p += std::strlen(p) + 1) {
        if (!textFits(p, kMaxPathLength)) {
            reportFailure(kBadStringSet, name, "");
            return false;
        }
        if (*p == '\0')
            break;
    }
    return true;
}

bool validateFileSpec(const trvFileSpec &spec, const char *enclosing)
{
    const bool good = validateStringSet(spec.includeFilters, "trvFileSpec.includeFilters") &&
                      validateStringSet(spec.excludeFilters, "trvFileSpec.excludeFilters") &&
                      validateText(spec.fileConditions, kMaxPathLength, "trvFileSpec.fileConditions") &&
                      // The file selection reads the further folders too.
                      validateStringSet(spec.dirs, "trvFileSpec.dirs");
    if (!good)
        reportFailure(kBadObject, enclosing, "");
    return good;
}

bool validateCallback(trvReportCallBackFn callback, void *reportData)
{
    logEvent("Validating callback...");
    if (callback == nullptr) {
        logEvent("   (no callback supplied)");
    } else if (isBadCodePtr(reinterpret_cast<const void *>(callback))) {
        reportFailure(kBadCallback, "pReportCallBack", "");
        return false;
    } else {
        trvMessage message;
        callback(reportData, &message);
    }
    logEvent("Validating callback Done OK");
    return true;
}

int reportNotAvailable(const char *name)
{
    XString &error = lastErrorText();
    error = "Not available: ";
    error << name;
    logEvent(error.c_str());
    return -1;
}
