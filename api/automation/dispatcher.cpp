/*
 * Lets a running job talk to a client's automation object by late-bound method calls. A job
 * callback checks the report and the user data, turns the user data back into a dispatcher through
 * safeCast, and picks a method for the report's code; the call patterns all end in the id form of
 * Dispatcher::invoke, which packs the arguments, calls the object and frees the result. A search
 * dispatcher resolves its method ids once at construction, and later calls rely on those ids and
 * the want flags. Found documents go out as they are reported, or after the search through
 * sendResults.
 */
#include "api/automation/dispatcher.h"

#include "api/automation/automationtext.h"
#include "api/automation/objectreport.h"
#include "import/retrdocinfo.h"
#include "index/indexer.h"
#include "index/indexjob.h"
#include "io/openmode.h"
#include "objects/memory/paramcheck.h"
#include "objects/messages/datetime.h"
#include "objects/messages/debuglog.h"
#include "objects/setup/win32country.h"
#include "objects/strings/cstrings.h"
#include "search/searcher.h"
#include "search/searchresultsfile.h"
#include "trvdll.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace {

// The null interface id of every call.
const trvGUID kNullId = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// A found document's list of field name, value pairs is the engine's own
// (the notification item), bounded all the same.
constexpr int32_t kMaxFieldBytes = 64 * 1024;

void clearVariant(trvVARIANT &value)
{
    // All zero bytes mean type 0, the empty type, so a variant nobody fills has nothing to free.
    std::memset(&value, 0, sizeof value);
}

// Frees what the client handed back in a result: its text, or the
// reference of an object.
void releaseResult(trvVARIANT &value)
{
    switch (value.vt) {
    case trvVT_BSTR:
        trvFreeBSTR(value.u.bstrVal);
        break;
    case trvVT_DISPATCH:
    case trvVT_UNKNOWN:
        // The pointer comes from the client, so its method table is checked before Release is
        // called through it.
        if (value.u.punkVal != nullptr && isCallableDispatch(reinterpret_cast<trvIDispatch *>(value.u.punkVal)))
            value.u.punkVal->lpVtbl->Release(value.u.punkVal);
        break;
    default:
        break;
    }
    // Emptying the variant afterwards keeps a second release from freeing the same text or
    // reference again.
    clearVariant(value);
}

void logInvokeFailure(const Dispatcher::Call &call, trvHRESULT result)
{
    if (!debugLogIsOn())
        return;
    logEvent("Invoke Failed");
    // Rebuilds the attempted call as a signature. A text and one number without a result read
    // "function(S as String, L as Long)"; the comma after String is there only when a number
    // follows.
    std::string line = "Unable to invoke: function(";
    if (call.hasText)
        line += call.numberCount > 0 ? "S as String, " : "S as String ";
    if (call.numberCount > 0)
        line += "L as Long";
    if (call.numberCount > 1)
        line += ", L as Long";
    line += ")";
    if (call.wantsResult)
        line += " As Long";
    char code[80];
    std::snprintf(code, sizeof code, "\r\n Result = %8.8" PRIx32 " = \"%s\"", static_cast<uint32_t>(result),
                  hresultName(result));
    line += code;
    logEvent(line.c_str());
}

}  // namespace

// ---- Dispatcher -------------------------------------------------------------

static_assert(std::is_standard_layout<Dispatcher>::value, "safeCast reads the mark at the object's start");

Dispatcher::Dispatcher(const trvVARIANT *value)
{
    // The mark is set before any check, so even a dispatcher that stays empty is recognized by
    // safeCast. Its calls then return 0 without reaching an object.
    mark_ = kMark;
    if (value == nullptr) {
        logText("Null variant -- no idispatch");
        return;
    }
    // The mask drops the by-reference flag, so a variant that points to an object pointer passes
    // here. An array or vector of objects passes too and is turned away below, where
    // dispatchOfVariant returns null.
    if (isBadReadPtr(value, sizeof *value) || (value->vt & trvVT_TYPEMASK) != trvVT_DISPATCH) {
        logText("Variant is not an idispatch (a)");
        return;
    }
    trvIDispatch *object = dispatchOfVariant(*value);
    if (object == nullptr || !isCallableDispatch(object)) {
        logText("Variant is not an idispatch (b)");
        return;
    }
    // The client may drop its own reference as soon as the constructor returns; this one keeps the
    // object alive until the destructor. It is taken only after the method table was checked.
    object->lpVtbl->AddRef(object);
    object_ = object;
}

