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
#include "objects/strings/cstrings.h"
#include "objects/strings/dstring.h"
#include "objects/strings/xstring.h"
#include "trvauto.h"
#include "trvdll.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// Bounds of the texts a record points to: what the C record's field holds
// (the text is cut to it), or for texts without a field of their own the
// longest text the engine reads.
constexpr int32_t kNameBound = 40;
// Probe and read limit for the paths and list-file names in the clients' records, and for the log
// name and alphabet name passed directly to an export. A field table entry must not give a bound
// smaller than the C field the text is copied into, or copyText would read beyond what probeTexts
// checked.
constexpr int32_t kPathBound = 512;
constexpr int32_t kRequestBound = 256;
constexpr int32_t kFilterCharsBound = 256;
constexpr int32_t kLongTextBound = kVbLongTextBound;

// ---- the instance ----------------------------------------------------------

struct VbInstanceData {
    // Set on construction and zeroed in destroyInstance, so validInstance can tell a live instance
    // from one already taken down.
    static constexpr uint32_t kMark = 0x11111111u;
    uint32_t mark = kMark;
    Dispatcher *dispatcher = nullptr;  // owned
    // Starts at 1 for the trvvbInit that creates the instance. Each later trvvbInit adds one and
    // each trvvbShutDown takes one away; below 1 the instance is destroyed.
    int32_t useCount = 1;
};

// Null until a trvvbInit brings a usable message handler, and null again after destroyInstance. An
// engine started without a handler has no instance, so null does not mean that the engine is down.
VbInstanceData *currentInstance = nullptr;

// Only the current instance is valid: a pointer the message channels
// still hold after the instance went is never read.
VbInstanceData *validInstance(void *pointer)
{
    // The order matters: the comparison with currentInstance comes before anything is read through
    // the pointer, so a stale pointer is rejected by its value alone. Only then are the memory and
    // the mark looked at.
    if (pointer == nullptr || pointer != currentInstance || isBadReadPtr(pointer, sizeof(VbInstanceData)))
        return nullptr;
    VbInstanceData *instance = static_cast<VbInstanceData *>(pointer);
    return instance->mark == VbInstanceData::kMark ? instance : nullptr;
}

// Takes down the instance and the dispatcher it owns; with no instance it does nothing, so a
// failed start without a handler may call it too.
void destroyInstance()
{
    VbInstanceData *instance = currentInstance;
    if (instance == nullptr)
        return;
    // Cleared before the dispatcher is deleted, so a message arriving during the teardown fails
    // validInstance and is only logged, instead of reaching a half-destroyed dispatcher.
    currentInstance = nullptr;
    delete instance->dispatcher;
    instance->dispatcher = nullptr;
    instance->mark = 0;
    delete instance;
}

// The first text of the list starts at the list's own address and ends at its first NUL, so the
// pointer itself serves as that text. A null list, or one that fails the check within the
// long-text bound, gives an empty text, never null.
const char *firstText(const char *textList)
{
    return textList != nullptr && isGoodText(textList, kLongTextBound) ? textList : "";
}

// Engine callback for errors, with the instance as its user data. It passes the message to the
// client's ReceiveErrorMessage method; without a valid instance the text goes to the log, so it is
// not lost.
void vbShowError(void *userData, const char *textList)
{
    VbInstanceData *instance = validInstance(userData);
    if (instance == nullptr) {
        logText("Bad message handler sending ", firstText(textList));
        return;
    }
    instance->dispatcher->callText("ReceiveErrorMessage", firstText(textList));
}

// Unlike the other two message callbacks this one returns a value: what the client's
// ReceiveQuestion method answers, or 0 when there is no valid instance to ask.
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

// ---- the client's records ---------------------------------------------------

// One field of a record: its name, where it is, and for a text pointer how
// far the text is probed and read (0 for a 32-bit number). One table a
// record serves both the probe and the debug log, so that nothing is read
// further than it was probed.
struct RecordField {
    // Used as the label in the debug log and, after the record's name and a dot, in the message
    // about a bad text, such as "VbIndexJob.IndexPath".
    const char *name;
    std::size_t offset;
    int32_t textBound;
};

