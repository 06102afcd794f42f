// The automation exports: each checks the client's record and every text
// it points to, copies the record into the matching C-interface record,
// calls the C export and copies the outcome back. The client's object
// (an IDispatch in a VARIANT) receives messages, progress and found
// documents through the dispatchers. No exception leaves an export.
#include "api/automation/automationtext.h"
#include "api/automation/dispatcher.h"
#include "api/automation/objectreport.h"
#include "api/automation/vbrecords.h"
#include "api/dllinterface.h"
#include "objects/containers/stringset.h"
#include "objects/memory/paramcheck.h"
#include "objects/messages/debuglog.h"
#include "objects/messages/messagehandler.h"
#include "objects/strings/dstring.h"
#include "trvauto.h"
#include "trvdll.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// Bounds of the texts a record points to: what the C record's field holds
// (the text is cut to it), or for texts without a field of their own the
// longest text the engine reads.
constexpr int32_t kNameBound = 40;
constexpr int32_t kPathBound = 512;
constexpr int32_t kRequestBound = 256;
constexpr int32_t kFilterCharsBound = 256;
constexpr int32_t kLongTextBound = kVbLongTextBound;

// ---- the instance ----------------------------------------------------------

struct VbInstanceData {
    static constexpr uint32_t kMark = 0x11111111u;
    uint32_t mark = kMark;
    Dispatcher *dispatcher = nullptr;  // owned
    int32_t useCount = 1;
};

VbInstanceData *currentInstance = nullptr;

// Only the current instance is valid: a pointer the message channels
// still hold after the instance went is never read.
VbInstanceData *validInstance(void *pointer)
{
    if (pointer == nullptr || pointer != currentInstance || isBadReadPtr(pointer, sizeof(VbInstanceData)))
        return nullptr;
    VbInstanceData *instance = static_cast<VbInstanceData *>(pointer);
    return instance->mark == VbInstanceData::kMark ? instance : nullptr;
}

void destroyInstance()
{
    VbInstanceData *instance = currentInstance;
    if (instance == nullptr)
        return;
    currentInstance = nullptr;
    delete instance->dispatcher;
    instance->dispatcher = nullptr;
    instance->mark = 0;
    delete instance;
}

const char *firstText(const char *textList)
{
    return textList != nullptr && isGoodText(textList, kLongTextBound) ? textList : "";
}

void vbShowError(void *userData, const char *textList)
{
    VbInstanceData *instance = validInstance(userData);
    if (instance == nullptr) {
        logText("Bad message handler sending ", firstText(textList));
        return;
    }
    instance->dispatcher->callText("ReceiveErrorMessage", firstText(textList));
}

int32_t vbAskYesNo(void *userData, const char *textList)
{
    VbInstanceData *instance = validInstance(userData);
    if (instance == nullptr) {
        logText("Bad message handler sending ", firstText(textList));
        return 0;
    }
    return instance->dispatcher->callTextResult("ReceiveQuestion", firstText(textList));
}

void vbShowInfo(void *userData, const char *textList)
{
    VbInstanceData *instance = validInstance(userData);
    if (instance == nullptr) {
        logText("Bad message handler sending ", firstText(textList));
        return;
    }
    instance->dispatcher->callText("ReceiveInfoMessage", firstText(textList));
}

// ---- the client's texts -----------------------------------------------------

// One text field of a record: its name, where it is, and how far it is
// probed.
struct TextField {
    const char *name;
    const void *slot;  // the field in a packed record: read by memcpy
    int32_t bound;
};

// True when every text is null or readable up to its NUL or its bound;
// else the first bad one is logged by name.
bool probeTexts(std::initializer_list<TextField> fields)
{
    for (const TextField &field : fields) {
        const char *text;
        std::memcpy(&text, field.slot, sizeof text);
        if (text != nullptr && isBadStringPtr(text, field.bound)) {
            debugLog("Bad input parameter: ", field.name);
            return false;
        }
    }
    return true;
}

// A probed text copied into a fixed field, cut to the field less one.
void copyText(char *target, std::size_t size, const char *text)
{
    std::memset(target, 0, size);
    if (text != nullptr)
        std::memcpy(target, text, strnlen(text, size - 1));
}

std::string boundedText(const char *text, int32_t bound)
{
    return text != nullptr ? std::string(text, strnlen(text, static_cast<std::size_t>(bound))) : std::string();
}