Dispatcher::~Dispatcher()
{
    // The members are cleared before Release because Release can run the client's code. A safeCast
    // made from there already fails on the mark.
    trvIDispatch *object = object_;
    object_ = nullptr;
    mark_ = 0;
    if (object != nullptr)
        object->lpVtbl->Release(object);
}

Dispatcher *Dispatcher::safeCast(void *pointer)
{
    if (pointer == nullptr || isBadReadPtr(pointer, sizeof(Dispatcher)))
        return nullptr;
    // The mark is copied out as bytes, because the address is not yet known to hold a Dispatcher.
    // This needs mark_ to stay the first member and the class to stay standard layout, which the
    // static_assert above holds in place.
    uint32_t mark;
    std::memcpy(&mark, pointer, sizeof mark);
    return mark == kMark ? static_cast<Dispatcher *>(pointer) : nullptr;
}

trvDISPID Dispatcher::dispatchId(const char *name) const
{
    if (object_ == nullptr)
        return -1;
    // The wide copy must outlive GetIDsOfNames, since the names array only points into it.
    UnicodeString wide(name);
    trvOLECHAR *names[1] = {wide.text()};
    // Callers test for -1 as "no such method", so the id starts there and every failure returns
    // it.
    trvDISPID id = -1;
    const trvHRESULT result =
        object_->lpVtbl->GetIDsOfNames(object_, &kNullId, names, 1, trvLOCALE_SYSTEM_DEFAULT, &id);
    if (result < 0) {
        logOleFailure("idisp->GetIDsOfNames(IID_NULL, &wfuncname, 1, LOCALE_SYSTEM_DEFAULT, &dispId)", result);
        return -1;
    }
    return id;
}

int32_t Dispatcher::invoke(const char *name, const Call &call) const
{
    // This test comes before the lookup so that an empty dispatcher answers 0; dispatchId would
    // give -1 for it, which here means a missing method.
    if (object_ == nullptr)
        return 0;
    const trvDISPID id = dispatchId(name);
    if (id == -1) {
        logText("Invoke Failed -- dispId not found for ", name);
        return -1;
    }
    return invoke(id, call);
}

int32_t Dispatcher::invoke(trvDISPID id, const Call &call) const
{
    if (object_ == nullptr)
        return 0;
    if (id == -1) {
        logText("Invoke Failed -- dispId not found");
        return -1;
    }
    // The last argument comes first.
    trvVARIANT arguments[3];
    uint32_t count = 0;
    // The count is clamped to 0 through 2. With the optional text this gives at most three
    // arguments, the size of the array.
    const int32_t numbers = std::min<int32_t>(std::max<int32_t>(call.numberCount, 0), 2);
    // Numbers are stored from the last to the first and the text after them, which makes the text
    // the method's first parameter. Text "a" with numbers 5 and 7 is stored as 7, 5, "a", and the
    // method receives ("a", 5, 7).
    for (int32_t i = numbers - 1; i >= 0; --i) {
        clearVariant(arguments[count]);
        arguments[count].vt = trvVT_I4;
        arguments[count].u.lVal = call.numbers[i];
        ++count;
    }
    // This holder owns the argument text until the function returns. The variant only borrows the
    // pointer, so the arguments must not be passed to releaseResult, which would free it twice.
    SafeBSTR text(call.hasText ? (call.text != nullptr ? call.text : "dummy") : nullptr);
    if (call.hasText) {
        clearVariant(arguments[count]);
        arguments[count].vt = trvVT_BSTR;
        arguments[count].u.bstrVal = text.get();
        ++count;
    }
    if (debugLogIsOn()) {
        std::string line = "   Parameters: ";
        if (call.hasText)
            line += std::string("\"") + (call.text != nullptr ? call.text : "dummy") + "\" ";
        for (int32_t i = 0; i < numbers; ++i)
            line += std::to_string(call.numbers[i]) + " ";
        logEvent(line.c_str());
    }
    trvDISPPARAMS params;
    params.rgvarg = count > 0 ? arguments : nullptr;
    params.rgdispidNamedArgs = nullptr;
    params.cArgs = count;
    params.cNamedArgs = 0;
    // The result is emptied before the call because releaseResult decides by its type field. If
    // the object fails without touching it, the type is still 0 and nothing is freed.
    trvVARIANT result;
    clearVariant(result);
    // The object is called as a method, with positional arguments only. A null result pointer
    // tells it that no answer is wanted.
    const trvHRESULT status =
        object_->lpVtbl->Invoke(object_, id, &kNullId, trvLOCALE_SYSTEM_DEFAULT, trvDISPATCH_METHOD, &params,
                                call.wantsResult ? &result : nullptr, nullptr, nullptr);
    // A failing call reports 0 to the caller, the same value as a method that answered 0; only the
    // log tells them apart. A result that was filled in all the same is still freed.
    if (status < 0) {
        logInvokeFailure(call, status);
        if (call.wantsResult)
            releaseResult(result);
        return 0;
    }
    if (!call.wantsResult)
        return 0;
    if (result.vt != trvVT_I4 && debugLogIsOn()) {
        std::string line = "Result = ";
        describeVariant(&result, line);
        logEvent(line.c_str());
    }
    // The number must be read before releaseResult, which zeroes the variant.
    const int32_t answer = result.u.lVal;
    releaseResult(result);
    return answer;
}

