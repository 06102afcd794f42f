// The live-response fallback: what replaces a failing live answer for a
// revalidated catalogued document, and when the connection's entry is freed.
#include "filter/contentfilter.h"
#include "filter/contentfilterapp.h"
#include "filter/docentry.h"

#include "filter/contentroot.h"
#include "filter/fakeserver.h"
#include "filter/fakeviewer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs the content filter against a fake server connection to see what becomes of a live answer
// once a catalogued URL has been passed on for revalidation. Passing the request on leaves an
// entry in the connection's slot; the first raw block then takes that entry out and is either
// replaced from the catalogue or let through. The filter finds the catalogue through the
// process-wide theApp, so SetUp registers the fixture's support object before any request. A test
// calls revalidate() before answer(), which returns only what was written since.
constexpr uint32_t kAnswered = SF_STATUS_REQ_FINISHED;
constexpr uint32_t kPassed = SF_STATUS_REQ_NEXT_NOTIFICATION;
const std::string kNotModified = "status=304 Not Modified headers=Content-Type: text/html|Content-Length: 0|";
// The length 17 is that of "<html>news</html>". The type is the one stored in the record, so an
// answer typed from the htm extension, text/html, would not match.
const std::string kLocalCopy = "status=(default) headers=Content-Type: application/x-news|Content-Length: 17|";
const std::string kNotFound = "status=404 Not Found headers=Content-Type: text/html|Content-Length: 51|";

class LiveResponse : public ::testing::Test {
protected:
    void SetUp() override
    {
        files_.write("docs/nbx00001/nbx00128.htm", "<html>news</html>");
        DocEntry news;
        news.id = 0x128;
        news.sourceUrl = "http://www.example.com/news.htm";
        news.extension = "htm";
        news.mimeType = "application/x-news";
        news.expires = 1000;
        // This is Sun, 06 Nov 1994 08:49:37 GMT, the same second the tests send for a current
        // browser copy, so an equal date has to count as current.
        news.lastModified = 784111777;
        catalog_.records = {news};
        // Same record under another id and URL, but no file is written for it: the catalogue knows
        // the document while its local copy is missing.
        DocEntry gone = news;
        gone.id = 0x129;
        gone.sourceUrl = "http://www.example.com/gone.htm";
        catalog_.records.push_back(gone);
        support_.mode = 3;
        ASSERT_EQ(theApp.RegisterSupport(1, &support_), &support_);
        theApp.SetSettings(FilterSettings());
    }
    void TearDown() override { connection_.endOfNetSession(); }

    // Passes the request for `url` on for revalidation; the browser's copy
    // is current when `browserDate` is at or after the catalogue's copy.
    void revalidate(const std::string &url, const std::string &browserDate)
    {
        connection_.set("url", url);
        connection_.set("If-Modified-Since:", browserDate);
        ASSERT_EQ(connection_.preprocHeaders(), kPassed);
        ASSERT_NE(connection_.slotEntry(), nullptr);
        // The transcript keeps growing over the life of the connection, so its present length
        // marks where the reply to the next block starts.
        prefix_ = connection_.transcript().size();
    }
    std::vector<std::string> answer() const
    {
        const std::vector<std::string> all = connection_.transcript();
        return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(prefix_), all.end());
    }

    TempContentRoot files_;
    FakeCatalog catalog_;
    // Takes the root of files_ and the address of catalog_, so both must stay declared above it.
    FakeSupport support_{files_.root(), &catalog_};
    FakeConnection connection_;
    size_t prefix_ = 0;
};

struct FallbackCase {
    const char *liveAnswer;
    bool clientCurrent;
    uint32_t result;
    // Only the lines added after revalidate(); empty when the block is passed on, since the filter
    // then writes nothing itself.
    std::vector<std::string> transcript;
};