// A text pointer of a packed record, read by memcpy.
const char *textAt(const void *record, const RecordField &field)
{
    const char *text;
    std::memcpy(&text, static_cast<const unsigned char *>(record) + field.offset, sizeof text);
    return text;
}

// True when every text is null or readable up to its NUL or its bound;
// else the first bad one is logged by name.
bool probeTexts(const char *recordName, const void *record, std::initializer_list<RecordField> fields)
{
    for (const RecordField &field : fields) {
        if (field.textBound == 0)
            continue;
        const char *text = textAt(record, field);
        // A null text counts as absent and passes, so whatever uses the record afterwards must
        // accept null: copyText leaves the field empty and logRecord skips the line.
        if (text != nullptr && isBadStringPtr(text, field.textBound)) {
            const std::string name = std::string(recordName) + "." + field.name;
            debugLog("Bad input parameter: ", name.c_str());
            return false;
        }
    }
    return true;
}

// A probed text copied into a fixed field, cut to the field less one.
void copyText(char *target, std::size_t size, const char *text)
{
    // Zeroing the whole field first supplies the terminator, since the copy never touches the last
    // byte. With a 40-byte field and a 60-character text, 39 characters are copied and byte 39
    // stays NUL. A null text leaves the field empty.
    std::memset(target, 0, size);
    if (text != nullptr)
        std::memcpy(target, text, strnlen(text, size - 1));
}

// Returns a string of its own, so the caller can keep a pointer into it after the XString is gone;
// the client's text is not changed.
std::string trimmed(const char *text, int32_t bound)
{
    XString value(boundedText(text, bound).c_str());
    value.trim();
    return value.c_str();
}

// The buffer belongs to the set, so the set must outlive every use of the returned pointer. A null
// set gives a null pointer.
const char *listBuffer(const std::unique_ptr<StringSet> &list)
{
    return list != nullptr ? list->getBuffer() : nullptr;
}

// ---- the record in the debug log ---------------------------------------------

// The fields of a probed record; with `dump` a hex dump of it follows.
void logRecord(const char *recordName, const void *record, std::size_t size,
               std::initializer_list<RecordField> fields, bool dump)
{
    // Everything below builds strings only for the log, so the work is skipped when no log is on.
    // The record must already have passed probeTexts, because its texts are read here.
    if (!debugLogIsOn())
        return;
    for (const RecordField &field : fields) {
        if (field.textBound != 0) {
            if (const char *text = textAt(record, field))
                debugLog(field.name, ": ", boundedText(text, field.textBound).c_str());
        } else {
            int32_t value;
            std::memcpy(&value, static_cast<const unsigned char *>(record) + field.offset, sizeof value);
            // Zero numbers and null texts are left out, so a field that does not appear in the log
            // was zero or null.
            if (value != 0)
                logNumber((std::string(field.name) + ": ").c_str(), value);
        }
    }
    // The dump shows the record's own bytes, so a text field appears there as a pointer, not as
    // its characters.
    if (dump)
        logHexDump(recordName, record, static_cast<int32_t>(size));
}

void logStatusHandler(const trvVARIANT *callback)
{
    // Describing the VARIANT can mean going through the type information of the client's object,
    // so it is done only when the log will take the result.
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
    // One byte is kept for the terminator. With a StatusTextSize of 10, the 14 characters of
    // "Initialized OK" are cut to "Initializ" and the NUL goes to index 9; with a size of 1 only
    // the NUL is written.
    const std::size_t length = std::min(status.size(), static_cast<std::size_t>(info.StatusTextSize) - 1);
    std::memcpy(info.StatusText, status.data(), length);
    info.StatusText[length] = '\0';
}

