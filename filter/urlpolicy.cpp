// The URL policy: CContentFilter::OnPreprocHeaders.
#include "filter/contentfilter.h"

#include "filter/contentfile.h"
#include "filter/contentfilterapp.h"
#include "filter/contentpath.h"
#include "filter/doccatalog.h"
#include "filter/docentry.h"
#include "filter/docpath.h"
#include "filter/headertext.h"
#include "filter/httpdate.h"
#include "filter/mimetype.h"
#include "filter/privatecopies.h"
#include "filter/shelllauncher.h"
#include "filter/urltext.h"

#include <ctime>

namespace {

constexpr const char *kBookmarkPage = "/nbxmisc0/bookmark.htm";
constexpr const char *kOtherPages = "/nbxother/";
constexpr const char *kMiscFolder = "/nbxmisc0/";
constexpr const char *kMiscFiles = "docs/nbxmisc0/";
constexpr int32_t kRevalidatingMode = 3;    // expired documents are revalidated with the web
constexpr int32_t kBrowserCacheMode = 4;    // every revalidation is answered "not modified"

// Characters kept as they are when the content root goes into a file URL.
bool IsUrlPathCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '/' || c == '-' || c == '.' || c == '_' || c == '~';
}

// "file://" and the root as a URL path: "/srv/nubix/" gives
// "file:///srv/nubix/".
std::string FileUrlOfRoot(const std::string &root)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (char c : root) {
        if (IsUrlPathCharacter(c)) {
            url += c;
        } else {
            const unsigned char byte = static_cast<unsigned char>(c);
            url += '%';
            url += kHex[byte >> 4];
            url += kHex[byte & 15];
        }
    }
    return url;
}

// One request through the policy: the working data of one call.
class PolicyRun {
public:
    PolicyRun(CHttpFilterContext *context, PreprocHeadersRecord *headers)
        : context_(context),
          headers_(headers),
          registration_(theApp.GetRegistration()),
          prefixes_(theApp.GetSettings())
    {
    }

    uint32_t run();

private:
    std::string header(const char *name) const
    {
        return CContentFilter::GetHeader(context_, headers_, name);
    }
    // A value that may not go into a header is not set at all.
    void setHeader(const char *name, const std::string &raw, HeaderValueKind kind) const
    {
        std::string value;
        if (headers_->SetHeader != nullptr && MakeHeaderValue(raw, kind, value))
            headers_->SetHeader(context_->m_pFC, name, value.c_str());
    }
    void addHeader(const char *name, const std::string &raw, HeaderValueKind kind) const
    {
        std::string value;
        if (headers_->AddHeader != nullptr && MakeHeaderValue(raw, kind, value))
            headers_->AddHeader(context_->m_pFC, name, value.c_str());
    }
    bool enteringLocal() const
    {
        return StartsWithNoCase(url_, prefixes_.local) && !StartsWithNoCase(referrer_, prefixes_.local);
    }
    // The viewer's own pages, which may ask it to open files and show its
    // options. Pages of the live host come from the web and do not count.
    bool referredByViewer() const
    {
        for (const std::string *prefix : {&prefixes_.bareDomain, &prefixes_.local, &prefixes_.bookmarks,
                                          &prefixes_.options, &prefixes_.direct}) {
            if (StartsWithNoCase(referrer_, *prefix))
                return true;
        }
        return false;
    }
    uint32_t answered() const { return SF_STATUS_REQ_FINISHED; }
    uint32_t passedOn() const { return SF_STATUS_REQ_NEXT_NOTIFICATION; }

    uint32_t directHost();
    uint32_t catalogued();
    uint32_t liveHost();
    uint32_t localFile(bool misc, const std::string &miscName);

    CHttpFilterContext *const context_;
    PreprocHeadersRecord *const headers_;
    const FilterRegistration registration_;
    const UrlPrefixes prefixes_;
    std::string url_;
    std::string referrer_;
    std::string userAgent_;
    DocEntry entry_;
};

