// The URL policy, request by request through the fake server: every step of
// the decision tree, every answer, every pass-on with its rewritten headers,
// and the calls to the desktop launcher and the viewer's window, including
// the ones the filter refuses.
#include "filter/contentfilter.h"
#include "filter/contentfilterapp.h"
#include "filter/docentry.h"
#include "filter/isapi.h"
#include "filter/privatecopies.h"

#include "filter/contentroot.h"
#include "filter/fakeserver.h"
#include "filter/fakeviewer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kAnswered = SF_STATUS_REQ_FINISHED;
constexpr uint32_t kPassed = SF_STATUS_REQ_NEXT_NOTIFICATION;

const std::string kEmpty = "status=204 No Content headers=Content-Type: text/html|Content-Length: 0|";
const std::string kOldEmpty = "status=204 headers=Content-Type: text/html|Content-Length: 0|";
const std::string kNotModified = "status=304 Not Modified headers=Content-Type: text/html|Content-Length: 0|";
const std::string kNotFound = "status=404 Not Found headers=Content-Type: text/html|Content-Length: 51|";
const std::string kPost = "post Nubix_Viewer 273 57664 0";

std::string Redirect(const std::string &target)
{
    return "status=302 redirect headers=Location: " + target + "|Content-Length: 0|";
}

std::string File(const std::string &mime, size_t length)
{
    return "status=(default) headers=Content-Type: " + mime + "|Content-Length: " + std::to_string(length) + "|";
}

const char *const kViewerPage = "http://content.nubix/index.htm";
const char *const kLocalPage = "http://local.nubix/nbx00001/nbx00124.htm";
const char *const kWebPage = "http://www.example.com/";
const char *const kMozilla = "Mozilla/4.0 (compatible; Linux)";
const char *const kMsie3 = "Mozilla/2.0 (compatible; MSIE 3.02; Windows 95)";
const char *const kDate = "Sun, 06 Nov 1994 08:49:37 GMT";  // 784111777, the news page's copy
const char *const kEarlier = "Sat, 05 Nov 1994 08:49:37 GMT";
constexpr uint32_t kNewsModified = 784111777;
constexpr uint32_t kLongAgo = 1000;         // an expiry time long past
constexpr uint32_t kFarFuture = 0xFFFFFF00; // an expiry time in 2106

const size_t kLogoLength = 20000;   // three blocks: 8192, 8192, 3616
const size_t kIndexLength = 8192;   // exactly one block
const size_t kBigLength = 16385;    // two blocks and one byte

enum Slot { kNoEntry = -1, kRevalidate = 0, kClientCurrent = 1 };

struct PolicyCase {
    const char *name;
    std::string url;
    std::string referrer;
    std::string agent;
    std::string ifModifiedSince;
    std::string method;
    int32_t mode;
    uint32_t result;
    std::vector<std::string> transcript;  // {root} is the content root, {rootUrl} its file URL
    int slot;                             // what the connection's slot holds afterwards
    std::string body;                     // "@path" is the file at root + path
};

void PrintTo(const PolicyCase &c, std::ostream *os)
{
    *os << c.name;
}