// Starts the engine and, when the client supplies a usable object, creates the instance that
// carries messages to it. The outcome goes back through Result and the status text in the client's
// record.
void doInit(VbInitInfo *info)
{
    // With an instance alive the engine is not started again; only the use count rises, and the
    // new record is neither checked nor written. Each such call needs a trvvbShutDown of its own.
    if (currentInstance != nullptr) {
        logText("trvvbInit: already initialized");
        ++currentInstance->useCount;
        return;
    }
    if (info == nullptr || isBadWritePtr(info, sizeof *info)) {
        logText("Bad input parameter: initInfo");
        return;
    }
    // The status buffer is checked over its full stated size before the start, because writeStatus
    // later writes to it without checking again. A size of 0 or less means no status text is
    // wanted, and the pointer may then be anything.
    if (info->StatusTextSize > 0 && (info->StatusText == nullptr || isBadWritePtr(info->StatusText, info->StatusTextSize))) {
        logText("Init: bad message return pointer");
        return;
    }
    const std::initializer_list<RecordField> fields = {
        {"HomeDir", offsetof(VbInitInfo, HomeDir), kPathBound},
        {"WorkDir", offsetof(VbInitInfo, WorkDir), kPathBound},
        {"InitFlags", offsetof(VbInitInfo, InitFlags), 0},
        {"StatusTextSize", offsetof(VbInitInfo, StatusTextSize), 0},
        {"HostValue", offsetof(VbInitInfo, HostValue), 0}};
    if (!probeTexts("VbInitInfo", info, fields))
        return;
    // Set to failure before the work begins, so an exception caught in guarded still leaves the
    // client a failed Result.
    info->Result = -1;
    logRecord("VbInitInfo", info, sizeof *info, fields, true);

    std::unique_ptr<trvInitInfo> init(new trvInitInfo);
    copyText(init->homeDir, sizeof init->homeDir, info->HomeDir);
    copyText(init->privateDir, sizeof init->privateDir, info->WorkDir);
    init->hostValue = info->HostValue;
    // The mask drops the flag bits of the type, so an object passed by reference is accepted as
    // well as one passed by value. With any other type the engine starts without these message
    // callbacks and no instance is made.
    if ((info->MessageHandler.vt & trvVT_TYPEMASK) == trvVT_DISPATCH) {
        logText("Setting up message handler...");
        std::unique_ptr<Dispatcher> dispatcher(new Dispatcher(&info->MessageHandler));
        if (!dispatcher->isEmpty()) {
            // The instance is allocated before release() gives up the dispatcher, so if the
            // allocation throws, the unique_ptr still frees the dispatcher.
            VbInstanceData *instance = new VbInstanceData;
            instance->dispatcher = dispatcher.release();
            // Must be set before trvsDoInit: a message sent during the start arrives with this
            // instance as user data, and validInstance accepts only the current one.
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
        // The error text is copied into a local string before the instance goes, and a blank one
        // is replaced so that the client gets some explanation.
        status = lastErrorText().c_str();
        if (isBlank(status.c_str()))
            status = "Error Initializing Textrova Engine";
        // The instance goes with the failed start, so that the next
        // trvvbInit starts the engine again.
        destroyInstance();
    }
    // The test messages are sent after the start whatever its outcome. They go through the
    // engine's own error handler, so they follow the same route as real messages.
    if (info->InitFlags & VbTestInfo) {
        logText("Sending test message...");
        errorHandler.show("$I 0000 This is a test info message");
    }
    if (info->InitFlags & VbTestQuestion) {
        logText("Sending test question...");
        // The answer is only logged; it affects neither Result nor the status text.
        logNumber("Answer = ", errorHandler.show("$Q 0000 This is a test question"));
    }
    if (info->InitFlags & VbTestError) {
        logText("Sending test error...");
        errorHandler.show("$E 0000 This is a test error message");
    }
    logText("trvvbInit: returning ", status.c_str());
    writeStatus(*info, status);
}

// Runs one index job synchronously. The result is both returned and stored in the record; when the
// record itself cannot be written, the return value is the only sign of failure.
int32_t doIndex(VbIndexJob *vb, trvVARIANT *callback)
{
    if (vb == nullptr || isBadWritePtr(vb, sizeof *vb)) {
        logText("Bad Index job");
        return -1;
    }
    const std::initializer_list<RecordField> fields = {
        {"IndexName", offsetof(VbIndexJob, IndexName), kNameBound},
        {"IndexPath", offsetof(VbIndexJob, IndexPath), kPathBound},
        {"Action", offsetof(VbIndexJob, Action), 0},
        {"Flags", offsetof(VbIndexJob, Flags), 0},
        {"ToAddDir", offsetof(VbIndexJob, ToAddDir), kPathBound},
        {"ToAddDirListName", offsetof(VbIndexJob, ToAddDirListName), kPathBound},
        {"ToAddIncludeFilters", offsetof(VbIndexJob, ToAddIncludeFilters), kLongTextBound},
        {"ToAddExcludeFilters", offsetof(VbIndexJob, ToAddExcludeFilters), kLongTextBound},
        {"ToRemoveListName", offsetof(VbIndexJob, ToRemoveListName), kPathBound},
        {"ToAddFileListName", offsetof(VbIndexJob, ToAddFileListName), kPathBound},
        {"FieldNames", offsetof(VbIndexJob, FieldNames), kLongTextBound}};
    if (!probeTexts("VbIndexJob", vb, fields)) {
        vb->Result = -1;
        return -1;
    }
    logRecord("VbIndexJob", vb, sizeof *vb, fields, false);
    logStatusHandler(callback);

    std::unique_ptr<trvIndexJob> job(new trvIndexJob);
    job->cancelFlag = 0;
    copyText(job->indexName, sizeof job->indexName, vb->IndexName);
    copyText(job->indexPath, sizeof job->indexPath, vb->IndexPath);
    // The client packs the actions as bits in one number, and each is turned into 0 or 1 here.
    // Several can be set in one job.
    job->action.create = (vb->Action & VbActionCreate) != 0;
    job->action.add = (vb->Action & VbActionAdd) != 0;
    job->action.compress = (vb->Action & VbActionCompress) != 0;
    job->action.remove = (vb->Action & VbActionRemove) != 0;
    job->action.removeDeleted = (vb->Action & VbActionRemoveDeleted) != 0;
    // These fields receive the flag's bit itself, not 1. A flag passed this way has to lie in the
    // low 16 bits, or the cast would drop it and the option would silently stay off.
    job->caseSensitive = static_cast<int16_t>(vb->Flags & VbIndexCaseSensitive);
    job->accentSensitive = static_cast<int16_t>(vb->Flags & VbIndexAccentSensitive);
    job->relativePaths = static_cast<int16_t>(vb->Flags & VbIndexRelativePaths);
    job->addToLibrary = static_cast<int16_t>(vb->Flags & VbIndexAddToLibrary);
    job->allowConcurrentAccess = static_cast<int16_t>(vb->Flags & VbIndexConcurrentAccess);
    copyText(job->toAdd.dir, sizeof job->toAdd.dir, vb->ToAddDir);
    copyText(job->toAdd.dirListName, sizeof job->toAdd.dirListName, vb->ToAddDirListName);
    copyText(job->toAdd.fileListName, sizeof job->toAdd.fileListName, vb->ToAddFileListName);
    copyText(job->toRemoveListName, sizeof job->toRemoveListName, vb->ToRemoveListName);
    // The job stores only pointers into these three sets, so they are kept in locals that live
    // until trvsDoIndexJob has returned.
    const std::unique_ptr<StringSet> include = parseListText(vb->ToAddIncludeFilters);
    const std::unique_ptr<StringSet> exclude = parseListText(vb->ToAddExcludeFilters);
    const std::unique_ptr<StringSet> storedFields = parseListText(vb->FieldNames);
    job->toAdd.includeFilters = listBuffer(include);
    job->toAdd.excludeFilters = listBuffer(exclude);
    job->storedFields = listBuffer(storedFields);
    // Lives on the stack and is handed to the engine by address, so the report callback may use it
    // only while trvsDoIndexJob runs.
    Dispatcher dispatcher(callback);
    job->pReportCallBack = DispatchIndexMessage;
    job->pReportData = &dispatcher;
    // Preset to failure, so a call that returns without storing a result is not reported as a
    // success.
    int16_t result = -1;
    trvsDoIndexJob(job.get(), &result);
    vb->Result = result;
    return result;
}

// Runs one search and reports through the record and the client's callback object. The lists, the
// results table and the dispatcher are locals that the job points to, so all of them must live
// until the results have been sent.
void doSearch(VbSearchJob *vb, trvVARIANT *callback)
{
    if (vb == nullptr || isBadWritePtr(vb, sizeof *vb)) {
        logText("Bad search job");
        return;
    }
    const std::initializer_list<RecordField> fields = {
        {"Request", offsetof(VbSearchJob, Request), kRequestBound},
        {"DirToSearch", offsetof(VbSearchJob, DirToSearch), kPathBound},
        {"DirListName", offsetof(VbSearchJob, DirListName), kPathBound},
        {"IncludeFilters", offsetof(VbSearchJob, IncludeFilters), kLongTextBound},
        {"ExcludeFilters", offsetof(VbSearchJob, ExcludeFilters), kLongTextBound},
        {"IndexesToSearch", offsetof(VbSearchJob, IndexesToSearch), kLongTextBound},
        {"OutputListingName", offsetof(VbSearchJob, OutputListingName), kPathBound},
        {"SearchFlags", offsetof(VbSearchJob, SearchFlags), 0},
        {"Fuzziness", offsetof(VbSearchJob, Fuzziness), 0},
        {"ListingFlags", offsetof(VbSearchJob, ListingFlags), 0},
        {"MaxFilesToRetrieve", offsetof(VbSearchJob, MaxFilesToRetrieve), 0}};
    if (!probeTexts("VbSearchJob", vb, fields)) {
        vb->Result = -1;
        return;
    }
    logRecord("VbSearchJob", vb, sizeof *vb, fields, false);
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
    // Only the low 16 bits fit the job's field, so 0x12345 is passed on as 0x2345.
    job->searchFlags = static_cast<uint16_t>(vb->SearchFlags & 0xFFFF);
    job->fuzziness = static_cast<int16_t>(vb->Fuzziness & 0xFFFF);
    job->output.listingFlags = vb->ListingFlags;
    // The client does not choose the kind of search directly: at least one parsed index name turns
    // on the index search, and a non-blank directory or directory list turns on the file search.
    // Both can be on together, or neither.
    job->action.searchIndexes = indexes != nullptr && indexes->count() > 0 ? 1 : 0;
    job->action.searchFiles = !isBlank(job->filesToSearch.dir) || !isBlank(job->filesToSearch.dirListName) ? 1 : 0;
    job->sortFlags = 0x10;
    int32_t limit = searchLimit(vb->MaxFilesToRetrieve);
    std::unique_ptr<trvRetrievedFileTable> table;
    // A capacity of 0 means that no results table is used. Otherwise the table's capacity replaces
    // the limit, so that the number of files asked for and the room in the table agree.
    if (const int32_t capacity = resultsTableCapacity(limit, vb->ListingFlags)) {
        limit = capacity;
        table.reset(new trvRetrievedFileTable(capacity));
        job->resultsBuffer = table.get();
    }
    job->maxFilesToRetrieve = static_cast<int16_t>(limit);
    // Created after the job's request, lists and table are in place, since it receives the job's
    // address. Being declared after the job and the table, it is also destroyed before them.
    SearchDispatcher dispatcher(callback, job.get());
    job->pReportCallBack = DispatchSearchMessage;
    job->pReportData = &dispatcher;
    int16_t result = -1;
    trvsDoSearchJob(job.get(), &result);
    vb->Result = result;
    vb->FileCount = job->fileCount;
    vb->HitCount = job->hitCount;
    // Done after the search has returned and the counts are in the record, but while the job and
    // its table still exist.
    if (dispatcher.wantResultsAtEnd)
        dispatcher.sendResults();
}

void doConvert(VbConvertJob *vb)
{
    if (vb == nullptr || isBadWritePtr(vb, sizeof *vb)) {
        logText("Bad convert job");
        return;
    }
    const std::initializer_list<RecordField> fields = {
        {"InputFile", offsetof(VbConvertJob, InputFile), kLongTextBound},
        {"OutputFile", offsetof(VbConvertJob, OutputFile), kLongTextBound},
        {"OutputFormat", offsetof(VbConvertJob, OutputFormat), 0},
        {"BeforeHit", offsetof(VbConvertJob, BeforeHit), kLongTextBound},
        {"AfterHit", offsetof(VbConvertJob, AfterHit), kLongTextBound},
        {"Header", offsetof(VbConvertJob, Header), kLongTextBound},
        {"Footer", offsetof(VbConvertJob, Footer), kLongTextBound},
        {"Hits", offsetof(VbConvertJob, Hits), kLongTextBound}};
    if (!probeTexts("VbConvertJob", vb, fields)) {
        vb->Result = -1;
        return;
    }
    logText("ConvertJob = ");
    logRecord("VbConvertJob", vb, sizeof *vb, fields, true);
    // The job keeps plain pointers to both names, so the trimmed strings stay in locals until the
    // conversion is over.
    const std::string input = trimmed(vb->InputFile, kLongTextBound);
    const std::string output = trimmed(vb->OutputFile, kLongTextBound);
    const std::vector<int32_t> hits = parseHitsText(vb->Hits);
    trvFileConvertJob job;
    job.inputFile = input.c_str();
    job.outputFile = output.c_str();
    job.outputFormat = vb->OutputFormat;
    // These four texts go to the engine as the client's own pointers, neither copied nor trimmed,
    // so blanks around the markup are kept and the client's memory must stay valid during the
    // call.
    job.beforeHit = vb->BeforeHit;
    job.afterHit = vb->AfterHit;
    job.header = vb->Header;
    job.footer = vb->Footer;
    job.hitCount = static_cast<int32_t>(hits.size());
    // An empty list is passed as a null pointer with a count of 0. Otherwise the job points into
    // the vector, which must not change until trvsConvertFile returns.
    job.hits = hits.empty() ? nullptr : hits.data();
    int16_t result = -1;
    trvsConvertFile(&job, &result);
    vb->Result = result;
}

// Runs an export's body and stops every exception here, because the callers are clients that
// cannot handle a C++ exception. It reports nothing back, so an export with a return value has to
// preset its failure value before the call.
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
        // After two trvvbInit calls that share an instance the count is 2: the first shutdown
        // lowers it to 1 and leaves the engine running, the second brings it to 0 and destroys the
        // instance.
        if (currentInstance != nullptr && --currentInstance->useCount < 1)
            destroyInstance();
        // Reached both when the last use has just ended and when there never was an instance, so a
        // client that started without a message handler can still shut the engine down.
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
    // The major and minor numbers are narrowed to the 16-bit fields of the client's record; the
    // build number is assigned without a cast.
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
        // Logged before the switch, so this line goes to the log that was in use until now, if
        // there was one.
        logText("trvvbDebugLog: ", logName);
        // The choice of time prefixes is made by the name alone: "time" in any letter case and
        // anywhere in the path, as in RunTime.log or a folder called Timers, turns them on.
        if (strFindNoCase(logName, "time") != nullptr)
            trvsDebugLogEx(logName, kLogTimePrefix);
        else
            trvsDebugLog(logName);
    });
}