uint32_t PolicyRun::run()
{
    url_ = header("url");
    referrer_ = header("Referer:");
    userAgent_ = header("User-Agent:");
    ViewerCatalog *const catalog = registration_.catalog;

    if (StartsWithNoCase(url_, prefixes_.options)) {
        CContentFilter::OnOptionsRequest(context_, userAgent_, referredByViewer());
        return answered();
    }
    if (StartsWithNoCase(url_, prefixes_.direct))
        return directHost();

    // A resource of the catalogue asked for by its local path: from here on
    // it is handled under its web address. Pages are redirected below.
    const int32_t localId = ParseDocId(url_);
    if (localId != -1 && LookupDocById(catalog, localId, entry_) && entry_.replacementUrl.empty() &&
        !StartsWithNoCase(entry_.sourceUrl, prefixes_.bareDomain) &&
        !IsPageExtension(entry_.extension) && !enteringLocal())
        url_ = entry_.sourceUrl;

    if (EndsWithNoCase(url_, kBookmarkPage)) {
        url_ = prefixes_.bookmarks;
    } else {
        const std::string lower = ToLowerAscii(url_);
        const size_t other = lower.find(kOtherPages);
        if (other != std::string::npos) {
            const std::string part = "docs" + lower.substr(other);
            std::string resolved;
            if (!ResolveContentPath(registration_.contentRoot, part, false, resolved)) {
                CContentFilter::SendNotFound(context_);
                return answered();
            }
            CContentFilter::SendRedirect(context_, FileUrlOfRoot(registration_.contentRoot) + part);
            return answered();
        }
    }

    const int32_t id = ParseDocId(url_);
    if (id != -1 && LookupDocById(catalog, id, entry_)) {
        if (enteringLocal()) {
            CContentFilter::SendDocEntry(context_, entry_, registration_.contentRoot);
            return answered();
        }
        if (!StartsWithNoCase(entry_.sourceUrl, prefixes_.bareDomain)) {
            CContentFilter::SendRedirect(context_, entry_.sourceUrl);
            return answered();
        }
        return catalogued();
    }

    if (LookupDocByUrl(catalog, url_, entry_))
        return catalogued();
    if (StartsWithNoCase(url_, prefixes_.live))
        return liveHost();
    if (StartsWithNoCase(url_, prefixes_.program) && IsProgramUrl(url_))
        return passedOn();

    bool misc = false;
    std::string miscName;
    const size_t lastSlash = url_.rfind('/');
    if (lastSlash != std::string::npos) {
        const std::string folder = url_.substr(0, lastSlash + 1);
        if (folder.size() >= 10 && EndsWithNoCase(folder, kMiscFolder)) {
            misc = true;
            miscName = url_.substr(lastSlash + 1);
        }
    }
    if (misc || StartsWithNoCase(url_, prefixes_.bareDomain))
        return localFile(misc, miscName);

    if (registration_.GetViewerMode() == kBrowserCacheMode && !header("If-Modified-Since:").empty()) {
        CContentFilter::SendResponse(context_, nullptr, "304 Not Modified");
        return answered();
    }
    return passedOn();
}

uint32_t PolicyRun::directHost()
{
    const std::string address = RepairSingleSlash(url_.substr(prefixes_.direct.size()));
    const bool found = LookupDocByUrl(registration_.catalog, address, entry_) != 0;
    std::string part;
    if (found && !entry_.replacementUrl.empty())
        part = entry_.replacementUrl.size() > prefixes_.bareDomain.size()
                   ? entry_.replacementUrl.substr(prefixes_.bareDomain.size())
                   : std::string();
    else if (StartsWithNoCase(address, prefixes_.bareDomain))
        part = address.substr(prefixes_.bareDomain.size());
    else if (found)
        part = CContentFilter::DocEntryPath(entry_);
    else
        part = address;

    // The desktop gets a private copy of the very file that was opened
    // beneath the root and checked: the application opens its path later,
    // when a folder inside the root may have been swapped for a link. The
    // launcher checks the copy's path once more just before it starts.
    ContentFile file;
    if (referredByViewer() && file.Open(registration_.contentRoot, part)) {
        const std::string path = OpenableDocumentPath(file);
        std::string copy;
        FileIdentity identity;
        if (!path.empty() &&
            theApp.GetCopies().Make(file, path.substr(path.rfind('/') + 1), registration_.contentRoot, copy, identity))
            theApp.GetLauncher().OpenFile(copy, identity);
    }
    CContentFilter::SendEmptyAnswer(context_, userAgent_);
    return answered();
}

