// The engine's side of a client's automation object: the client hands an
// IDispatch in a VARIANT instead of function pointers, and the engine calls
// its methods by name (CheckForAbort, ReceiveStep, ReceiveFound, ...; any
// subset of them). Dispatcher holds one reference to the object while it
// lives; the job callbacks DispatchIndexMessage and DispatchSearchMessage
// turn the jobs' reports into method calls, and SearchDispatcher sends the
// results at the end of a search. Calls happen on the job's thread, in
// order; nothing is queued.
#ifndef API_AUTOMATION_DISPATCHER_H
#define API_AUTOMATION_DISPATCHER_H

#include "trvauto.h"

#include <cstdint>
#include <string>

struct trvSearchJob;
struct trvSearchNotificationItem;

class Dispatcher {
public:
    static constexpr uint32_t kMark = 0x22222222u;

    // The object of a VARIANT of type 9 (one reference taken); empty for
    // null, any other type, or an object that cannot be called.
    explicit Dispatcher(const trvVARIANT *value);
    ~Dispatcher();
    Dispatcher(const Dispatcher &) = delete;
    Dispatcher &operator=(const Dispatcher &) = delete;

    // The dispatcher at this address while it lives, else null. Nothing
    // but the mark is read before the mark matches.
    static Dispatcher *safeCast(void *pointer);

    bool isEmpty() const { return object_ == nullptr; }
    trvIDispatch *object() const { return object_; }

    // The id of the method, or -1 (the failure logged; always -1 when
    // empty).
    trvDISPID dispatchId(const char *name) const;

    // The call patterns: an optional text (null is sent as "dummy"), up to
    // two numbers, and whether a 32-bit result is asked for. A call that
    // fails gives 0, a method that is not found -1; an empty dispatcher
    // gives 0 without calling.
    struct Call {
        bool hasText = false;
        const char *text = nullptr;
        int32_t numberCount = 0;
        int32_t numbers[2] = {0, 0};
        bool wantsResult = false;
    };
    int32_t invoke(trvDISPID id, const Call &call) const;
    int32_t invoke(const char *name, const Call &call) const;

    // The common patterns by name.
    int32_t callResult(const char *name) const;
    int32_t callText(const char *name, const char *text) const;
    int32_t callNumber(const char *name, int32_t number) const;
    int32_t callTextResult(const char *name, const char *text) const;
    int32_t callTextNumber(const char *name, const char *text, int32_t number) const;

    // A SearchDispatcher: the search callback takes only its own kind.
    bool isForSearch() const { return forSearch_; }

protected:
    void setForSearch() { forSearch_ = true; }

private:
    uint32_t mark_ = 0;  // first: safeCast reads it alone
    trvIDispatch *object_ = nullptr;
    bool forSearch_ = false;
};

// The dispatcher of one search: which of the result methods the object
// has, their ids, and the job it serves (not owned).
class SearchDispatcher : public Dispatcher {
public:
    SearchDispatcher(const trvVARIANT *value, trvSearchJob *job);

    static SearchDispatcher *safeCast(void *pointer);

    // The found document of notification 2004.
    void handleSearchFound(const trvSearchNotificationItem *item);
    // The results after the search: from the job's results table, else
    // from its results file.
    void sendResults();

    bool wantHits = false;
    bool wantResultsAtEnd = false;
    bool wantStatusReports = false;
    bool wantDetail = false;
    trvDISPID idReceiveHits = -1;
    trvDISPID idReceiveHitsAtEnd = -1;
    trvDISPID idReceiveFound = -1;
    trvDISPID idReceiveFoundAtEnd = -1;
    trvDISPID idReceiveFoundWithDetail = -1;
    trvDISPID idCheckForAbort = -1;
    trvSearchJob *job = nullptr;

private:
    void sendFoundAtEnd(const std::string &hits, const char *name, int32_t value);

    std::string hitsText_;
    std::string propertiesText_;
};

// The properties of a found document, one "name = value" line (CR LF) a
// property: the eleven fixed ones, then its stored fields.
void propertiesText(const trvSearchNotificationItem &item, std::string &out);

// The job callbacks (user data a Dispatcher / SearchDispatcher, the
// report a trvMessage); their answer is the job's abort answer.
int32_t DispatchIndexMessage(void *userData, void *report);
int32_t DispatchSearchMessage(void *userData, void *report);

#endif