std::string trimmed(const char *text, int32_t bound)
{
    std::string value = boundedText(text, bound);
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!value.empty() && blank(static_cast<unsigned char>(value.back())))
        value.pop_back();
    std::size_t start = 0;
    while (start < value.size() && blank(static_cast<unsigned char>(value[start])))
        ++start;
    return value.substr(start);
}

const char *listBuffer(const std::unique_ptr<StringSet> &list)
{
    return list != nullptr ? list->getBuffer() : nullptr;
}

// ---- the record in the debug log ---------------------------------------------

struct LoggedField {
    const char *name;
    std::size_t offset;
    bool isText;
};

void logRecord(const void *record, std::size_t size, std::initializer_list<LoggedField> fields, bool dump,
               const char *name)
{
    if (!debugLogIsOn())
        return;
    const unsigned char *bytes = static_cast<const unsigned char *>(record);
    for (const LoggedField &field : fields) {
        if (field.isText) {
            const char *text;
            std::memcpy(&text, bytes + field.offset, sizeof text);
            if (text != nullptr)
                debugLog(field.name, ": ", boundedText(text, kLongTextBound).c_str());
        } else {
            int32_t value;
            std::memcpy(&value, bytes + field.offset, sizeof value);
            if (value != 0)
                logNumber((std::string(field.name) + ": ").c_str(), value);
        }
    }
    if (dump)
        logHexDump(name, record, static_cast<int32_t>(size));
}

void logStatusHandler(const trvVARIANT *callback)
{
    if (!debugLogIsOn())
        return;
    std::string text = "StatusHandler = ";
    describeVariant(callback, text);
    logEvent(text.c_str());
}

// ---- the exports' bodies ------------------------------------------------------

void writeStatus(VbInitInfo &info, const std::string &status)
{
    // A size below 1 has no room even for the terminator.
    if (info.StatusTextSize < 1 || info.StatusText == nullptr)
        return;
    const std::size_t length = std::min(status.size(), static_cast<std::size_t>(info.StatusTextSize) - 1);
    std::memcpy(info.StatusText, status.data(), length);
    info.StatusText[length] = '\0';
}

void doInit(VbInitInfo *info)
{
    if (currentInstance != nullptr) {
        logText("trvvbInit: already initialized");
        ++currentInstance->useCount;
        return;
    }
    if (info == nullptr || isBadWritePtr(info, sizeof *info)) {
        logText("Bad input parameter: initInfo");
        return;
    }
    if (info->StatusTextSize > 0 && (info->StatusText == nullptr || isBadWritePtr(info->StatusText, info->StatusTextSize))) {
        logText("Init: bad message return pointer");
        return;
    }
    if (!probeTexts({{"VbInitInfo.HomeDir", &info->HomeDir, kPathBound},
                     {"VbInitInfo.WorkDir", &info->WorkDir, kPathBound}}))
        return;
    info->Result = -1;
    logRecord(info, sizeof *info,
              {{"HomeDir", offsetof(VbInitInfo, HomeDir), true},
               {"WorkDir", offsetof(VbInitInfo, WorkDir), true},
               {"InitFlags", offsetof(VbInitInfo, InitFlags), false},
               {"StatusTextSize", offsetof(VbInitInfo, StatusTextSize), false},
               {"HostValue", offsetof(VbInitInfo, HostValue), false}},
              true, "VbInitInfo");

    std::unique_ptr<trvInitInfo> init(new trvInitInfo);
    copyText(init->homeDir, sizeof init->homeDir, info->HomeDir);
    copyText(init->privateDir, sizeof init->privateDir, info->WorkDir);
    init->hostValue = info->HostValue;
    if ((info->MessageHandler.vt & trvVT_TYPEMASK) == trvVT_DISPATCH) {
        logText("Setting up message handler...");
        std::unique_ptr<Dispatcher> dispatcher(new Dispatcher(&info->MessageHandler));
        if (!dispatcher->isEmpty()) {
            VbInstanceData *instance = new VbInstanceData;
            instance->dispatcher = dispatcher.release();
            currentInstance = instance;
            init->pShowErrorFn = vbShowError;
            init->pAskYesNoFn = vbAskYesNo;
            init->pShowInfoFn = vbShowInfo;
            init->userData = instance;
        }
    }
    int16_t result = -1;
    trvsDoInit(init.get(), &result);
    std::string status;
    if (result == 0) {
        info->Result = 0;
        status = "Initialized OK";
    } else {
        status = lastErrorText().c_str();
        if (isBlank(status.c_str()))
            status = "Error Initializing Textrova Engine";
        // The instance goes with the failed start, so that the next
        // trvvbInit starts the engine again.
        destroyInstance();
    }
    if (info->InitFlags & VbTestInfo) {
        logText("Sending test message...");
        errorHandler.show("$I 0000 This is a test info message");
    }
    if (info->InitFlags & VbTestQuestion) {
        logText("Sending test question...");
        logNumber("Answer = ", errorHandler.show("$Q 0000 This is a test question"));
    }
    if (info->InitFlags & VbTestError) {
        logText("Sending test error...");
        errorHandler.show("$E 0000 This is a test error message");
    }
    logText("trvvbInit: returning ", status.c_str());
    writeStatus(*info, status);
}

