// The live-response fallback: CContentFilter::OnSendRawData and
// CContentFilter::OnEndOfNetSession, and the connection entry they consume.
#include "filter/contentfilter.h"

#include "filter/contentfilterapp.h"
#include "filter/docentry.h"

#include <memory>

namespace {

// Nine digits keep the code within uint32_t.
constexpr uint32_t kStatusDigitsLimit = 9;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

// Puts a heap copy of the entry in the connection's slot, which owns it until OnSendRawData or
// OnEndOfNetSession takes it out.
void CContentFilter::StoreConnectionEntry(CHttpFilterContext *context, const DocEntry &entry,
                                          bool clientCurrent)
{
    std::unique_ptr<DocEntry> copy(new DocEntry(entry));
    copy->clientCurrent = clientCurrent ? 1 : 0;
    // The copy is made first, so a failed allocation leaves the slot as it was. The earlier entry,
    // if there is one, is freed on return, after the slot has been given the new one.
    std::unique_ptr<DocEntry> earlier(static_cast<DocEntry *>(context->GetFilterContext()));
    context->SetFilterContext(copy.release());
}

// Works by length and does not rely on a NUL. "HTTP/1.1 404 Not Found" gives 404; a block that
// does not start like a status line gives 0, which OnSendRawData treats as a response to leave
// alone.
uint32_t CContentFilter::ReadStatusCode(const void *data, uint32_t length)
{
    if (data == nullptr)
        return 0;
    const char *text = static_cast<const char *>(data);
    const char *const end = text + length;
    static const char kVersionMark[] = "HTTP/";
    for (const char *mark = kVersionMark; *mark != '\0'; ++mark, ++text) {
        if (text == end || *text != *mark)
            return 0;
    }
    // The version: at least one character up to a blank.
    const char *versionStart = text;
    while (text != end && *text != ' ')
        ++text;
    if (text == versionStart)
        return 0;
    while (text != end && IsBlank(*text))
        ++text;
    uint32_t code = 0;
    uint32_t digits = 0;
    while (text != end && *text >= '0' && *text <= '9' && digits < kStatusDigitsLimit) {
        code = code * 10 + static_cast<uint32_t>(*text - '0');
        ++text;
        ++digits;
    }
    return digits > 0 ? code : 0;
}

uint32_t CContentFilter::OnSendRawData(CHttpFilterContext *context, RawDataRecord *raw)
{
    // Taken out of the slot before anything is sent: a notification the
    // answer causes finds the slot empty and cannot free the entry again.
    std::unique_ptr<DocEntry> entry(static_cast<DocEntry *>(context->GetFilterContext()));
    if (!entry)
        return SF_STATUS_REQ_NEXT_NOTIFICATION;
    context->SetFilterContext(nullptr);

    const uint32_t code = raw != nullptr ? ReadStatusCode(raw->data, raw->dataLength) : 0;
    // A live answer such as 200 goes out untouched and the stored entry is dropped; 304 and codes
    // from 400 up are replaced by the filter's own answer.
    if (code != 304 && code < 400)
        return SF_STATUS_REQ_NEXT_NOTIFICATION;
    if (entry->clientCurrent != 0)
        SendResponse(context, nullptr, "304 Not Modified");
    else
        SendDocEntry(context, *entry, theApp.GetContentRoot());
    return SF_STATUS_REQ_FINISHED;
}

// Frees an entry that no outgoing block has consumed.
uint32_t CContentFilter::OnEndOfNetSession(CHttpFilterContext *context)
{
    std::unique_ptr<DocEntry> entry(static_cast<DocEntry *>(context->GetFilterContext()));
    context->SetFilterContext(nullptr);
    return CHttpFilter::OnEndOfNetSession(context);
}