TEST_F(LiveResponse, ReplacesFailingLiveAnswers)
{
    const std::string current = "Sun, 06 Nov 1994 08:49:37 GMT";
    const std::string older = "Sat, 05 Nov 1994 08:49:37 GMT";
    // A 304 or a status from 400 up is replaced, while 200, 301, 302 and 399 pass. The replacement
    // depends on the browser's copy: a current one gets a bare 304, an older one the 17 bytes of
    // the local file. A status line without a line end still counts, as do several blanks before
    // the code; anything not read as a status passes.
    const FallbackCase cases[] = {
        {"HTTP/1.1 304 Not Modified\r\n\r\n", false, kAnswered, {kLocalCopy, "write 17"}},
        {"HTTP/1.1 304 Not Modified\r\n\r\n", true, kAnswered, {kNotModified}},
        {"HTTP/1.0 500 Server Error\r\n", true, kAnswered, {kNotModified}},
        {"HTTP/1.0 500 Server Error\r\n", false, kAnswered, {kLocalCopy, "write 17"}},
        {"HTTP/1.1 400 Bad Request\r\n", false, kAnswered, {kLocalCopy, "write 17"}},
        {"HTTP/1.1 404 Not Found", true, kAnswered, {kNotModified}},
        {"HTTP/1.1   503", false, kAnswered, {kLocalCopy, "write 17"}},
        {"HTTP/1.1 399 Odd\r\n", false, kPassed, {}},
        {"HTTP/1.1 200 OK\r\n", true, kPassed, {}},
        {"HTTP/1.1 302 Found\r\n", false, kPassed, {}},
        {"HTTP/1.1 301 Moved\r\n", true, kPassed, {}},
        {"<html>no status line</html>", false, kPassed, {}},
        {"HTTP/ 500", false, kPassed, {}},        // no version before the blank
        {"HTTP/1.1 x500", false, kPassed, {}},
        {"http/1.1 500", false, kPassed, {}},
        {"", true, kPassed, {}},
    };
    for (const FallbackCase &c : cases) {
        revalidate("http://www.example.com/news.htm", c.clientCurrent ? current : older);
        EXPECT_EQ(connection_.slotEntry()->clientCurrent, c.clientCurrent ? 1u : 0u);
        EXPECT_EQ(connection_.sendRawData(c.liveAnswer), c.result) << c.liveAnswer;
        EXPECT_EQ(answer(), c.transcript) << c.liveAnswer;
        // Only the first block is examined; the slot is empty after it.
        EXPECT_EQ(connection_.slotEntry(), nullptr) << c.liveAnswer;
        const size_t before = connection_.transcript().size();
        // A 500 would be replaced if the entry were still held, so passing it shows that the first
        // block used the entry up, even when that block was itself passed on.
        EXPECT_EQ(connection_.sendRawData("HTTP/1.1 500 Later block"), kPassed);
        EXPECT_EQ(connection_.transcript().size(), before) << c.liveAnswer;
    }
}

TEST_F(LiveResponse, MissingLocalCopyGivesTheNotFoundPage)
{
    revalidate("http://www.example.com/gone.htm", "");
    // With no file to serve, the failing 502 is still not let through; the filter's own 404 page
    // of 51 bytes takes its place.
    EXPECT_EQ(connection_.sendRawData("HTTP/1.1 502 Bad Gateway\r\n"), kAnswered);
    EXPECT_EQ(answer(), (std::vector<std::string>{kNotFound, "write 51"}));
    EXPECT_EQ(connection_.slotEntry(), nullptr);
}

TEST_F(LiveResponse, StatusIsReadWithinTheBlock)
{
    // No terminating zero follows the digits, so the length alone ends the number: 10 bytes give
    // 503, 8 bytes stop after the first digit and give 5, and 6 bytes hold no blank and give 0.
    const char data[] = {'H', 'T', 'T', 'P', '/', '1', ' ', '5', '0', '3'};
    EXPECT_EQ(CContentFilter::ReadStatusCode(data, sizeof data), 503u);
    EXPECT_EQ(CContentFilter::ReadStatusCode(data, 8), 5u);
    EXPECT_EQ(CContentFilter::ReadStatusCode(data, 6), 0u);
    EXPECT_EQ(CContentFilter::ReadStatusCode(data, 0), 0u);
    EXPECT_EQ(CContentFilter::ReadStatusCode(nullptr, 10), 0u);
    // Fourteen nines are sent and nine are kept; a tenth would exceed what 32 bits hold.
    EXPECT_EQ(CContentFilter::ReadStatusCode("HTTP/1.1 99999999999999", 23), 999999999u);
}