int32_t doIndex(VbIndexJob *vb, trvVARIANT *callback)
{
    if (vb == nullptr || isBadWritePtr(vb, sizeof *vb)) {
        logText("Bad Index job");
        return -1;
    }
    if (!probeTexts({{"VbIndexJob.IndexName", &vb->IndexName, kNameBound},
                     {"VbIndexJob.IndexPath", &vb->IndexPath, kPathBound},
                     {"VbIndexJob.ToAddDir", &vb->ToAddDir, kPathBound},
                     {"VbIndexJob.ToAddDirListName", &vb->ToAddDirListName, kPathBound},
                     {"VbIndexJob.ToAddIncludeFilters", &vb->ToAddIncludeFilters, kLongTextBound},
                     {"VbIndexJob.ToAddExcludeFilters", &vb->ToAddExcludeFilters, kLongTextBound},
                     {"VbIndexJob.ToRemoveListName", &vb->ToRemoveListName, kPathBound},
                     {"VbIndexJob.ToAddFileListName", &vb->ToAddFileListName, kPathBound},
                     {"VbIndexJob.FieldNames", &vb->FieldNames, kLongTextBound}})) {
        vb->Result = -1;
        return -1;
    }
    logRecord(vb, sizeof *vb,
              {{"IndexName", offsetof(VbIndexJob, IndexName), true},
               {"IndexPath", offsetof(VbIndexJob, IndexPath), true},
               {"Action", offsetof(VbIndexJob, Action), false},
               {"Flags", offsetof(VbIndexJob, Flags), false},
               {"ToAddDir", offsetof(VbIndexJob, ToAddDir), true},
               {"ToAddDirListName", offsetof(VbIndexJob, ToAddDirListName), true},
               {"ToAddIncludeFilters", offsetof(VbIndexJob, ToAddIncludeFilters), true},
               {"ToAddExcludeFilters", offsetof(VbIndexJob, ToAddExcludeFilters), true},
               {"ToRemoveListName", offsetof(VbIndexJob, ToRemoveListName), true},
               {"ToAddFileListName", offsetof(VbIndexJob, ToAddFileListName), true},
               {"FieldNames", offsetof(VbIndexJob, FieldNames), true}},
              false, "VbIndexJob");
    logStatusHandler(callback);

    std::unique_ptr<trvIndexJob> job(new trvIndexJob);
    job->cancelFlag = 0;
    copyText(job->indexName, sizeof job->indexName, vb->IndexName);
    copyText(job->indexPath, sizeof job->indexPath, vb->IndexPath);
    job->action.create = (vb->Action & VbActionCreate) != 0;
    job->action.add = (vb->Action & VbActionAdd) != 0;
    job->action.compress = (vb->Action & VbActionCompress) != 0;
    job->action.remove = (vb->Action & VbActionRemove) != 0;
    job->action.removeDeleted = (vb->Action & VbActionRemoveDeleted) != 0;
    job->caseSensitive = static_cast<int16_t>(vb->Flags & VbIndexCaseSensitive);
    job->accentSensitive = static_cast<int16_t>(vb->Flags & VbIndexAccentSensitive);
    job->relativePaths = static_cast<int16_t>(vb->Flags & VbIndexRelativePaths);
    job->addToLibrary = static_cast<int16_t>(vb->Flags & VbIndexAddToLibrary);
    job->allowConcurrentAccess = static_cast<int16_t>(vb->Flags & VbIndexConcurrentAccess);
    copyText(job->toAdd.dir, sizeof job->toAdd.dir, vb->ToAddDir);
    copyText(job->toAdd.dirListName, sizeof job->toAdd.dirListName, vb->ToAddDirListName);
    copyText(job->toAdd.fileListName, sizeof job->toAdd.fileListName, vb->ToAddFileListName);
    copyText(job->toRemoveListName, sizeof job->toRemoveListName, vb->ToRemoveListName);
    const std::unique_ptr<StringSet> include = parseListText(vb->ToAddIncludeFilters);
    const std::unique_ptr<StringSet> exclude = parseListText(vb->ToAddExcludeFilters);
    const std::unique_ptr<StringSet> fields = parseListText(vb->FieldNames);
    job->toAdd.includeFilters = listBuffer(include);
    job->toAdd.excludeFilters = listBuffer(exclude);
    job->storedFields = listBuffer(fields);
    Dispatcher dispatcher(callback);
    job->pReportCallBack = DispatchIndexMessage;
    job->pReportData = &dispatcher;
    int16_t result = -1;
    trvsDoIndexJob(job.get(), &result);
    vb->Result = result;
    return result;
}

