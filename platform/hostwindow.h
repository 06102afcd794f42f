// The host's main window, as far as script commands may show, hide, maximise
// or minimise it. There is no window system here: the stand-in keeps the
// process-wide handle (nothing in the engine sets it) and records each
// request made for it.
#ifndef PLATFORM_HOSTWINDOW_H
#define PLATFORM_HOSTWINDOW_H

#include <cstdint>

using HostWindowHandle = void *;

enum class HostWindowShow : int32_t { kNone = 0, kMaximize, kMinimize, kNormal, kHide };

void setHostWindow(HostWindowHandle window);
HostWindowHandle hostWindow();

// Records the request for the window; 0, or -1 for a null window.
int requestHostWindowShow(HostWindowHandle window, HostWindowShow how);
// What the stand-in has recorded: the requests so far and the last one.
int32_t hostWindowRequestCount();
HostWindowShow lastHostWindowShow();

#endif
