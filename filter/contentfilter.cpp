/*
 * Builds the answers an ISAPI filter gives through the server's context and tells the server which
 * notifications it wants. Notifications enter at HttpFilterProc, which passes them to the base
 * class unless a host call is under way. An answer goes out as a header block first and then, if
 * there is one, a body through WriteClient. Catalogue entries are turned into a path and take the
 * same route as other files, through SendFile. There the file is opened before any header is sent,
 * because a 404 is possible only until then.
 */
#include "filter/contentfilter.h"

#include "filter/contentfile.h"
#include "filter/contentfilterapp.h"
#include "filter/contentpath.h"
#include "filter/docentry.h"
#include "filter/docpath.h"
#include "filter/filterstrings.h"
#include "filter/headertext.h"
#include "filter/hostcall.h"
#include "filter/windownotifier.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

// What the filter asks of the server: low order, every notification it
// handles, on both kinds of port. The high- and medium-order bits the base
// may have set are cleared.
constexpr uint32_t kOrderBitsCleared = SF_NOTIFY_ORDER_HIGH | SF_NOTIFY_ORDER_MEDIUM;
constexpr uint32_t kFilterFlags = SF_NOTIFY_ORDER_LOW | SF_NOTIFY_READ_RAW_DATA |
                                  SF_NOTIFY_PREPROC_HEADERS | SF_NOTIFY_URL_MAP |
                                  SF_NOTIFY_SEND_RAW_DATA | SF_NOTIFY_END_OF_NET_SESSION |
                                  SF_NOTIFY_NONSECURE_PORT | SF_NOTIFY_SECURE_PORT;
// The sum is 0x20000 (low order) + 0x8000 + 0x4000 + 0x1000 + 0x400 + 0x100 + 0x3 (both ports).
// Adding or dropping a notification stops the build until this number is changed as well.
static_assert(kFilterFlags == 0x2D503, "the filter's notification flags");

constexpr const char *kEmptyAnswerStatus = "204 No Content";
constexpr const char *kOldAgentEmptyAnswerStatus = "204";
constexpr const char *kOldAgentMark = "MSIE 3";

bool SendHeaderBlock(CHttpFilterContext *context, const char *status, const std::string &block)
{
    // The server takes the block as an integer holding its address, so the string must live until
    // the call returns.
    return context->ServerSupportFunction(SF_REQ_SEND_RESPONSE_HEADER, const_cast<char *>(status),
                                          reinterpret_cast<uintptr_t>(block.c_str()), 0);
}

std::string ContentHeaderBlock(const std::string &mimeType, uint64_t length)
{
    return HeaderLine("Content-Type", mimeType, HeaderValueKind::text) + "Content-Length: " +
           std::to_string(length) + "\r\n";
}