TEST_F(LiveResponse, ConnectionEndingBeforeTheAnswerLeavesNothing)
{
    revalidate("http://www.example.com/news.htm", "");
    EXPECT_EQ(connection_.endOfNetSession(), kPassed);
    EXPECT_EQ(connection_.slotEntry(), nullptr);
    EXPECT_EQ(connection_.endOfNetSession(), kPassed);
    EXPECT_EQ(connection_.sendRawData("HTTP/1.1 500 Error"), kPassed);
}

TEST_F(LiveResponse, SecondRevalidationOnTheConnectionReplacesTheEntry)
{
    revalidate("http://www.example.com/news.htm", "Sun, 06 Nov 1994 08:49:37 GMT");
    // The first request left clientCurrent at 1. Without a browser date the second leaves 0, so
    // the 500 below must bring the local copy and not a 304.
    revalidate("http://www.example.com/news.htm", "");
    EXPECT_EQ(connection_.slotEntry()->clientCurrent, 0u);
    EXPECT_EQ(connection_.sendRawData("HTTP/1.1 500 Error"), kAnswered);
    EXPECT_EQ(answer(), (std::vector<std::string>{kLocalCopy, "write 17"}));
}

// A server that delivers the filter's own answer through the send-raw-data
// notification again, on the same connection and before the first one has
// returned: the entry is already out of the slot and is freed once.
TEST_F(LiveResponse, ReentrantNotificationFindsTheSlotEmpty)
{
    revalidate("http://www.example.com/news.htm", "");
    // A lambda without captures is needed to fit the WriteClient function pointer, so the
    // connection and the nested result reach it through statics.
    static FakeConnection *reentered = nullptr;
    static uint32_t nestedResult = 0;
    reentered = &connection_;
    auto writeAndReenter = [](FilterContextRecord *record, const void *, uint32_t *bytes, uint32_t) -> int32_t {
        RawDataRecord raw{};
        std::string block = "HTTP/1.0 500 nested";
        raw.data = block.data();
        raw.dataLength = static_cast<uint32_t>(block.size());
        // The nested 500 would be replaced if the entry were still in the slot, which would write
        // again and re-enter here. An empty slot makes it pass and adds nothing to the transcript.
        nestedResult = theFilter.HttpFilterProc(record, SF_NOTIFY_SEND_RAW_DATA, &raw);
        reentered->note("write " + std::to_string(*bytes));
        return 1;
    };
    connection_.record().WriteClient = writeAndReenter;
    EXPECT_EQ(connection_.sendRawData("HTTP/1.1 304 Not Modified"), kAnswered);
    EXPECT_EQ(nestedResult, kPassed);
    EXPECT_EQ(answer(), (std::vector<std::string>{kLocalCopy, "write 17"}));
    EXPECT_EQ(connection_.slotEntry(), nullptr);
}

}  // namespace

namespace {

// The status reader never reads past the block, whatever it holds.
TEST(StatusLine, SurvivesTruncatedAndRandomBlocks)
{
    const std::string full = "HTTP/1.1 304 Not Modified\r\n";
    for (size_t length = 0; length <= full.size(); ++length) {
        // A heap copy of exactly this length lets a memory checker notice a read past the end,
        // which a pointer into the full text would hide.
        std::vector<char> exact(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length));
        const uint32_t code = CContentFilter::ReadStatusCode(exact.data(), static_cast<uint32_t>(exact.size()));
        // The code starts at the tenth byte, so 9 bytes give 0, 10 give 3, 11 give 30, and 12 or
        // more give 304.
        EXPECT_EQ(code, length >= 12 ? 304u : length == 11 ? 30u : length == 10 ? 3u : 0u) << length;
    }
    uint32_t seed = 5;
    for (int round = 0; round < 20000; ++round) {
        std::vector<char> block(static_cast<size_t>(round % 24));
        for (char &c : block) {
            seed = seed * 1103515245u + 12345u;
            // The 18 characters are those of a status line, so many blocks come close to a valid
            // one. The fixed seed repeats the same blocks in each run, and the result is left
            // unchecked because only the reading matters.
            c = "HTTP/1.0 3045\r\n\t x"[(seed >> 16) % 18];
        }
        CContentFilter::ReadStatusCode(block.data(), static_cast<uint32_t>(block.size()));
    }
}

}  // namespace
