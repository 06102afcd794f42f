#include "objects/status/reportreceiver.h"

#include <atomic>
#include <cstddef>
#include <cstring>

#include "objects/memory/paramcheck.h"

namespace {

// Where the check word lies inside a receiver, learnt from the first one
// built. dispatch reads it as plain bytes: the memory may hold a receiver
// that is gone, and must not be touched as one.
std::atomic<std::ptrdiff_t> gCheckOffset{-1};

}  // namespace

ReportReceiver::ReportReceiver() : checkWord_(kAliveMark) {
    if (gCheckOffset.load(std::memory_order_relaxed) < 0) {
        gCheckOffset.store(reinterpret_cast<const volatile char *>(&checkWord_) -
                               reinterpret_cast<const volatile char *>(this),
                           std::memory_order_relaxed);
    }
}

ReportReceiver::~ReportReceiver() { checkWord_ = 0; }

void ReportReceiver::makeCallback(ReportCallback &callback) {
    callback.function = &ReportReceiver::dispatch;
    callback.data = this;
}

void ReportReceiver::dispatch(void *receiver, int32_t value) {
    const std::ptrdiff_t offset = gCheckOffset.load(std::memory_order_relaxed);
    if (offset < 0) return;   // no receiver was ever built
    if (isBadReadPtr(receiver, static_cast<int32_t>(sizeof(ReportReceiver)))) return;
    uint32_t mark = 0;
    std::memcpy(&mark, static_cast<const char *>(receiver) + offset, sizeof mark);
    if (mark != kAliveMark) return;
    static_cast<ReportReceiver *>(receiver)->report(value);
}