void doSearch(VbSearchJob *vb, trvVARIANT *callback)
{
    if (vb == nullptr || isBadWritePtr(vb, sizeof *vb)) {
        logText("Bad search job");
        return;
    }
    if (!probeTexts({{"VbSearchJob.Request", &vb->Request, kRequestBound},
                     {"VbSearchJob.DirToSearch", &vb->DirToSearch, kPathBound},
                     {"VbSearchJob.DirListName", &vb->DirListName, kPathBound},
                     {"VbSearchJob.IncludeFilters", &vb->IncludeFilters, kLongTextBound},
                     {"VbSearchJob.ExcludeFilters", &vb->ExcludeFilters, kLongTextBound},
                     {"VbSearchJob.IndexesToSearch", &vb->IndexesToSearch, kLongTextBound},
                     {"VbSearchJob.OutputListingName", &vb->OutputListingName, kPathBound}})) {
        vb->Result = -1;
        return;
    }
    logRecord(vb, sizeof *vb,
              {{"Request", offsetof(VbSearchJob, Request), true},
               {"DirToSearch", offsetof(VbSearchJob, DirToSearch), true},
               {"DirListName", offsetof(VbSearchJob, DirListName), true},
               {"IncludeFilters", offsetof(VbSearchJob, IncludeFilters), true},
               {"ExcludeFilters", offsetof(VbSearchJob, ExcludeFilters), true},
               {"IndexesToSearch", offsetof(VbSearchJob, IndexesToSearch), true},
               {"OutputListingName", offsetof(VbSearchJob, OutputListingName), true},
               {"SearchFlags", offsetof(VbSearchJob, SearchFlags), false},
               {"Fuzziness", offsetof(VbSearchJob, Fuzziness), false},
               {"ListingFlags", offsetof(VbSearchJob, ListingFlags), false},
               {"MaxFilesToRetrieve", offsetof(VbSearchJob, MaxFilesToRetrieve), false}},
              false, "VbSearchJob");
    logStatusHandler(callback);

    std::unique_ptr<trvSearchJob> job(new trvSearchJob);
    copyText(job->request, sizeof job->request, vb->Request);
    copyText(job->filesToSearch.dir, sizeof job->filesToSearch.dir, vb->DirToSearch);
    copyText(job->filesToSearch.dirListName, sizeof job->filesToSearch.dirListName, vb->DirListName);
    copyText(job->output.listingName, sizeof job->output.listingName, vb->OutputListingName);
    const std::unique_ptr<StringSet> include = parseListText(vb->IncludeFilters);
    const std::unique_ptr<StringSet> exclude = parseListText(vb->ExcludeFilters);
    const std::unique_ptr<StringSet> indexes = parseListText(vb->IndexesToSearch);
    job->filesToSearch.includeFilters = listBuffer(include);
    job->filesToSearch.excludeFilters = listBuffer(exclude);
    job->indexesToSearch = listBuffer(indexes);
    job->searchFlags = static_cast<uint16_t>(vb->SearchFlags & 0xFFFF);
    job->fuzziness = static_cast<int16_t>(vb->Fuzziness & 0xFFFF);
    job->output.listingFlags = vb->ListingFlags;
    job->action.searchIndexes = indexes != nullptr && indexes->count() > 0 ? 1 : 0;
    job->action.searchFiles = !isBlank(job->filesToSearch.dir) || !isBlank(job->filesToSearch.dirListName) ? 1 : 0;
    job->sortFlags = 0x10;
    int32_t limit = searchLimit(vb->MaxFilesToRetrieve);
    std::unique_ptr<trvRetrievedFileTable> table;
    if (const int32_t capacity = resultsTableCapacity(limit, vb->ListingFlags)) {
        limit = capacity;
        table.reset(new trvRetrievedFileTable(capacity));
        job->resultsBuffer = table.get();
    }
    job->maxFilesToRetrieve = static_cast<int16_t>(limit);
    SearchDispatcher dispatcher(callback, job.get());
    job->pReportCallBack = DispatchSearchMessage;
    job->pReportData = &dispatcher;
    int16_t result = -1;
    trvsDoSearchJob(job.get(), &result);
    vb->Result = result;
    vb->FileCount = job->fileCount;
    vb->HitCount = job->hitCount;
    if (dispatcher.wantResultsAtEnd)
        dispatcher.sendResults();
}

