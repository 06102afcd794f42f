// The entry points of the filter library, as a web server and the viewer
// host find them in the shared library. None of them throws.
#ifndef FILTER_FILTERENTRY_H
#define FILTER_FILTERENTRY_H

#include "filter/isapi.h"

#include <cstdint>

class ViewerSupport;

#define TFCFE_EXPORT __attribute__((visibility("default")))

extern "C" {

// Called once by the server after loading: fills the record with the
// filter's revision, description and notifications; 1 on success, 0 for a
// null record.
TFCFE_EXPORT int32_t GetFilterVersion(FilterVersionRecord *version);

// Called by the server for every notification it asked for, on its own
// threads. Returns one of the SF_STATUS_REQ_ codes.
TFCFE_EXPORT uint32_t HttpFilterProc(FilterContextRecord *context, uint32_t notificationType, void *notification);

// Called by the viewer host to register its support object: returns
// `support`, or null when the low 16 bits of `version` are not 1 (the
// earlier registration then stays).
TFCFE_EXPORT ViewerSupport *NubixSupportProc(uint32_t version, ViewerSupport *support);

}

#endif