// Fills `buffer` with up to `wanted` bytes; fewer only at the end of the
// file. -1 on a read error.
int64_t ReadBlock(int fd, char *buffer, size_t wanted)
{
    // read() may deliver less than asked, so the loop goes on until the block is full: 10 wanted
    // may arrive as 6 and 4. An interrupted read is repeated. An error after some bytes still
    // gives -1, and those bytes are not reported.
    size_t got = 0;
    while (got < wanted) {
        const ssize_t n = read(fd, buffer + got, wanted - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(got);
}

}  // namespace

uint32_t CContentFilter::HttpFilterProc(FilterContextRecord *record, uint32_t notificationType,
                                        void *notification)
{
    // Refused before the base class sees it, so no handler runs inside a host call.
    if (InsideHostCall())
        return SF_STATUS_REQ_ERROR;
    return CHttpFilter::HttpFilterProc(record, notificationType, notification);
}

bool CContentFilter::GetFilterVersion(FilterVersionRecord *version)
{
    if (InsideHostCall() || !CHttpFilter::GetFilterVersion(version))
        return false;
    // Runs after the base class has filled the record. Clearing comes first, or two order bits
    // could be set together: 0x80000 from the base becomes 0x2D503. Other bits of the base stay.
    version->dwFlags = (version->dwFlags & ~kOrderBitsCleared) | kFilterFlags;
    char description[kFilterDescriptionSize];
    LoadFilterString(kFilterDescriptionString, description, sizeof description);
    // Copies as many bytes as the record's field has, so kFilterDescriptionSize must not be
    // smaller than that field.
    std::memcpy(version->description, description, sizeof version->description);
    return true;
}

// Leaves the data as it is and lets the next filter have it.
uint32_t CContentFilter::OnReadRawData(CHttpFilterContext *, RawDataRecord *)
{
    return SF_STATUS_REQ_NEXT_NOTIFICATION;
}

uint32_t CContentFilter::OnUrlMap(CHttpFilterContext *, UrlMapRecord *)
{
    return SF_STATUS_REQ_NEXT_NOTIFICATION;
}

// Returns an empty string for a missing header, a failed call or a value without a terminator;
// callers cannot tell these apart.
std::string CContentFilter::GetHeader(CHttpFilterContext *context, PreprocHeadersRecord *headers,
                                      const char *name)
{
    if (headers == nullptr || headers->GetHeader == nullptr)
        return std::string();
    char buffer[kHeaderBufferSize];
    uint32_t size = sizeof buffer;
    if (headers->GetHeader(context->m_pFC, name, buffer, &size) == 0)
        return std::string();
    // Only what the server really put in the buffer counts, whatever size it
    // reports.
    const void *end = std::memchr(buffer, '\0', std::min<size_t>(size, sizeof buffer));
    if (end == nullptr)
        return std::string();
    return std::string(buffer, static_cast<const char *>(end) - buffer);
}

void CContentFilter::SendResponse(CHttpFilterContext *context, const char *body, const char *status)
{
    const size_t length = body != nullptr ? std::strlen(body) : 0;
    // A null or empty body still gets its header, with Content-Length: 0, but no write. If the
    // header fails, the body is not tried.
    if (!SendHeaderBlock(context, status, ContentHeaderBlock("text/html", length)) || length == 0)
        return;
    uint32_t written = static_cast<uint32_t>(length);
    context->WriteClient(body, &written);
}

void CContentFilter::SendRedirect(CHttpFilterContext *context, const std::string &target)
{
    const std::string block = HeaderLine("Location", target, HeaderValueKind::url) + "Content-Length: 0\r\n";
    SendHeaderBlock(context, "302 redirect", block);
}

void CContentFilter::SendNotFound(CHttpFilterContext *context)
{
    SendResponse(context, kNotFoundBody, "404 Not Found");
}

// Returns 1 only when every announced byte was accepted, and 0 otherwise, also after answering 404
// itself. The descriptor is closed on each return by the destructor of ContentFile.
int32_t CContentFilter::SendFile(CHttpFilterContext *context, const std::string &contentRoot,
                                 const std::string &part, const std::string &mimeType)
{
    ContentFile file;
    if (!file.Open(contentRoot, part)) {
        SendNotFound(context);
        return 0;
    }
    const uint64_t length = file.Size();
    // A null status leaves the server's default, 200 OK.
    if (!SendHeaderBlock(context, nullptr, ContentHeaderBlock(mimeType, length)))
        return 0;
    // Exactly the announced length goes out, even if the file changes.
    std::vector<char> block(kFileBlockSize);
    uint64_t remaining = length;
    while (remaining > 0) {
        // The last block is cut to what remains: with blocks of 4, a length of 10 goes out as 4, 4
        // and 2.
        const size_t wanted = static_cast<size_t>(std::min<uint64_t>(remaining, kFileBlockSize));
        const int64_t got = ReadBlock(file.Descriptor(), block.data(), wanted);
        // Zero here means the file has become shorter than announced. The header is already out,
        // so sending can only stop.
        if (got <= 0)
            return 0;
        uint32_t written = static_cast<uint32_t>(got);
        // WriteClient reports the accepted count through the same variable; a partial write ends
        // the transfer and is not resumed.
        if (!context->WriteClient(block.data(), &written) || written < static_cast<uint32_t>(got))
            return 0;
        remaining -= static_cast<uint64_t>(got);
    }
    return 1;
}

std::string CContentFilter::DocEntryPath(const DocEntry &entry)
{
    return "docs/" + FormatDocPath(entry.id) + "." + entry.extension;
}

void CContentFilter::SendDocEntry(CHttpFilterContext *context, const DocEntry &entry,
                                  const std::string &contentRoot)
{
    // The path comes from the catalogue, not from the request: the
    // extension alone must not lead out of the document folder.
    if (contentRoot.empty() || !IsPlainName(entry.extension)) {
        SendNotFound(context);
        return;
    }
    // The result can be ignored, since SendFile has already sent the 404 if the file did not open.
    SendFile(context, contentRoot, DocEntryPath(entry), entry.GetMimeType());
}

void CContentFilter::SendEmptyAnswer(CHttpFilterContext *context, const std::string &userAgent)
{
    // The mark may stand anywhere in the text, so "Mozilla/2.0 (compatible; MSIE 3.02)" gets the
    // bare "204".
    const bool oldAgent = userAgent.find(kOldAgentMark) != std::string::npos;
    SendResponse(context, nullptr, oldAgent ? kOldAgentEmptyAnswerStatus : kEmptyAnswerStatus);
}

void CContentFilter::OnOptionsRequest(CHttpFilterContext *context, const std::string &userAgent,
                                      bool notifyViewer)
{
    // The answer goes out first and does not depend on whether the viewer window is reached.
    SendEmptyAnswer(context, userAgent);
    if (notifyViewer)
        theApp.GetNotifier().PostToWindow(kViewerWindowClass, WM_COMMAND, kShowOptionsCommand, 0);
}
