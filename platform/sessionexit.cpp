/*
 * Counts log-off requests in an atomic, so threads need no lock.
 */
#include "platform/sessionexit.h"

#include <atomic>

namespace {

std::atomic<int32_t> gRequests{0};

}  // namespace

int requestLogOff() {
    ++gRequests;
    return 0;
}

int32_t logOffRequestCount() { return gRequests; }
