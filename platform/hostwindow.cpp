/*
 * Keeps the window handle and a record of show requests in process-wide atomics. Each is atomic by
 * itself, so a reader may see a new count with the previous request's kind.
 */
#include "platform/hostwindow.h"

#include <atomic>

namespace {

std::atomic<HostWindowHandle> gWindow{nullptr};
std::atomic<int32_t> gRequests{0};
std::atomic<int32_t> gLast{static_cast<int32_t>(HostWindowShow::kNone)};

}  // namespace

void setHostWindow(HostWindowHandle window) { gWindow = window; }

HostWindowHandle hostWindow() { return gWindow; }

int requestHostWindowShow(HostWindowHandle window, HostWindowShow how) {
    // A refused request leaves count and last kind unchanged.
    if (window == nullptr) return -1;
    ++gRequests;
    gLast = static_cast<int32_t>(how);
    return 0;
}

int32_t hostWindowRequestCount() { return gRequests; }

HostWindowShow lastHostWindowShow() { return static_cast<HostWindowShow>(gLast.load()); }