int32_t Dispatcher::callResult(const char *name) const
{
    // The five helpers from here on only fill in a Call and pass it on by name, so each call looks
    // the method up again. Those that set wantsResult return the method's answer; the others
    // return 0 whether the call succeeded or failed, and -1 when the method was not found.
    Call call;
    call.wantsResult = true;
    return invoke(name, call);
}

int32_t Dispatcher::callText(const char *name, const char *text) const
{
    Call call;
    call.hasText = true;
    call.text = text;
    return invoke(name, call);
}

int32_t Dispatcher::callNumber(const char *name, int32_t value) const
{
    Call call;
    call.numberCount = 1;
    call.numbers[0] = value;
    return invoke(name, call);
}

int32_t Dispatcher::callTextResult(const char *name, const char *text) const
{
    Call call;
    call.hasText = true;
    call.text = text;
    call.wantsResult = true;
    return invoke(name, call);
}

int32_t Dispatcher::callTextNumber(const char *name, const char *text, int32_t value) const
{
    Call call;
    call.hasText = true;
    call.text = text;
    call.numberCount = 1;
    call.numbers[0] = value;
    return invoke(name, call);
}

// ---- SearchDispatcher --------------------------------------------------------

SearchDispatcher::SearchDispatcher(const trvVARIANT *value, trvSearchJob *searchJob)
    : Dispatcher(value), job(searchJob)
{
    // This flag is what lets SearchDispatcher::safeCast accept the object; without it every search
    // report would be refused as a bad callback.
    setForSearch();
    hitsText_.reserve(1024);
    propertiesText_.reserve(1024);
    // The lookups run once here, not for each found document. A method the object lacks leaves -1,
    // and an empty dispatcher leaves -1 in all six, so all the want flags below stay false.
    idReceiveHits = dispatchId("ReceiveHits");
    idReceiveHitsAtEnd = dispatchId("ReceiveHitsAtEnd");
    idReceiveFound = dispatchId("ReceiveFound");
    idReceiveFoundAtEnd = dispatchId("ReceiveFoundAtEnd");
    idReceiveFoundWithDetail = dispatchId("ReceiveFoundWithDetail");
    idCheckForAbort = dispatchId("CheckForAbort");
    // Either hit method is enough to set this flag, since it also decides whether sendResults
    // collects positions at all.
    wantHits = idReceiveHits != -1 || idReceiveHitsAtEnd != -1;
    wantResultsAtEnd = idReceiveFoundAtEnd != -1;
    wantStatusReports = idReceiveFound != -1;
    wantDetail = idReceiveFoundWithDetail != -1;
    logText("WantHits = ", wantHits ? "Yes" : "No");
    logText("WantResultsAtEnd = ", wantResultsAtEnd ? "Yes" : "No");
    logText("WantStatusReports = ", wantStatusReports ? "Yes" : "No");
}

SearchDispatcher *SearchDispatcher::safeCast(void *pointer)
{
    // The kind is read within the base, so nothing past a plain
    // dispatcher is touched.
    Dispatcher *dispatcher = Dispatcher::safeCast(pointer);
    if (dispatcher == nullptr || !dispatcher->isForSearch())
        return nullptr;
    // The downcast is valid because forSearch_ is set through a protected method that the
    // SearchDispatcher constructor calls.
    return static_cast<SearchDispatcher *>(dispatcher);
}

