/*
 * Adapts the server's C records and function pointers to C++ calls. HttpFilterProc wraps the
 * record in a context that lives for one notification, casts the untyped payload to the record its
 * type calls for, and returns the handler's status to the server unchanged. The default handlers
 * do nothing but pass the notification on, so a derived filter overrides just what it needs.
 */
#include "filter/httpfilter.h"

#include <cstring>
#include <exception>

bool CHttpFilterContext::ServerSupportFunction(uint32_t request, void *data, uintptr_t value1,
                                               uintptr_t value2)
{
    if (m_pFC->ServerSupportFunction == nullptr)
        return false;
    return m_pFC->ServerSupportFunction(m_pFC, request, data, value1, value2) != 0;
}

bool CHttpFilterContext::WriteClient(const void *buffer, uint32_t *bytes)
{
    // The count is zeroed so that a caller reading it after the failure sees that nothing was
    // sent.
    if (m_pFC->WriteClient == nullptr) {
        *bytes = 0;
        return false;
    }
    return m_pFC->WriteClient(m_pFC, buffer, bytes, 0) != 0;
}

uint32_t CHttpFilter::HttpFilterProc(FilterContextRecord *record, uint32_t notificationType,
                                     void *notification)
{
    if (record == nullptr)
        return SF_STATUS_REQ_ERROR;
    // The server is plain C: nothing may unwind into it.
    try {
        // The context is on the stack and gone once the handler returns, so handlers must not keep
        // its address; state for later notifications goes in the connection's slot.
        CHttpFilterContext context(record);
        switch (notificationType) {
        case SF_NOTIFY_READ_RAW_DATA:
            // The casts are unchecked: the notification type alone decides how the pointer is
            // read.
            return OnReadRawData(&context, static_cast<RawDataRecord *>(notification));
        case SF_NOTIFY_PREPROC_HEADERS:
            return OnPreprocHeaders(&context, static_cast<PreprocHeadersRecord *>(notification));
        case SF_NOTIFY_AUTHENTICATION:
            return OnAuthentication(&context, static_cast<AuthenticationRecord *>(notification));
        case SF_NOTIFY_URL_MAP:
            return OnUrlMap(&context, static_cast<UrlMapRecord *>(notification));
        case SF_NOTIFY_SEND_RAW_DATA:
            return OnSendRawData(&context, static_cast<RawDataRecord *>(notification));
        case SF_NOTIFY_LOG:
            return OnLog(&context, static_cast<LogRecord *>(notification));
        case SF_NOTIFY_END_OF_NET_SESSION:
            return OnEndOfNetSession(&context);
        case SF_NOTIFY_END_OF_REQUEST:
            return OnEndOfRequest(&context);
        default:
            return SF_STATUS_REQ_NEXT_NOTIFICATION;
        }
    } catch (const std::exception &) {
        return SF_STATUS_REQ_ERROR;
    } catch (...) {
        return SF_STATUS_REQ_ERROR;
    }
}

bool CHttpFilter::GetFilterVersion(FilterVersionRecord *version)
{
    if (version == nullptr)
        return false;
    version->filterRevision = kFilterInterfaceRevision;
    std::memset(version->description, 0, sizeof version->description);
    // Only the order is set. No notification bit is requested here, so a derived filter has to add
    // those it handles.
    version->dwFlags = SF_NOTIFY_ORDER_DEFAULT;
    return true;
}

uint32_t CHttpFilter::OnReadRawData(CHttpFilterContext *, RawDataRecord *)
{
    return SF_STATUS_REQ_NEXT_NOTIFICATION;
}

uint32_t CHttpFilter::OnPreprocHeaders(CHttpFilterContext *, PreprocHeadersRecord *)
{
    return SF_STATUS_REQ_NEXT_NOTIFICATION;
}

uint32_t CHttpFilter::OnAuthentication(CHttpFilterContext *, AuthenticationRecord *)
{
    return SF_STATUS_REQ_NEXT_NOTIFICATION;
}

uint32_t CHttpFilter::OnUrlMap(CHttpFilterContext *, UrlMapRecord *)
{
    return SF_STATUS_REQ_NEXT_NOTIFICATION;
}

uint32_t CHttpFilter::OnSendRawData(CHttpFilterContext *, RawDataRecord *)
{
    return SF_STATUS_REQ_NEXT_NOTIFICATION;
}

uint32_t CHttpFilter::OnLog(CHttpFilterContext *, LogRecord *)
{
    return SF_STATUS_REQ_NEXT_NOTIFICATION;
}

// Leaves the connection's slot alone: a filter that stores an allocated object there must release
// it in its own override.
uint32_t CHttpFilter::OnEndOfNetSession(CHttpFilterContext *)
{
    return SF_STATUS_REQ_NEXT_NOTIFICATION;
}

uint32_t CHttpFilter::OnEndOfRequest(CHttpFilterContext *)
{
    return SF_STATUS_REQ_NEXT_NOTIFICATION;
}
