// The content filter: the one filter object of the library. It decides for
// every request whether the filter answers it from the viewer's content
// directory, by a redirect, an empty answer or "304 Not Modified", or lets
// it go on to the web, and replaces failing live answers for catalogued
// documents by their local copies. It keeps no data of its own: what a
// connection needs between notifications lives in the connection's slot.
#ifndef FILTER_CONTENTFILTER_H
#define FILTER_CONTENTFILTER_H

#include "filter/httpfilter.h"

#include <cstdint>
#include <string>

struct DocEntry;

// The description the filter gives the server.
constexpr uint32_t kFilterDescriptionString = 101;

// The body of the missing-file answer (51 bytes).
constexpr const char *kNotFoundBody = "<body><h1>HTTP/1.0 404 Object Not Found</h1></body>";

// Read size of files sent to the client.
constexpr uint32_t kFileBlockSize = 8192;

// Headers are read into a buffer of this size; longer ones count as absent.
constexpr uint32_t kHeaderBufferSize = 1024;

class CContentFilter final : public CHttpFilter {
public:
    CContentFilter() = default;

    // The framework's dispatch, refused (SF_STATUS_REQ_ERROR) for a call
    // from inside one of the viewer host's call-backs on the same thread.
    uint32_t HttpFilterProc(FilterContextRecord *record, uint32_t notificationType,
                            void *notification) override;

    // The base's record, with the filter's notifications and low order, and
    // the description string; false from inside a host's call-back.
    bool GetFilterVersion(FilterVersionRecord *version) override;

    uint32_t OnReadRawData(CHttpFilterContext *context, RawDataRecord *raw) override;
    uint32_t OnUrlMap(CHttpFilterContext *context, UrlMapRecord *map) override;
    // The URL policy.
    uint32_t OnPreprocHeaders(CHttpFilterContext *context, PreprocHeadersRecord *headers) override;
    // The live-response fallback.
    uint32_t OnSendRawData(CHttpFilterContext *context, RawDataRecord *raw) override;
    uint32_t OnEndOfNetSession(CHttpFilterContext *context) override;

    // The header's value; empty when absent, unreadable or longer than
    // kHeaderBufferSize - 1 bytes.
    static std::string GetHeader(CHttpFilterContext *context, PreprocHeadersRecord *headers,
                                 const char *name);

    // A "text/html" answer with `status` and the body (none when null or
    // empty).
    static void SendResponse(CHttpFilterContext *context, const char *body, const char *status);

    // "302 redirect" to `target`. Control bytes in the target are
    // percent-encoded, so that it cannot add header lines.
    static void SendRedirect(CHttpFilterContext *context, const std::string &target);

    // The file root + `part` under the server's default status, in blocks of
    // kFileBlockSize, read from the descriptor that was opened beneath the
    // root and checked (ContentFile); the 404 answer when it cannot be opened
    // so or is not a regular file. 1 when every block was written, else 0.
    static int32_t SendFile(CHttpFilterContext *context, const std::string &contentRoot,
                            const std::string &part, const std::string &mimeType);

    // The 404 answer that SendFile gives for a file it cannot open.
    static void SendNotFound(CHttpFilterContext *context);

    // The local copy of a catalogued document under `contentRoot`.
    static void SendDocEntry(CHttpFilterContext *context, const DocEntry &entry,
                             const std::string &contentRoot);

    // "204 No Content", or "204" for a user agent containing "MSIE 3".
    static void SendEmptyAnswer(CHttpFilterContext *context, const std::string &userAgent);

    // The empty answer, then, when `notifyViewer`, the options command to
    // the viewer's window.
    static void OnOptionsRequest(CHttpFilterContext *context, const std::string &userAgent,
                                 bool notifyViewer);

    // The local copy's path under the content root: "docs/" + the document
    // path + "." + extension.
    static std::string DocEntryPath(const DocEntry &entry);

    // Puts a copy of `entry` with the client-current flag in the connection's
    // slot, replacing (and freeing) what it held.
    static void StoreConnectionEntry(CHttpFilterContext *context, const DocEntry &entry,
                                     bool clientCurrent);

    // The status code at the start of an outgoing block ("HTTP/x.y code"),
    // read within `length` bytes; 0 when the block does not start so.
    static uint32_t ReadStatusCode(const void *data, uint32_t length);
};

extern CContentFilter theFilter;

#endif