// "{copy:RELATIVE}" becomes what the launcher tells of a private copy of
// root + RELATIVE: its name and the bytes the file holds.
std::string Expand(std::string text, const std::string &root)
{
    for (size_t at = text.find("{copy:"); at != std::string::npos; at = text.find("{copy:")) {
        const size_t end = text.find('}', at);
        const std::string relative = text.substr(at + 6, end - at - 6);
        std::ifstream in(root + relative, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        text.replace(at, end + 1 - at, "copy " + relative.substr(relative.rfind('/') + 1) + " holding " + bytes);
    }
    for (const auto &[mark, value] : {std::pair<std::string, std::string>{"{rootUrl}", "file://" + root},
                                      std::pair<std::string, std::string>{"{root}", root}}) {
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
            text.replace(at, mark.size(), value);
    }
    return text;
}

class UrlPolicy : public ::testing::TestWithParam<PolicyCase> {
protected:
    void SetUp() override
    {
        files_.write("docs/nbx00001/nbx00123.gif", TempContentRoot::pattern(kLogoLength));
        files_.write("docs/nbx00001/nbx00124.htm", "<html>index</html>");
        files_.write("docs/nbx00001/nbx00125.htm", "<html>guide</html>");
        files_.write("docs/nbx00001/nbx00128.htm", "<html>news</html>");
        files_.write("docs/nbx00001/nbx00129.txt", "feed");
        files_.write("docs/nbx00001/nbx0012a.htm", "<html>fresh</html>");
        files_.write("docs/nbx00001/nbx0012b.pdf", "%PDF-1.4");
        files_.write("docs/nbx00001/nbx00130.htm", "<html>bookmarks</html>");
        files_.write("docs/nbx00001/nbx00131.htm", "<html>home</html>");
        files_.write("docs/nbxmisc0/style.css", "body {}");
        files_.write("docs/nbxother/notes.htm", "<html>notes</html>");
        files_.write("manuals/guide.txt", "guide");
        files_.write("moved/here.txt", "moved");
        files_.write("program/readme.txt", "programs");
        files_.write("readme.txt", "read me");
        files_.write("index.htm", TempContentRoot::pattern(kIndexLength));
        files_.write("big.txt", TempContentRoot::pattern(kBigLength));
        files_.write("tools/run.txt", "#!/bin/sh\n", 0755);
        files_.write("tools/setup.exe", "MZ");
        files_.write("tools/app.desktop", "[Desktop Entry]\n");
        files_.writeOutside("secret.txt", "secret");
        files_.link("linked.txt", files_.outside() + "secret.txt");
        files_.link("escape", files_.outside());

        catalog_.records = {
            Record(0x123, "http://www.example.com/images/logo.gif", "gif", "image/gif", "", 0, kNewsModified),
            Record(0x124, "http://www.example.com/index.htm", "htm"),
            Record(0x125, "http://content.nubix/guide/start.htm", "htm"),
            Record(0x126, "http://www.example.com/search.htm", "htm", "", "http://www.example.com/cgi/search.exe"),
            Record(0x127, "http://www.example.com/old.htm", "htm", "", "http://www.example.com/new.htm"),
            Record(0x128, "http://www.example.com/news.htm", "htm", "", "", kLongAgo, kNewsModified),
            Record(0x129, "http://www.example.com/feed.txt", "txt", "", "", kLongAgo, 0),
            Record(0x12a, "http://www.example.com/fresh.htm", "htm", "", "", kFarFuture, kNewsModified),
            Record(0x12b, "http://www.example.com/manual.pdf", "pdf"),
            Record(0x12c, "http://www.example.com/missing.gif", "gif", "image/gif"),
            Record(0x12d, "http://www.example.com/moved.txt", "txt", "", "http://content.nubix/moved/here.txt"),
            Record(0x130, "http://bookmarks.nubix/", "htm"),
            Record(0x131, "http://local.nubix/home.htm", "htm", "", "", kLongAgo, kNewsModified),
        };
        ASSERT_EQ(theApp.RegisterSupport(1, &support_), &support_);
        theApp.SetSettings(FilterSettings());
        launcher_.record = [this](const std::string &line) { connection_.note(line); };
        notifier_.record = [this](const std::string &line) { connection_.note(line); };
        theApp.SetLauncher(&launcher_);
        theApp.SetNotifier(&notifier_);
        launcher_.copies = copyBase_.root();
        theApp.SetCopies(&copies_);
    }

    void TearDown() override
    {
        connection_.endOfNetSession();
        theApp.SetLauncher(nullptr);
        theApp.SetNotifier(nullptr);
        theApp.SetCopies(nullptr);
    }

    TempContentRoot files_;
    TempContentRoot copyBase_;
    PrivateCopies copies_{copyBase_.root()};
    FakeCatalog catalog_;
    FakeSupport support_{files_.root(), &catalog_};
    RecordingLauncher launcher_;
    RecordingNotifier notifier_;
    FakeConnection connection_;
};

TEST_P(UrlPolicy, AnswersOrPassesOn)
{
    const PolicyCase &c = GetParam();
    const std::string root = files_.root();
    support_.mode = c.mode;
    connection_.set("url", c.url);
    connection_.set("Referer:", c.referrer);
    connection_.set("User-Agent:", c.agent);
    connection_.set("If-Modified-Since:", c.ifModifiedSince);
    connection_.set("method", c.method.empty() ? "GET" : c.method);

    EXPECT_EQ(connection_.preprocHeaders(), c.result);

    std::vector<std::string> expected;
    for (const std::string &line : c.transcript)
        expected.push_back(Expand(line, root));
    EXPECT_EQ(connection_.transcript(), expected);

    const DocEntry *entry = connection_.slotEntry();
    if (c.slot == kNoEntry) {
        EXPECT_EQ(entry, nullptr);
    } else {
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->clientCurrent, static_cast<uint32_t>(c.slot));
    }

    if (!c.body.empty() && c.body[0] == '@') {
        std::ifstream file(root + c.body.substr(1), std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_EQ(connection_.body(), content);
    } else {
        EXPECT_EQ(connection_.body(), c.body);
    }
}

const char *const kNotFoundBody51 = "<body><h1>HTTP/1.0 404 Object Not Found</h1></body>";

const PolicyCase kCases[] = {
    // Options host: the empty answer, then the command to the viewer.
    {"OptionsHost", "http://options.nubix/show", kViewerPage, kMozilla, "", "", 0, kAnswered, {kEmpty, kPost}, kNoEntry, ""},
    {"OptionsHostOldAgent", "http://options.nubix/show", kLocalPage, kMsie3, "", "", 0, kAnswered, {kOldEmpty, kPost}, kNoEntry, ""},
    {"OptionsHostBeforeOtherPages", "http://options.nubix/nbxother/notes.htm", kViewerPage, kMozilla, "", "", 0, kAnswered, {kEmpty, kPost}, kNoEntry, ""},
    {"OptionsHostFromTheWebIsNotPosted", "http://options.nubix/show", kWebPage, kMozilla, "", "", 0, kAnswered, {kEmpty}, kNoEntry, ""},
    {"OptionsHostFromLivePageIsNotPosted", "http://options.nubix/show", "http://live.nubix/http://evil.example/", kMozilla, "", "", 0, kAnswered, {kEmpty}, kNoEntry, ""},

    // Direct host: the desktop opens the local file; the answer is empty.
    {"DirectCatalogued", "http://direct.nubix/http://www.example.com/images/logo.gif", kViewerPage, kMozilla, "", "", 0, kAnswered, {"open {copy:docs/nbx00001/nbx00123.gif}", kEmpty}, kNoEntry, ""},
    {"DirectSingleSlashRepaired", "http://direct.nubix/http:/www.example.com/images/logo.gif", kLocalPage, kMozilla, "", "", 0, kAnswered, {"open {copy:docs/nbx00001/nbx00123.gif}", kEmpty}, kNoEntry, ""},
    {"DirectReplacementUrl", "http://direct.nubix/http://www.example.com/moved.txt", kViewerPage, kMozilla, "", "", 0, kAnswered, {"open {copy:moved/here.txt}", kEmpty}, kNoEntry, ""},
    {"DirectBareDomain", "http://direct.nubix/http://content.nubix/manuals/guide.txt", kViewerPage, kMozilla, "", "", 0, kAnswered, {"open {copy:manuals/guide.txt}", kEmpty}, kNoEntry, ""},
    {"DirectRelativePath", "http://direct.nubix/readme.txt", kViewerPage, kMsie3, "", "", 0, kAnswered, {"open {copy:readme.txt}", kOldEmpty}, kNoEntry, ""},
    {"DirectParentSegment", "http://direct.nubix/../outside/secret.txt", kViewerPage, kMozilla, "", "", 0, kAnswered, {kEmpty}, kNoEntry, ""},
    {"DirectEscapedParentSegment", "http://direct.nubix/%2E%2e/outside/secret.txt", kViewerPage, kMozilla, "", "", 0, kAnswered, {kEmpty}, kNoEntry, ""},
    {"DirectBackslashParentSegment", "http://direct.nubix/docs\\..\\..\\outside\\secret.txt", kViewerPage, kMozilla, "", "", 0, kAnswered, {kEmpty}, kNoEntry, ""},
    {"DirectBareDomainParentSegment", "http://direct.nubix/http://content.nubix/manuals/%2e%2e/../outside/secret.txt", kViewerPage, kMozilla, "", "", 0, kAnswered, {kEmpty}, kNoEntry, ""},
    {"DirectLinkLeadingOut", "http://direct.nubix/linked.txt", kViewerPage, kMozilla, "", "", 0, kAnswered, {kEmpty}, kNoEntry, ""},
    {"DirectFolderLinkLeadingOut", "http://direct.nubix/escape/secret.txt", kViewerPage, kMozilla, "", "", 0, kAnswered, {kEmpty}, kNoEntry, ""},
    {"DirectExecutableBit", "http://direct.nubix/tools/run.txt", kViewerPage, kMozilla, "", "", 0, kAnswered, {kEmpty}, kNoEntry, ""},
    {"DirectProgramExtension", "http://direct.nubix/tools/setup.exe", kViewerPage, kMozilla, "", "", 0, kAnswered, {kEmpty}, kNoEntry, ""},
    {"DirectDesktopEntry", "http://direct.nubix/tools/app.desktop", kViewerPage, kMozilla, "", "", 0, kAnswered, {kEmpty}, kNoEntry, ""},
    {"DirectFolder", "http://direct.nubix/docs", kViewerPage, kMozilla, "", "", 0, kAnswered, {kEmpty}, kNoEntry, ""},
    {"DirectMissingFile", "http://direct.nubix/nothing.txt", kViewerPage, kMozilla, "", "", 0, kAnswered, {kEmpty}, kNoEntry, ""},
    {"DirectWithoutReferrer", "http://direct.nubix/readme.txt", "", kMozilla, "", "", 0, kAnswered, {kEmpty}, kNoEntry, ""},
    {"DirectFromLivePage", "http://direct.nubix/readme.txt", "http://live.nubix/http://evil.example/", kMozilla, "", "", 0, kAnswered, {kEmpty}, kNoEntry, ""},
    {"DirectFromLookalikeHost", "http://direct.nubix/readme.txt", "http://local.nubix.evil.example/", kMozilla, "", "", 0, kAnswered, {kEmpty}, kNoEntry, ""},

    // Catalogued resources by local path.
    {"LocalImageFromLocalPage", "http://local.nubix/nbx00001/nbx00123.gif", kLocalPage, kMozilla, "", "", 0, kAnswered,
     {File("image/gif", kLogoLength), "write 8192", "write 8192", "write 3616"}, kNoEntry, "@docs/nbx00001/nbx00123.gif"},
    {"LocalImageEnteringLocal", "http://local.nubix/nbx00001/nbx00123.gif", kWebPage, kMozilla, "", "", 0, kAnswered,
     {File("image/gif", kLogoLength), "write 8192", "write 8192", "write 3616"}, kNoEntry, "@docs/nbx00001/nbx00123.gif"},
    {"LocalPageRedirectedToSource", "http://local.nubix/NBX00001/Nbx00124.htm?x", kLocalPage, kMozilla, "", "", 0, kAnswered,
     {Redirect("http://www.example.com/index.htm")}, kNoEntry, ""},
    {"LocalPathOfLocalOnlyContent", "http://content.nubix/nbx00001/nbx00125.htm", kViewerPage, kMozilla, "", "", 0, kAnswered,
     {File("text/html", 18), "write 18"}, kNoEntry, "@docs/nbx00001/nbx00125.htm"},
    {"LocalPathWrongFolderIsNotCatalogued", "http://www.example.com/nbx00002/nbx00123.gif", "", kMozilla, "", "", 0, kPassed, {}, kNoEntry, ""},

    // Special paths.
    {"BookmarkPage", "http://content.nubix/NbxMisc0/Bookmark.htm", kViewerPage, kMozilla, "", "", 0, kAnswered,
     {File("text/html", 22), "write 22"}, kNoEntry, "@docs/nbx00001/nbx00130.htm"},
    {"ShorterThanBookmarkPage", "nbxmisc0/bookmark.htm", "", kMozilla, "", "", 0, kPassed, {}, kNoEntry, ""},
    {"OtherPagesRedirectToFile", "http://www.example.com/NbxOther/Notes.htm", kViewerPage, kMozilla, "", "", 0, kAnswered,
     {Redirect("{rootUrl}docs/nbxother/notes.htm")}, kNoEntry, ""},
    {"OtherPagesParentSegment", "http://content.nubix/nbxother/../../outside/secret.txt", kViewerPage, kMozilla, "", "", 0, kAnswered,
     {kNotFound, "write 51"}, kNoEntry, kNotFoundBody51},

    // By web address and the remaining hosts.
    {"CataloguedByAddress", "http://www.example.com/index.htm", "", kMozilla, "", "", 0, kAnswered,
     {File("text/html", 18), "write 18"}, kNoEntry, "@docs/nbx00001/nbx00124.htm"},
    {"LiveHostFromOutside", "http://live.nubix/http://www.example.com/news/today.htm", "", kMozilla, "", "", 0, kPassed,
     {"set url=http://www.example.com/news/today.htm"}, kNoEntry, ""},
    {"LiveHostSingleSlash", "http://live.nubix/http:/www.example.com/x.htm", kViewerPage, kMozilla, "", "", 0, kPassed,
     {"set url=http://www.example.com/x.htm"}, kNoEntry, ""},
    {"LiveHostAbsoluteLink", "http://live.nubix/http://other.example/page.htm", "http://live.nubix/http://www.example.com/news/today.htm", kMozilla, "", "", 0, kAnswered,
     {Redirect("http://other.example/page.htm")}, kNoEntry, ""},
    {"LiveHostRootRelativeLink", "http://live.nubix/images/a.gif", "http://live.nubix/http:/www.example.com/news/today.htm", kMozilla, "", "", 0, kAnswered,
     {Redirect("http://www.example.com/images/a.gif")}, kNoEntry, ""},
    {"LiveHostHttpsFromOutside", "http://live.nubix/https://www.example.com/a.htm", "", kMozilla, "", "", 0, kPassed,
     {"set url=https://www.example.com/a.htm"}, kNoEntry, ""},
    {"LiveHostHttpsLink", "http://live.nubix/HTTPS://other.example/page.htm", "http://live.nubix/http://www.example.com/", kMozilla, "", "", 0, kAnswered,
     {Redirect("HTTPS://other.example/page.htm")}, kNoEntry, ""},
    // Only the web is relayed; another scheme goes on as if to an unknown host.
    {"LiveHostFileSchemeNotRelayed", "http://live.nubix/file:///etc/passwd", "", kMozilla, "", "", 0, kPassed, {}, kNoEntry, ""},
    {"LiveHostFtpSchemeNotRelayed", "http://live.nubix/ftp://files.example/x", kViewerPage, kMozilla, "", "", 0, kPassed, {}, kNoEntry, ""},
    {"LiveHostSchemeFromLivePageNotRedirected", "http://live.nubix/javascript:alert(1)", "http://live.nubix/http://www.example.com/", kMozilla, "", "", 0, kPassed, {}, kNoEntry, ""},
    {"LiveHostRelativeFromOutsideNotRelayed", "http://live.nubix/images/a.gif", "", kMozilla, "", "", 0, kPassed, {}, kNoEntry, ""},
    {"LiveHostRootRelativeLinkKeepsPort", "http://live.nubix/images/a.gif", "http://live.nubix/http://www.example.com:8080/news/today.htm", kMozilla, "", "", 0, kAnswered,
     {Redirect("http://www.example.com:8080/images/a.gif")}, kNoEntry, ""},
    {"ProgramPassesOn", "http://content.nubix/program/search.EXE?q=1", kViewerPage, kMozilla, "", "", 0, kPassed, {}, kNoEntry, ""},
    {"ProgramFolderFile", "http://content.nubix/program/readme.txt", kViewerPage, kMozilla, "", "", 0, kAnswered,
     {File("text/plain", 8), "write 8"}, kNoEntry, "@program/readme.txt"},
    {"MiscellaneousFile", "http://www.example.com/nbxmisc0/style.css", kViewerPage, kMozilla, "", "", 0, kAnswered,
     {File("", 7), "write 7"}, kNoEntry, "@docs/nbxmisc0/style.css"},
    {"BareDomainFileOneBlock", "http://content.nubix/index.htm", "", kMozilla, "", "", 0, kAnswered,
     {File("text/html", kIndexLength), "write 8192"}, kNoEntry, "@index.htm"},
    {"BareDomainFileLastBlockOfOneByte", "http://CONTENT.nubix/big.txt", "", kMozilla, "", "", 0, kAnswered,
     {File("text/plain", kBigLength), "write 8192", "write 8192", "write 1"}, kNoEntry, "@big.txt"},
    {"BareDomainQueryNamesNoFile", "http://content.nubix/index.htm?x=1", "", kMozilla, "", "", 0, kAnswered,
     {kNotFound, "write 51"}, kNoEntry, kNotFoundBody51},
    {"BareDomainMissingFile", "http://content.nubix/nothing.htm", "", kMozilla, "", "", 0, kAnswered,
     {kNotFound, "write 51"}, kNoEntry, kNotFoundBody51},
    {"BareDomainParentSegment", "http://content.nubix/../outside/secret.txt", "", kMozilla, "", "", 0, kAnswered,
     {kNotFound, "write 51"}, kNoEntry, kNotFoundBody51},
    {"BareDomainEscapedParentSegment", "http://content.nubix/docs/%2e%2E/%2e%2e/outside/secret.txt", "", kMozilla, "", "", 0, kAnswered,
     {kNotFound, "write 51"}, kNoEntry, kNotFoundBody51},
    {"BareDomainLinkLeadingOut", "http://content.nubix/linked.txt", "", kMozilla, "", "", 0, kAnswered,
     {kNotFound, "write 51"}, kNoEntry, kNotFoundBody51},
    {"MiscellaneousParentSegment", "http://www.example.com/nbxmisc0/..", "", kMozilla, "", "", 0, kAnswered,
     {kNotFound, "write 51"}, kNoEntry, kNotFoundBody51},
    {"BrowserCacheModeNotModified", "http://www.example.com/other.htm", "", kMozilla, kDate, "", 4, kAnswered, {kNotModified}, kNoEntry, ""},
    {"BrowserCacheModeWithoutDate", "http://www.example.com/other.htm", "", kMozilla, "", "", 4, kPassed, {}, kNoEntry, ""},
    {"OtherModeWithDate", "http://www.example.com/other.htm", "", kMozilla, kDate, "", 3, kPassed, {}, kNoEntry, ""},
    {"UncataloguedPassesOn", "http://www.example.com/other.htm", "", kMozilla, "", "", 0, kPassed, {}, kNoEntry, ""},

    // Catalogued documents.
    {"ReplacementRedirect", "http://www.example.com/old.htm", "", kMozilla, "", "", 0, kAnswered,
     {Redirect("http://www.example.com/new.htm")}, kNoEntry, ""},
    {"ReplacementProgramPosted", "http://www.example.com/search.htm", "", kMozilla, "", "post", 0, kPassed,
     {"set url=http://www.example.com/cgi/search.exe"}, kNoEntry, ""},
    {"ReplacementProgramGetRedirected", "http://www.example.com/search.htm", "", kMozilla, "", "GET", 0, kAnswered,
     {Redirect("http://www.example.com/cgi/search.exe")}, kNoEntry, ""},
    {"ExpiredBrowserCurrentRevalidates", "http://www.example.com/news.htm", "", kMozilla, kDate, "", 3, kPassed,
     {"set url=http://www.example.com/news.htm"}, kClientCurrent, ""},
    {"ExpiredBrowserCurrentNotModified", "http://www.example.com/news.htm", "", kMozilla, "Sunday, 06-Nov-94 08:49:38 GMT", "", 0, kAnswered,
     {kNotModified}, kNoEntry, ""},
    {"ExpiredBrowserOlderRevalidatesCatalogueCopy", "http://www.example.com/news.htm", "", kMozilla, kEarlier, "", 3, kPassed,
     {"set url=http://www.example.com/news.htm", std::string("set If-Modified-Since:=") + kDate}, kRevalidate, ""},
    {"ExpiredWithoutDateRevalidatesCatalogueCopy", "http://www.example.com/news.htm", "", kMozilla, "", "", 3, kPassed,
     {"set url=http://www.example.com/news.htm", std::string("add If-Modified-Since:=") + kDate}, kRevalidate, ""},
    {"ExpiredUnknownDateRevalidatesWithoutDate", "http://www.example.com/feed.txt", "", kMozilla, "", "", 3, kPassed,
     {"set url=http://www.example.com/feed.txt"}, kRevalidate, ""},
    {"ExpiredOtherModeLocalCopy", "http://www.example.com/news.htm", "", kMozilla, "", "", 0, kAnswered,
     {File("text/html", 17), "write 17"}, kNoEntry, "@docs/nbx00001/nbx00128.htm"},
    {"ExpiredBrowserOlderBrowserCacheModeLocalCopy", "http://www.example.com/news.htm", "", kMozilla, kEarlier, "", 4, kAnswered,
     {File("text/html", 17), "write 17"}, kNoEntry, "@docs/nbx00001/nbx00128.htm"},
    {"ExpiredUnreadableDateIsNoDate", "http://www.example.com/feed.txt", "", kMozilla, "yesterday", "", 0, kAnswered,
     {File("text/plain", 4), "write 4"}, kNoEntry, "@docs/nbx00001/nbx00129.txt"},
    {"ExpiredOverlongDateWordIsNoDate", "http://www.example.com/feed.txt", "", kMozilla, "Sun, 06 Novemberrrrrrr 1994 08:49:37 GMT", "", 0, kAnswered,
     {File("text/plain", 4), "write 4"}, kNoEntry, "@docs/nbx00001/nbx00129.txt"},
    {"NotExpiredAlwaysLocal", "http://www.example.com/fresh.htm", "", kMozilla, kDate, "", 3, kAnswered,
     {File("text/html", 18), "write 18"}, kNoEntry, "@docs/nbx00001/nbx0012a.htm"},
    {"NoExpiryAlwaysLocal", "http://www.example.com/index.htm", "", kMozilla, kDate, "", 4, kAnswered,
     {File("text/html", 18), "write 18"}, kNoEntry, "@docs/nbx00001/nbx00124.htm"},
    {"EmptyMimeTypeFromExtension", "http://www.example.com/manual.pdf", "", kMozilla, "", "", 0, kAnswered,
     {File("application/pdf", 8), "write 8"}, kNoEntry, "@docs/nbx00001/nbx0012b.pdf"},
    {"MissingLocalCopy", "http://www.example.com/missing.gif", "", kMozilla, "", "", 0, kAnswered,
     {kNotFound, "write 51"}, kNoEntry, kNotFoundBody51},
    {"EnteringLocalServesExpiredDocument", "http://local.nubix/home.htm", kWebPage, kMozilla, "", "", 3, kAnswered,
     {File("text/html", 17), "write 17"}, kNoEntry, "@docs/nbx00001/nbx00131.htm"},
    {"LocalHostFromLocalPageRevalidates", "http://local.nubix/home.htm", kLocalPage, kMozilla, "", "", 3, kPassed,
     {"set url=http://local.nubix/home.htm", std::string("add If-Modified-Since:=") + kDate}, kRevalidate, ""},
};

INSTANTIATE_TEST_SUITE_P(Requests, UrlPolicy, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PolicyCase> &info) { return std::string(info.param.name); });