void SearchDispatcher::handleSearchFound(const trvSearchNotificationItem *item)
{
    // The item is tested once, and the log shows its address even when it cannot be read; nothing
    // is sent for such an item.
    const bool usable = item != nullptr && !isBadReadPtr(item, sizeof *item);
    if (debugLogIsOn()) {
        char line[64];
        std::snprintf(line, sizeof line, "SearchNotificationItem: %p", static_cast<const void *>(item));
        logText("handleSearchFound: ", line);
        if (usable) {
            logNumber("    HitCount = ", item->HitCount);
            logText("    Filename = ", item->FileName);
        } else {
            logText("  Bad pointer");
        }
    }
    if (!usable)
        return;
    // The positions go out before the file name they belong to, so a client has to keep them until
    // ReceiveFound arrives.
    if (wantHits && wantStatusReports) {
        hitsText_.clear();
        // getNextHit steps through the hits and returns one position a call. The loop ends at
        // HitCount, at a missing function, or at the first position that is not positive.
        // Positions 3 and 17 become "3 17 ", each followed by a blank.
        for (int32_t i = 0; i < item->HitCount && item->getNextHit != nullptr; ++i) {
            const int32_t position = item->getNextHit(const_cast<trvSearchNotificationItem *>(item));
            if (position <= 0)
                break;
            hitsText_ += std::to_string(position) + " ";
        }
        Call call;
        call.hasText = true;
        call.text = hitsText_.c_str();
        invoke(idReceiveHits, call);
    }
    if (wantStatusReports) {
        Call call;
        call.hasText = true;
        call.text = item->FileName;
        call.numberCount = 1;
        call.numbers[0] = item->Score;
        invoke(idReceiveFound, call);
    }
    if (wantDetail) {
        // propertiesText appends, so without this the lines of the previous document would be sent
        // again. Keeping the string as a member lets its memory be reused from one document to the
        // next.
        propertiesText_.clear();
        propertiesText(*item, propertiesText_);
        Call call;
        call.hasText = true;
        call.text = propertiesText_.c_str();
        invoke(idReceiveFoundWithDetail, call);
    }
}

void SearchDispatcher::sendFoundAtEnd(const std::string &hits, const char *name, int32_t value)
{
    // As during the search, the positions precede the document, so the client can pair each
    // ReceiveHitsAtEnd with the ReceiveFoundAtEnd that follows it.
    if (wantHits) {
        Call call;
        call.hasText = true;
        call.text = hits.c_str();
        invoke(idReceiveHitsAtEnd, call);
    }
    Call call;
    call.hasText = true;
    call.text = name;
    call.numberCount = 1;
    call.numbers[0] = value;
    invoke(idReceiveFoundAtEnd, call);
}

void SearchDispatcher::sendResults()
{
    logText("SearchDispatcher::sendResults...");
    if (job == nullptr) {
        logText("SearchDispatcher::sendResults... Done");
        return;
    }
    // With the natural-search flag each document's number is its score scaled against the best
    // score; otherwise it is the plain hit count. Both branches below follow this choice.
    const bool byScore = (job->searchFlags & trvSearchNatural) != 0;
    trvRetrievedFileTable *table = job->resultsBuffer;
    if (table != nullptr) {
        logText("SearchDispatcher::sendResults... (table)");
        // The best score needs its own pass before any document can be sent. Starting from 1 keeps
        // the base of the percentage from being 0 when no document scored.
        int32_t maxScore = 1;
        if (byScore)
            for (int32_t i = 0; i < table->count; ++i)
                if (const trvRetrievedFileItem *item = table->getItem(i))
                    maxScore = std::max<int32_t>(maxScore, static_cast<int32_t>(item->Score));
        for (int32_t i = 0; i < table->count; ++i) {
            const trvRetrievedFileItem *item = table->getItem(i);
            if (item == nullptr)
                continue;
            std::string hits;
            if (wantHits) {
                // Packed: the count is copied before it is compared.
                const int32_t count = item->HitPosCount;
                // The count comes from the record, so it is held between 0 and the most positions
                // a record stores before it is used as an index limit.
                const int32_t stored = std::min<int32_t>(std::max<int32_t>(count, 0), trvMaxHitPositions);
                for (int32_t k = 0; k < stored; ++k)
                    hits += std::to_string(item->HitPos[k]) + " ";
            }
            // The name field has a fixed width and may fill it completely. The extra byte
            // guarantees a terminator in that case.
            char name[sizeof item->FileName + 1];
            std::memcpy(name, item->FileName, sizeof item->FileName);
            name[sizeof item->FileName] = '\0';
            const int32_t value = byScore ? percentage(static_cast<int32_t>(item->Score), maxScore)
                                          : static_cast<int32_t>(item->HitCount);
            sendFoundAtEnd(hits, name, value);
        }
    } else {
        // Without a results table the same documents are read back from the results file, and a
        // file that does not open sends nothing.
        SearchResultsFile results;
        if (results.open(job->output.resultsName, kModeRead) != 0) {
            logText("Open failed");
        } else {
            // A stored best score of 0 is replaced by 1, the same lower bound that the table
            // branch uses.
            const int32_t maxScore = results.header().maxScore != 0 ? results.header().maxScore : 1;
            // first and next return 0 while there is a record; any other status ends the loop,
            // whether or not it is an error.
            for (int status = results.first(); status == 0; status = results.next()) {
                RetrDocInfo &item = results.item();
                std::string hits;
                if (wantHits) {
                    CiteTable &positions = item.hits();
                    int32_t left = positions.count();
                    // Position 0 ends the list, and the count ends it as well, so a list without
                    // the closing 0 cannot run on.
                    for (int32_t position = positions.getFirst(); position != 0 && left > 0;
                         position = positions.getNext(), --left)
                        hits += std::to_string(position) + " ";
                }
                const int32_t value = byScore ? percentage(item.Score, maxScore) : item.HitCount;
                sendFoundAtEnd(hits, item.FileName.c_str(), value);
            }
            results.close();
        }
    }
    logText("SearchDispatcher::sendResults... Done");
}

