// The shared library's own translation unit: the entry points the web
// server and the viewer host call, exported under their plain names.
#include "filter/filterentry.h"

#include "filter/contentfilter.h"
#include "filter/contentfilterapp.h"

int32_t GetFilterVersion(FilterVersionRecord *version)
{
    try {
        return theFilter.GetFilterVersion(version) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

uint32_t HttpFilterProc(FilterContextRecord *context, uint32_t notificationType,
                                     void *notification)
{
    return theFilter.HttpFilterProc(context, notificationType, notification);
}

ViewerSupport *NubixSupportProc(uint32_t version, ViewerSupport *support)
{
    try {
        return theApp.RegisterSupport(version, support);
    } catch (...) {
        return nullptr;
    }
}
