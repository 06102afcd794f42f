// The web server's side of the filter interface, as the filter library sees
// it: the records the server hands to the filter's entry points, the
// notification and status codes, and the server operations reached through
// function pointers in those records. The server owns every record; the
// filter may keep only the per-connection slot of the context record.
#ifndef FILTER_ISAPI_H
#define FILTER_ISAPI_H

#include <cstdint>

// Notification flags of the filter-version record; a notification type handed
// to HttpFilterProc is one of these bits.
constexpr uint32_t SF_NOTIFY_SECURE_PORT = 0x00000001;
constexpr uint32_t SF_NOTIFY_NONSECURE_PORT = 0x00000002;
constexpr uint32_t SF_NOTIFY_READ_RAW_DATA = 0x00008000;
constexpr uint32_t SF_NOTIFY_PREPROC_HEADERS = 0x00004000;
constexpr uint32_t SF_NOTIFY_AUTHENTICATION = 0x00002000;
constexpr uint32_t SF_NOTIFY_URL_MAP = 0x00001000;
constexpr uint32_t SF_NOTIFY_SEND_RAW_DATA = 0x00000400;
constexpr uint32_t SF_NOTIFY_LOG = 0x00000200;
constexpr uint32_t SF_NOTIFY_END_OF_NET_SESSION = 0x00000100;
constexpr uint32_t SF_NOTIFY_END_OF_REQUEST = 0x00000080;

// Where the filter sits in the server's chain of filters.
constexpr uint32_t SF_NOTIFY_ORDER_LOW = 0x00020000;
constexpr uint32_t SF_NOTIFY_ORDER_MEDIUM = 0x00040000;
constexpr uint32_t SF_NOTIFY_ORDER_HIGH = 0x00080000;
constexpr uint32_t SF_NOTIFY_ORDER_DEFAULT = SF_NOTIFY_ORDER_LOW;

// Results of a notification.
constexpr uint32_t SF_STATUS_REQ_FINISHED = 0x08000000;           // answered; the server closes the connection
constexpr uint32_t SF_STATUS_REQ_NEXT_NOTIFICATION = 0x08000002;  // go on with the next filter / the server
constexpr uint32_t SF_STATUS_REQ_ERROR = 0x08000004;              // the server fails the request

// Requests of the server-support operation.
constexpr uint32_t SF_REQ_SEND_RESPONSE_HEADER = 0;  // data: status text or null; value1: header block

// The revision of this interface that the filter was built for.
constexpr uint32_t kFilterInterfaceRevision = 0x00040000;

// Size of the description field, terminating NUL included.
constexpr uint32_t kFilterDescriptionSize = 257;

// Filled by the filter when the server loads it.
struct FilterVersionRecord {
    uint32_t serverRevision;                     // set by the server
    uint32_t filterRevision;                     // set by the filter
    char description[kFilterDescriptionSize];    // NUL-terminated
    uint32_t dwFlags;                            // notifications and order wanted
};

// One connection as the server presents it to the filter; valid during one
// notification, but `filterContext` keeps its value for the whole connection.
struct FilterContextRecord {
    uint32_t size;            // sizeof(FilterContextRecord)
    uint32_t revision;
    void *serverContext;      // the server's own; opaque to the filter
    int32_t isSecurePort;
    void *filterContext;      // per-connection slot owned by the filter

    // SF_REQ_SEND_RESPONSE_HEADER: `data` is the status text (null for the
    // server's default) and `value1` the header block. Non-zero on success.
    int32_t (*ServerSupportFunction)(FilterContextRecord *context, uint32_t request, void *data,
                                     uintptr_t value1, uintptr_t value2);
    // Sends `*bytes` bytes to the client; sets `*bytes` to what was sent.
    // Non-zero on success.
    int32_t (*WriteClient)(FilterContextRecord *context, const void *buffer, uint32_t *bytes,
                           uint32_t reserved);
};

// SF_NOTIFY_PREPROC_HEADERS: the request's headers before the server acts on
// them. Header names carry their colon ("Referer:"); "url" and "method" are
// the request line's parts.
struct PreprocHeadersRecord {
    // Copies the value with its NUL into `buffer`; on entry `*size` is the
    // buffer's size, on return the bytes used (or needed). Zero when the
    // header is absent or does not fit.
    int32_t (*GetHeader)(FilterContextRecord *context, const char *name, char *buffer,
                         uint32_t *size);
    int32_t (*SetHeader)(FilterContextRecord *context, const char *name, const char *value);
    int32_t (*AddHeader)(FilterContextRecord *context, const char *name, const char *value);
};

// SF_NOTIFY_READ_RAW_DATA and SF_NOTIFY_SEND_RAW_DATA: a block of the data
// going in or out of the connection.
struct RawDataRecord {
    void *data;
    uint32_t dataLength;   // bytes of data in the block
    uint32_t bufferSize;   // bytes the buffer can hold
};

// Records of notifications that the filter only passes on; it never looks
// inside them.
struct AuthenticationRecord;
struct UrlMapRecord;
struct LogRecord;

#endif