// ---- properties of a found document ----------------------------------------

namespace {

void addProperty(std::string &out, const char *name, const std::string &value)
{
    out += name;
    out += " = ";
    out += value;
    out += "\r\n";
}

std::string readableText(const char *text)
{
    // A null pointer and a negative length both become an empty text, so the callers can use the
    // result without a check. The length is sought within 4096 bytes.
    const int32_t length = text != nullptr ? checkedTextLength(text, 4096) : -1;
    return length >= 0 ? std::string(text, static_cast<std::size_t>(length)) : std::string();
}

}  // namespace

void propertiesText(const trvSearchNotificationItem &item, std::string &out)
{
    const std::string fileName = readableText(item.FileName);
    std::string displayName = readableText(item.DisplayName);
    addProperty(out, "_filename", fileName);
    addProperty(out, "_displayName", displayName);
    addProperty(out, "_title", readableText(item.Title));
    addProperty(out, "_score", std::to_string(item.Score));
    addProperty(out, "_hitcount", std::to_string(item.HitCount));
    addProperty(out, "_size", std::to_string(item.FileSize));
    addProperty(out, "_wordcount", std::to_string(item.WordCount));
    addProperty(out, "_iindex", std::to_string(item.indexNumber));
    DateTime date;
    // The date parts are narrowed once into a DateTime, and the three date and time properties
    // below are all formatted from it into the same buffer, each added before the next overwrites
    // it.
    date.year = static_cast<int16_t>(item.ModDate.year);
    date.month = static_cast<int8_t>(item.ModDate.month);
    date.day = static_cast<int8_t>(item.ModDate.day);
    date.hour = static_cast<int8_t>(item.ModDate.hour);
    date.minute = static_cast<int8_t>(item.ModDate.minute);
    date.second = static_cast<int8_t>(item.ModDate.second);
    char text[64];
    const Win32Country &national = nationalFormats();
    national.formatDate(text, sizeof text, date);
    addProperty(out, "_date", text);
    Country::formatGenericDate(text, sizeof text, date);
    addProperty(out, "_genericDate", text);
    national.formatTime(text, sizeof text, date);
    addProperty(out, "_time", text);
    // The stored fields: name, value, name, value ... ended by an empty text.
    const char *field = item.UserFields;
    // Bytes consumed so far, terminators included. For the pair "Author", "Ann" it goes to 7 after
    // the name and to 11 after the value; the empty name that follows then ends the loop.
    int32_t used = 0;
    while (field != nullptr) {
        // The limit shrinks by what is already used, so the whole list stays within
        // kMaxFieldBytes, however many pairs it has.
        const int32_t name = checkedTextLength(field, kMaxFieldBytes - used);
        if (name <= 0 || used + name + 1 >= kMaxFieldBytes)
            break;
        const std::size_t nameLength = static_cast<std::size_t>(name);
        const char *value = field + nameLength + 1;
        used += name + 1;
        const int32_t valueRead = checkedTextLength(value, kMaxFieldBytes - used);
        // An empty or unreadable value ends the list, and its name is not added.
        if (valueRead <= 0)
            break;
        const std::size_t valueLength = static_cast<std::size_t>(valueRead);
        addProperty(out, std::string(field, nameLength).c_str(), std::string(value, valueLength));
        used += static_cast<int32_t>(valueLength) + 1;
        field = value + valueLength + 1;
    }
}