// Headers the filter cannot read count as absent.
TEST_F(UrlPolicy, OverlongReferrerCountsAsAbsent)
{
    connection_.set("url", "http://direct.nubix/readme.txt");
    connection_.set("Referer:", std::string(kViewerPage) + "?" + std::string(2000, 'x'));
    EXPECT_EQ(connection_.preprocHeaders(), kAnswered);
    EXPECT_EQ(connection_.transcript(), std::vector<std::string>{kEmpty});
}

TEST_F(UrlPolicy, UnreadableHeadersPassOn)
{
    connection_.set("url", "http://content.nubix/index.htm");
    connection_.unreadableHeaders = true;
    EXPECT_EQ(connection_.preprocHeaders(), kPassed);
    EXPECT_TRUE(connection_.transcript().empty());
}

TEST_F(UrlPolicy, WriteFailureStopsTheTransfer)
{
    connection_.set("url", "http://www.example.com/images/logo.gif");
    connection_.failWriteAt = 1;
    EXPECT_EQ(connection_.preprocHeaders(), kAnswered);
    EXPECT_EQ(connection_.transcript(),
              (std::vector<std::string>{File("image/gif", kLogoLength), "write 8192", "write 8192"}));
    EXPECT_EQ(connection_.body().size(), 8192u);
}

