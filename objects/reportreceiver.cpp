/*
 * Carries a value from a plain function-and-data callback to an object's report: makeCallback
 * stores the object as the data pointer, and dispatch turns that back into a receiver.
 */
#include "objects/reportreceiver.h"

#include "objects/paramcheck.h"

ReportReceiver::~ReportReceiver() { checkWord_ = 0; }

void ReportReceiver::makeCallback(ReportCallback &callback) {
    callback.function = &ReportReceiver::dispatch;
    callback.data = this;
}

void ReportReceiver::dispatch(void *receiver, int32_t value) {
    if (isBadReadPtr(receiver, static_cast<int32_t>(sizeof(ReportReceiver)))) return;
    auto *target = static_cast<ReportReceiver *>(receiver);
    if (target->checkWord_ != kAliveMark) return;
    target->report(value);
}