uint32_t PolicyRun::catalogued()
{
    if (enteringLocal()) {
        CContentFilter::SendDocEntry(context_, entry_, registration_.contentRoot);
        return answered();
    }
    if (!entry_.replacementUrl.empty()) {
        if (EqualsNoCase(header("method"), "post") && IsProgramUrl(entry_.replacementUrl)) {
            setHeader("url", entry_.replacementUrl, HeaderValueKind::url);
            return passedOn();
        }
        CContentFilter::SendRedirect(context_, entry_.replacementUrl);
        return answered();
    }

    const std::string ifModifiedSince = header("If-Modified-Since:");
    const bool expired = entry_.expires != 0 && static_cast<int64_t>(entry_.expires) <
                                                    static_cast<int64_t>(std::time(nullptr));
    const int32_t mode = expired ? registration_.GetViewerMode() : kNeutralViewerMode;
    if (!ifModifiedSince.empty() && expired) {
        // A date that cannot be read tells nothing about the browser's copy.
        const uint32_t since = ParseHttpDate(ifModifiedSince);
        if (since != 0 && since >= entry_.lastModified) {
            if (mode == kRevalidatingMode) {
                setHeader("url", url_, HeaderValueKind::url);
                CContentFilter::StoreConnectionEntry(context_, entry_, true);
                return passedOn();
            }
            CContentFilter::SendResponse(context_, nullptr, "304 Not Modified");
            return answered();
        }
    }
    if (expired && mode == kRevalidatingMode) {
        setHeader("url", url_, HeaderValueKind::url);
        if (entry_.lastModified != 0) {
            const std::string date = FormatHttpDate(entry_.lastModified);
            if (!ifModifiedSince.empty())
                setHeader("If-Modified-Since:", date, HeaderValueKind::text);
            else
                addHeader("If-Modified-Since:", date, HeaderValueKind::text);
        }
        CContentFilter::StoreConnectionEntry(context_, entry_, false);
        return passedOn();
    }
    CContentFilter::SendDocEntry(context_, entry_, registration_.contentRoot);
    return answered();
}

uint32_t PolicyRun::liveHost()
{
    url_ = RepairSingleSlash(url_.substr(prefixes_.live.size()));
    const bool web = StartsWithNoCase(url_, "http://") || StartsWithNoCase(url_, "https://");
    const bool fromLivePage = StartsWithNoCase(referrer_, prefixes_.live);
    if (web && !fromLivePage) {
        setHeader("url", url_, HeaderValueKind::url);
        return passedOn();
    }
    if (web) {
        CContentFilter::SendRedirect(context_, url_);
        return answered();
    }
    // Only the web is relayed: any other address (file:, ftp: ...) goes on
    // unchanged, to fail as a request for an unknown host does. From a live
    // page, an address without a scheme is a root-relative link.
    if (!fromLivePage || HasUrlScheme(url_))
        return passedOn();
    const UrlParts page = SplitUrl(RepairSingleSlash(referrer_.substr(prefixes_.live.size())));
    // The referring page's own port is kept, so that the link reaches the
    // same server.
    const std::string port = page.port != 80 ? ":" + std::to_string(page.port) : std::string();
    CContentFilter::SendRedirect(context_, "http://" + page.host + port + "/" + url_);
    return answered();
}

uint32_t PolicyRun::localFile(bool misc, const std::string &miscName)
{
    const std::string part = misc ? kMiscFiles + miscName : url_.substr(prefixes_.bareDomain.size());
    CContentFilter::SendFile(context_, registration_.contentRoot, part, MimeTypeFromExtension(ExtensionOf(part)));
    return answered();
}

}  // namespace

uint32_t CContentFilter::OnPreprocHeaders(CHttpFilterContext *context, PreprocHeadersRecord *headers)
{
    if (headers == nullptr)
        return SF_STATUS_REQ_NEXT_NOTIFICATION;
    PolicyRun run(context, headers);
    return run.run();
}
