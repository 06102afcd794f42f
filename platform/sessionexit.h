// Ending the user's session. The stand-in never logs anyone off and never
// shuts anything down: it only counts the requests, so that the script
// command that asks for it can be run and checked safely.
#ifndef PLATFORM_SESSIONEXIT_H
#define PLATFORM_SESSIONEXIT_H

#include <cstdint>

// Records a request to log the user off. Returns 0; nothing happens.
int requestLogOff();
int32_t logOffRequestCount();

#endif