void doConvert(VbConvertJob *vb)
{
    if (vb == nullptr || isBadWritePtr(vb, sizeof *vb)) {
        logText("Bad convert job");
        return;
    }
    if (!probeTexts({{"VbConvertJob.InputFile", &vb->InputFile, kLongTextBound},
                     {"VbConvertJob.OutputFile", &vb->OutputFile, kLongTextBound},
                     {"VbConvertJob.BeforeHit", &vb->BeforeHit, kLongTextBound},
                     {"VbConvertJob.AfterHit", &vb->AfterHit, kLongTextBound},
                     {"VbConvertJob.Header", &vb->Header, kLongTextBound},
                     {"VbConvertJob.Footer", &vb->Footer, kLongTextBound},
                     {"VbConvertJob.Hits", &vb->Hits, kLongTextBound}})) {
        vb->Result = -1;
        return;
    }
    if (debugLogIsOn()) {
        logText("ConvertJob = ");
        logRecord(vb, sizeof *vb,
                  {{"InputFile", offsetof(VbConvertJob, InputFile), true},
                   {"OutputFile", offsetof(VbConvertJob, OutputFile), true},
                   {"OutputFormat", offsetof(VbConvertJob, OutputFormat), false},
                   {"BeforeHit", offsetof(VbConvertJob, BeforeHit), true},
                   {"AfterHit", offsetof(VbConvertJob, AfterHit), true},
                   {"Header", offsetof(VbConvertJob, Header), true},
                   {"Footer", offsetof(VbConvertJob, Footer), true},
                   {"Hits", offsetof(VbConvertJob, Hits), true}},
                  true, "VbConvertJob");
    }
    const std::string input = trimmed(vb->InputFile, kLongTextBound);
    const std::string output = trimmed(vb->OutputFile, kLongTextBound);
    const std::vector<int32_t> hits = parseHitsText(vb->Hits);
    trvFileConvertJob job;
    job.inputFile = input.c_str();
    job.outputFile = output.c_str();
    job.outputFormat = vb->OutputFormat;
    job.beforeHit = vb->BeforeHit;
    job.afterHit = vb->AfterHit;
    job.header = vb->Header;
    job.footer = vb->Footer;
    job.hitCount = static_cast<int32_t>(hits.size());
    job.hits = hits.empty() ? nullptr : hits.data();
    int16_t result = -1;
    trvsConvertFile(&job, &result);
    vb->Result = result;
}

template <typename Body> void guarded(Body body)
{
    try {
        body();
    } catch (...) {
        logText("Automation call failed: exception caught");
    }
}

}  // namespace