TEST_F(UrlPolicy, ShortWriteStopsTheTransfer)
{
    connection_.set("url", "http://www.example.com/images/logo.gif");
    connection_.shortWriteAt = 0;
    EXPECT_EQ(connection_.preprocHeaders(), kAnswered);
    EXPECT_EQ(connection_.transcript(), (std::vector<std::string>{File("image/gif", kLogoLength), "write 8192"}));
}

TEST_F(UrlPolicy, RefusedHeaderBlockSendsNoBody)
{
    connection_.set("url", "http://content.nubix/nothing.htm");
    connection_.refuseHeader = true;
    EXPECT_EQ(connection_.preprocHeaders(), kAnswered);
    EXPECT_EQ(connection_.transcript(), std::vector<std::string>{kNotFound});
    EXPECT_TRUE(connection_.body().empty());
}

TEST_F(UrlPolicy, OptionsCommandWithoutViewerWindow)
{
    notifier_.windowPresent = false;
    connection_.set("url", "http://options.nubix/");
    connection_.set("Referer:", kViewerPage);
    EXPECT_EQ(connection_.preprocHeaders(), kAnswered);
    EXPECT_EQ(connection_.transcript(), (std::vector<std::string>{kEmpty, kPost + " (no window)"}));
}

TEST_F(UrlPolicy, PipeInTheContentFolderIsNotWaitedFor)
{
    ASSERT_EQ(mkfifo((files_.root() + "pipe.htm").c_str(), 0644), 0);
    connection_.set("url", "http://content.nubix/pipe.htm");
    EXPECT_EQ(connection_.preprocHeaders(), kAnswered);
    EXPECT_EQ(connection_.transcript(), (std::vector<std::string>{kNotFound, "write 51"}));
}

