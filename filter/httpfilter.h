// The filter framework the content filter is built on: `CHttpFilterContext`
// wraps the server's context record for one notification, and `CHttpFilter`
// turns the server's two calls into virtual operations, one per notification
// type. A filter derives from CHttpFilter and overrides what it handles; the
// defaults pass every notification on.
#ifndef FILTER_HTTPFILTER_H
#define FILTER_HTTPFILTER_H

#include "filter/isapi.h"

#include <cstdint>

class CHttpFilterContext {
public:
    // REQUIRES: `record` is not null and outlives this object.
    explicit CHttpFilterContext(FilterContextRecord *record) : m_pFC(record) {}
    CHttpFilterContext(const CHttpFilterContext &) = delete;
    CHttpFilterContext &operator=(const CHttpFilterContext &) = delete;

    // The server-support operation; false when the server refused or the
    // record has no such operation.
    bool ServerSupportFunction(uint32_t request, void *data, uintptr_t value1, uintptr_t value2);

    // Sends `*bytes` bytes to the client and sets `*bytes` to what was sent;
    // false on failure.
    bool WriteClient(const void *buffer, uint32_t *bytes);

    // The connection's own slot; it keeps its value between notifications.
    void *GetFilterContext() const { return m_pFC->filterContext; }
    void SetFilterContext(void *value) { m_pFC->filterContext = value; }

    FilterContextRecord *const m_pFC;
};

class CHttpFilter {
public:
    CHttpFilter() = default;
    CHttpFilter(const CHttpFilter &) = delete;
    CHttpFilter &operator=(const CHttpFilter &) = delete;

    // Dispatches one notification by type to the operations below. Unknown
    // types are passed on; a null context record is an error. Never throws.
    virtual uint32_t HttpFilterProc(FilterContextRecord *record, uint32_t notificationType,
                                    void *notification);

    // Fills the record with the interface revision, an empty description and
    // the default order; false for a null record.
    virtual bool GetFilterVersion(FilterVersionRecord *version);

    virtual uint32_t OnReadRawData(CHttpFilterContext *context, RawDataRecord *raw);
    virtual uint32_t OnPreprocHeaders(CHttpFilterContext *context, PreprocHeadersRecord *headers);
    virtual uint32_t OnAuthentication(CHttpFilterContext *context, AuthenticationRecord *auth);
    virtual uint32_t OnUrlMap(CHttpFilterContext *context, UrlMapRecord *map);
    virtual uint32_t OnSendRawData(CHttpFilterContext *context, RawDataRecord *raw);
    virtual uint32_t OnLog(CHttpFilterContext *context, LogRecord *log);
    virtual uint32_t OnEndOfNetSession(CHttpFilterContext *context);
    virtual uint32_t OnEndOfRequest(CHttpFilterContext *context);

protected:
    ~CHttpFilter() = default;
};

#endif