// ---- the job callbacks ------------------------------------------------------

namespace {

trvMessage *messageOf(void *report)
{
    // The report is tested for writing, not just reading, because the callbacks store their answer
    // in it.
    if (report == nullptr || isBadWritePtr(report, sizeof(trvMessage)))
        return nullptr;
    return static_cast<trvMessage *>(report);
}

int32_t askAbort(const Dispatcher &dispatcher, trvDISPID id, bool byId)
{
    Dispatcher::Call call;
    call.wantsResult = true;
    // A search passes the id it resolved at construction; an index job has a plain Dispatcher
    // without stored ids, so it asks by name each time.
    const int32_t answer = byId ? dispatcher.invoke(id, call) : dispatcher.invoke("CheckForAbort", call);
    if (answer != 0)
        logNumber("CheckForAbort Returned ", answer);
    return answer;
}

}  // namespace

int32_t DispatchIndexMessage(void *userData, void *report)
{
    trvMessage *message = messageOf(report);
    if (message == nullptr)
        return 0;
    // The answer is cleared before anything can fail, so a bad dispatcher or an unreadable
    // progress record leaves 0 and not a stale value.
    message->result = 0;
    logText("DispatchIndexMessage...");
    Dispatcher *dispatcher = Dispatcher::safeCast(userData);
    if (dispatcher == nullptr) {
        logText("Index status message -- bad callback idispatch");
        return 0;
    }
    // The abort query is answered before the pointer is looked at, since it needs no progress
    // record.
    if (message->code == kReportAbortQuery) {
        message->result = askAbort(*dispatcher, -1, false);
        return message->result;
    }
    const trvIndexProgressInfo *progress = static_cast<const trvIndexProgressInfo *>(message->pointer);
    if (progress == nullptr || isBadReadPtr(progress, sizeof *progress)) {
        // A report without readable progress still reaches the client, as step 0.
        dispatcher->callNumber("ReceiveStep", 0);
        return 0;
    }
    if (message->code == kReportDocBegins || message->code == kReportDocDone) {
        const std::string name = readableText(progress->fileName);
        // The number tells the two reports apart: 0 when the document begins, 100 when it is done.
        // Other codes send no file information.
        dispatcher->callTextNumber("ReceiveFileInfo", name.c_str(), message->code == kReportDocBegins ? 0 : 100);
    }
    dispatcher->callNumber("ReceiveStep", progress->step);
    // Compression takes precedence: with compressPercent 40 and percentDone 100 the client
    // receives 40. When both are 0 no progress call is made.
    if (progress->compressPercent != 0)
        dispatcher->callNumber("ReceiveProgress", progress->compressPercent);
    else if (progress->percentDone != 0)
        dispatcher->callNumber("ReceiveProgress", progress->percentDone);
    return 0;
}

int32_t DispatchSearchMessage(void *userData, void *report)
{
    trvMessage *message = messageOf(report);
    if (message == nullptr)
        return 0;
    // Every early return then leaves 0 as the answer; only the abort query stores another value.
    message->result = 0;
    logText("DispatchSearchMessage...");
    SearchDispatcher *dispatcher = SearchDispatcher::safeCast(userData);
    if (dispatcher == nullptr) {
        logText("DispatchSearchMessage... bad callback idispatch");
        return 0;
    }
    switch (message->code) {
    case searchAbortQuery:
        message->result = askAbort(*dispatcher, dispatcher->idCheckForAbort, true);
        return message->result;
    case searchSourceStarts:
        // The temporary string lives until the end of this statement, so its text stays valid
        // throughout the call.
        dispatcher->callText("ReceiveSearching", readableText(message->text).c_str());
        break;
    case searchDocFound:
        // For this code the report's second value carries the address of the item.
        // handleSearchFound tests that it can be read before using it.
        dispatcher->handleSearchFound(reinterpret_cast<const trvSearchNotificationItem *>(message->second));
        return 0;
    default:
        break;
    }
    logText("DispatchSearchMessage... Done");
    return 0;
}