TEST_F(UrlPolicy, CatalogueReplacedByAnotherRegistration)
{
    FakeCatalog other;
    other.records = {Record(0x123, "http://www.example.com/images/logo.gif", "txt")};
    FakeSupport otherSupport(files_.root(), &other);
    files_.write("docs/nbx00001/nbx00123.txt", "text");
    ASSERT_EQ(theApp.RegisterSupport(0x00020001, &otherSupport), &otherSupport);
    connection_.set("url", "http://www.example.com/images/logo.gif");
    EXPECT_EQ(connection_.preprocHeaders(), kAnswered);
    EXPECT_EQ(connection_.transcript(), (std::vector<std::string>{File("text/plain", 4), "write 4"}));
    ASSERT_EQ(theApp.RegisterSupport(1, &support_), &support_);
}

TEST_F(UrlPolicy, NoRegistrationMeansNothingIsServed)
{
    FakeSupport rootless("", nullptr);
    ASSERT_EQ(theApp.RegisterSupport(1, &rootless), &rootless);
    connection_.set("url", "http://content.nubix/readme.txt");
    EXPECT_EQ(connection_.preprocHeaders(), kAnswered);
    connection_.set("url", "http://www.example.com/images/logo.gif");
    EXPECT_EQ(connection_.preprocHeaders(), kPassed);
    EXPECT_EQ(connection_.transcript(), (std::vector<std::string>{kNotFound, "write 51"}));
    ASSERT_EQ(theApp.RegisterSupport(1, &support_), &support_);
}

}  // namespace