TRV_EXPORT int32_t trvvbIndex(VbIndexJob *job, trvVARIANT *callback)
{
    // Returned unchanged when doIndex throws, since the assignment inside the lambda then never
    // happens.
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
        // Both texts are checked before any option is set, so a bad pointer leaves the engine's
        // options as they were. A null text is allowed and is passed on as an empty one.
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
        // Each number is optional: a null or unwritable target is skipped and the remaining ones
        // are still filled in.
        const auto number = [](int32_t *target, int32_t value) {
            if (target != nullptr && !isBadWritePtr(target, sizeof *target))
                *target = value;
        };
        number(binaryFiles, options->binaryFiles);
        number(hyphens, options->hyphens);
        number(indexNumbers, options->indexNumbers);
        const auto text = [](char *target, const char *value, std::size_t size) {
            // At most 255 characters are returned, plus the terminator. Only the bytes really
            // needed are checked: a 5-character name requires 6 writable bytes. The client passes
            // no size, so a buffer of 256 bytes is enough for any value.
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
    // Every class request is refused, and the caller's output pointer is not written.
    return trvE_FAIL;
}

TRV_EXPORT trvHRESULT DllCanUnloadNow(void)
{
    // 0 is S_OK, which COM takes as permission to unload the library.
    return 0;
}

TRV_EXPORT trvHRESULT DllRegisterServer(void)
{
    // Reports success without registering anything, so a registration tool run on the library does
    // not fail.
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