extern "C" {

TRV_EXPORT void trvvbInit(VbInitInfo *info)
{
    logBannerStart("trvvbInit");
    guarded([&] { doInit(info); });
    logBannerEnd("trvvbInit");
}

TRV_EXPORT void trvvbShutDown(void)
{
    guarded([] {
        if (currentInstance != nullptr && --currentInstance->useCount < 1)
            destroyInstance();
        if (currentInstance == nullptr) {
            int16_t result = 0;
            trvsDoShutDown(&result);
        }
    });
}

TRV_EXPORT void trvvbVersion(VbVersion *version)
{
    if (version == nullptr || isBadWritePtr(version, sizeof *version))
        return;
    trvVersionInfo info;
    trvsVersionEx(&info);
    version->major = static_cast<int16_t>(info.majorVersion);
    version->minor = static_cast<int16_t>(info.minorVersion);
    version->build = info.build;
}

TRV_EXPORT void trvvbDebugLog(const char *logName)
{
    guarded([&] {
        // Measured no further than checked: a name without its NUL is none.
        if (logName != nullptr && !isGoodText(logName, kPathBound))
            return;
        logText("trvvbDebugLog: ", logName);
        std::string lower = boundedText(logName, kPathBound);
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (lower.find("time") != std::string::npos)
            trvsDebugLogEx(logName, kLogTimePrefix);
        else
            trvsDebugLog(logName);
    });
}

TRV_EXPORT int32_t trvvbIndex(VbIndexJob *job, trvVARIANT *callback)
{
    int32_t result = -1;
    logBannerStart("trvvbIndex");
    guarded([&] { result = doIndex(job, callback); });
    logBannerEnd("trvvbIndex");
    return result;
}

TRV_EXPORT void trvvbSearch(VbSearchJob *job, trvVARIANT *callback)
{
    logBannerStart("trvvbSearch");
    guarded([&] { doSearch(job, callback); });
    logBannerEnd("trvvbSearch");
}

TRV_EXPORT void trvvbSetOptions(int32_t binaryFiles, int32_t hyphens, int32_t indexNumbers,
                                const char *alphabetName, const char *binaryFilterTextChars)
{
    guarded([&] {
        if ((alphabetName != nullptr && isBadStringPtr(alphabetName, kPathBound)) ||
            (binaryFilterTextChars != nullptr && isBadStringPtr(binaryFilterTextChars, kFilterCharsBound))) {
            logText("Bad input parameter: trvvbSetOptions text");
            return;
        }
        std::unique_ptr<trvOptions> options(new trvOptions);
        options->binaryFiles = binaryFiles;
        options->hyphens = hyphens;
        options->indexNumbers = indexNumbers;
        copyText(options->alphabetName, sizeof options->alphabetName, alphabetName);
        copyText(options->binaryFilterTextChars, sizeof options->binaryFilterTextChars, binaryFilterTextChars);
        int16_t result = 0;
        trvsSetOptions(options.get(), &result);
    });
}

TRV_EXPORT void trvvbGetOptions(int32_t *binaryFiles, int32_t *hyphens, int32_t *indexNumbers,
                                char *alphabetName, char *binaryFilterTextChars)
{
    guarded([&] {
        std::unique_ptr<trvOptions> options(new trvOptions);
        int16_t result = 0;
        trvsGetOptions(options.get(), &result);
        const auto number = [](int32_t *target, int32_t value) {
            if (target != nullptr && !isBadWritePtr(target, sizeof *target))
                *target = value;
        };
        number(binaryFiles, options->binaryFiles);
        number(hyphens, options->hyphens);
        number(indexNumbers, options->indexNumbers);
        const auto text = [](char *target, const char *value, std::size_t size) {
            const std::size_t length = std::min<std::size_t>(strnlen(value, size), 255);
            if (target == nullptr || isBadWritePtr(target, static_cast<int32_t>(length + 1)))
                return;
            std::memcpy(target, value, length);
            target[length] = '\0';
        };
        text(alphabetName, options->alphabetName, sizeof options->alphabetName);
        text(binaryFilterTextChars, options->binaryFilterTextChars, sizeof options->binaryFilterTextChars);
    });
}

TRV_EXPORT void trvvbConvertFile(VbConvertJob *job)
{
    logBannerStart("trvvbConvertFile");
    guarded([&] { doConvert(job); });
    logBannerEnd("trvvbConvertFile");
}

// The component-registration entries: there is no component behind them.
TRV_EXPORT trvHRESULT DllGetClassObject(trvREFIID, trvREFIID, void **)
{
    return trvE_FAIL;
}

TRV_EXPORT trvHRESULT DllCanUnloadNow(void)
{
    return 0;
}

TRV_EXPORT trvHRESULT DllRegisterServer(void)
{
    return 0;
}

TRV_EXPORT trvHRESULT DllUnregisterServer(void)
{
    return 0;
}

TRV_EXPORT trvHRESULT DllRegisterCommand(void)
{
    return 0;
}

}  // extern "C"