namespace {

TEST_F(UrlPolicy, ReadsTheRequestHeadersItNeeds)
{
    connection_.set("url", "http://www.example.com/search.htm");
    connection_.set("method", "POST");
    EXPECT_EQ(connection_.preprocHeaders(), kPassed);
    EXPECT_EQ(connection_.reads(), (std::vector<std::string>{"url", "Referer:", "User-Agent:", "method"}));
}

// Random requests built from the pieces the policy looks for: nothing
// crashes, every answer is one of the two, and nothing outside the content
// root is ever handed to the desktop or left in the connection's slot.
TEST_F(UrlPolicy, SurvivesRandomRequests)
{
    const char *const heads[] = {"http://content.nubix/", "http://direct.nubix/", "http://local.nubix/",
                                 "http://live.nubix/", "http://options.nubix/", "http://www.example.com/",
                                 "http:/", "", "HTTP://DIRECT.NUBIX/"};
    const char *const pieces[] = {"nbx00001/", "nbx00123.gif", "nbx00124.htm", "..", "%2e%2e", "/", "\\",
                                  "nbxother/", "nbxmisc0/", "bookmark.htm", "?", "#", ";", "readme.txt",
                                  "linked.txt", "escape/", "secret.txt", "http://", "www.example.com/",
                                  "index.htm", "images/logo.gif", ".", "%00", "%", "program/", "a.exe"};
    const char *const referrers[] = {"", kViewerPage, kLocalPage, "http://live.nubix/http://x.example/"};
    std::vector<std::string> opened;
    launcher_.record = [&opened](const std::string &line) { opened.push_back(line); };
    notifier_.record = [](const std::string &) {};
    uint32_t seed = 99;
    auto next = [&seed](uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % range;
    };
    for (int round = 0; round < 3000; ++round) {
        FakeConnection connection;
        std::string url = heads[next(9)];
        for (uint32_t n = next(7); n > 0; --n)
            url += pieces[next(26)];
        connection.set("url", url);
        connection.set("Referer:", referrers[next(4)]);
        connection.set("If-Modified-Since:", next(2) ? kDate : "");
        support_.mode = static_cast<int32_t>(next(5));
        const uint32_t result = connection.preprocHeaders();
        EXPECT_TRUE(result == kAnswered || result == kPassed) << url;
        if (connection.slotEntry() != nullptr)
            connection.sendRawData(next(2) ? "HTTP/1.1 304 x" : "HTTP/1.1 200 OK");
        connection.endOfNetSession();
        EXPECT_EQ(connection.slotEntry(), nullptr);
    }
    // Every file handed over is a private copy, never of the outside file.
    for (const std::string &line : opened) {
        EXPECT_EQ(line.rfind("open copy ", 0), 0u) << line;
        EXPECT_EQ(line.find("holding secret"), std::string::npos) << line;
    }
}

}  // namespace

namespace {

// Hostile bytes in every value that reaches a header: the request's URL, a
// catalogue record's addresses and MIME type, and the live host's target.
// Whatever the filter sends or sets, no header line holds a control byte
// and no value starts a line of its own.
TEST_F(UrlPolicy, NoControlByteReachesAHeader)
{
    const std::string hostile[] = {"\t", "\r", "\n", "\r\n", std::string(1, '\0'), "\x7f", "\x01", "\x1f"};
    int round = 0;
    size_t checked = 0;
    for (const std::string &bad : hostile) {
        const std::string injected = bad + "Set-Cookie: a=1";
        const int32_t id = 0x140 + round * 4;
        auto local = [](int32_t n) {
            char path[64];
            std::snprintf(path, sizeof path, "http://local.nubix/nbx%05x/nbx%05x.htm", n / 256, n);
            return std::string(path);
        };
        catalog_.records.push_back(Record(id, "http://www.example.com/a" + injected, "htm"));
        catalog_.records.push_back(Record(id + 1, "http://www.example.com/typed" + std::to_string(round), "htm",
                                          "text/html" + injected));
        catalog_.records.push_back(Record(id + 2, "http://www.example.com/moved" + std::to_string(round), "htm", "",
                                          "http://www.example.com/new" + injected + ".exe"));
        catalog_.records.push_back(Record(id + 3, "http://www.example.com/old" + injected, "htm", "", "", kLongAgo,
                                          kNewsModified));
        files_.write("docs/nbx00001/" + local(id + 1).substr(local(id + 1).rfind('/') + 1), "<html>typed</html>");
        struct Request {
            std::string url;
            std::string referrer;
            std::string method;
            int32_t mode;
        };
        const Request requests[] = {
            {"http://content.nubix/nbxother/." + bad + "./." + bad + "./outside/secret.txt", kViewerPage, "GET", 0},
            {"http://content.nubix/nbxother/%2e" + bad + "%2e/x.htm", kViewerPage, "GET", 0},
            {local(id), kLocalPage, "GET", 0},
            {"http://www.example.com/typed" + std::to_string(round), "", "GET", 0},
            {"http://www.example.com/moved" + std::to_string(round), "", "GET", 0},
            {"http://www.example.com/moved" + std::to_string(round), "", "POST", 0},
            {"http://www.example.com/old" + injected, "", "GET", 3},
            {"http://live.nubix/http://x.example/" + injected, "", "GET", 0},
            {"http://live.nubix/http://x.example/" + injected, "http://live.nubix/http://www.example.com/", "GET", 0},
            {"http://live.nubix/images/" + injected, "http://live.nubix/http://www.example.com/", "GET", 0},
            {"http://content.nubix/index.htm" + injected, "", "GET", 0},
        };
        for (const Request &request : requests) {
            FakeConnection connection;
            connection.set("url", request.url);
            connection.set("Referer:", request.referrer);
            connection.set("method", request.method);
            support_.mode = request.mode;
            connection.preprocHeaders();
            const std::vector<std::string> raw = connection.rawHeaders();
            checked += raw.size();
            for (const std::string &block : raw) {
                size_t start = 0;
                int lines = 0;
                for (size_t end = block.find("\r\n"); end != std::string::npos; end = block.find("\r\n", start)) {
                    const std::string line = block.substr(start, end - start);
                    ++lines;
                    for (char c : line)
                        EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7f) << request.url << " -> " << line;
                    EXPECT_NE(line.rfind("Set-Cookie", 0), 0u) << request.url;
                    start = end + 2;
                }
                EXPECT_EQ(start, block.size()) << request.url;
                EXPECT_LE(lines, 2) << request.url;
            }
            connection.endOfNetSession();
        }
        ++round;
    }
    // Nearly every request gets an answer or a rewritten header (a NUL ends
    // the server's text, so some of those name nothing).
    EXPECT_GE(checked, 80u);
    // The escapes stand where the bytes were.
    FakeConnection connection;
    connection.set("url", "http://live.nubix/http://x.example/\r\nSet-Cookie: x=1");
    EXPECT_EQ(connection.preprocHeaders(), kPassed);
    EXPECT_EQ(connection.transcript(), std::vector<std::string>{"set url=http://x.example/%0D%0ASet-Cookie: x=1"});
    FakeConnection tab;
    tab.set("url", "http://content.nubix/nbxother/.\t./.\t./.\t./outside/secret.txt");
    EXPECT_EQ(tab.preprocHeaders(), kAnswered);
    EXPECT_EQ(tab.transcript(),
              std::vector<std::string>{Redirect("file://" + files_.root() + "docs/nbxother/.%09./.%09./.%09./outside/secret.txt")});
    // A MIME type that cannot go into a header counts as none.
    FakeConnection typed;
    typed.set("url", "http://www.example.com/typed0");
    EXPECT_EQ(typed.preprocHeaders(), kAnswered);
    EXPECT_EQ(typed.transcript(), (std::vector<std::string>{File("text/html", 18), "write 18"}));
}

// The desktop is asked to open documents only: the extension, with any
// letter case and trailing blanks or dots, must have a document type.
TEST_F(UrlPolicy, DirectHostOpensDocumentsOnly)
{
    const char *const refused[] = {"app.desktop", "APP.DESKTOP", "app.desktop ", "app.desktop.", "app.jnlp",
                                   "app.Jnlp  ", "run.sh", "run.SH..", "setup.exe", "Setup.Exe. ", "clip.wav",
                                   "page.html", "notes.txt.", "notes"};
    const char *const opened[] = {"page.htm", "PAGE.HTM", "notes.txt", "manual.pdf", "letter.doc", "letter.DOC"};
    for (const char *name : refused)
        files_.write(std::string("launch/") + name, "[Desktop Entry]\nExec=/bin/sh\n");
    for (const char *name : opened)
        files_.write(std::string("launch/") + name, "document");
    std::vector<std::string> expected;
    for (const char *name : refused) {
        connection_.set("url", std::string("http://direct.nubix/launch/") + name);
        connection_.set("Referer:", kViewerPage);
        EXPECT_EQ(connection_.preprocHeaders(), kAnswered) << name;
        expected.push_back(kEmpty);
    }
    for (const char *name : opened) {
        connection_.set("url", std::string("http://direct.nubix/launch/") + name);
        connection_.set("Referer:", kViewerPage);
        EXPECT_EQ(connection_.preprocHeaders(), kAnswered) << name;
        expected.push_back(std::string("open copy ") + name + " holding document");
        expected.push_back(kEmpty);
    }
    EXPECT_EQ(connection_.transcript(), expected);
}

}  // namespace
