// The filter object's entry operations and the framework's dispatch: the
// version record, notifications passed on, the answers' exact bytes.
#include "filter/contentfilter.h"
#include "filter/filterstrings.h"
#include "filter/httpfilter.h"

#include "filter/fakeserver.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Drives the filter's entry operations in process, with hand-made records and a FakeConnection
// standing in for the server. The version cases check which notification and order flags the
// filter asks for. The dispatch case sends notifications through theFilter and expects them handed
// on with their data untouched. The answer cases call the static Send functions on a context built
// over the connection's record, then compare its transcript, which keeps status lines, headers and
// write sizes in call order.
TEST(GetFilterVersion, SetsLowOrderAndTheFilterNotifications)
{
    FilterVersionRecord version;
    // With every byte at 0xFF, the order bits and the description start out wrong, so the checks
    // below pass only if GetFilterVersion really writes them. serverRevision gets its own value
    // afterwards, to show that the call leaves it alone.
    std::memset(&version, 0xFF, sizeof version);
    version.serverRevision = 0x00060000;
    ASSERT_TRUE(theFilter.GetFilterVersion(&version));
    EXPECT_EQ(version.serverRevision, 0x00060000u);
    EXPECT_EQ(version.filterRevision, kFilterInterfaceRevision);
    EXPECT_EQ(version.dwFlags, 0x2D503u);
    EXPECT_NE(version.dwFlags & SF_NOTIFY_ORDER_LOW, 0u);
    EXPECT_EQ(version.dwFlags & (SF_NOTIFY_ORDER_HIGH | SF_NOTIFY_ORDER_MEDIUM), 0u);
    EXPECT_STREQ(version.description, "Tallowfield Nubix Content Filter");
    EXPECT_FALSE(theFilter.GetFilterVersion(nullptr));
}

// A base that asks for high and medium order: the filter clears them.
class HighOrderBase : public CHttpFilter {
public:
    bool GetFilterVersion(FilterVersionRecord *version) override
    {
        // The extra bits go in after the base call, so nothing that call writes to dwFlags can
        // wipe them.
        CHttpFilter::GetFilterVersion(version);
        version->dwFlags |= SF_NOTIFY_ORDER_HIGH | SF_NOTIFY_ORDER_MEDIUM | SF_NOTIFY_LOG;
        return true;
    }
};

TEST(GetFilterVersion, FlagRuleClearsWhateverOrderTheBaseSet)
{
    FilterVersionRecord version{};
    HighOrderBase base;
    base.GetFilterVersion(&version);
    // The mask drops the high and medium order bits, and the OR adds the filter's own set.
    // SF_NOTIFY_LOG lies outside both constants and so survives.
    const uint32_t flags = (version.dwFlags & ~0xC0000u) | 0x2D503u;
    EXPECT_EQ(flags, 0x2D503u | SF_NOTIFY_LOG);
}

TEST(FilterStrings, DescriptionIsCutToTheBuffer)
{
    char buffer[8];
    // Eight bytes hold seven characters and the terminating NUL; the result counts the characters
    // only.
    EXPECT_EQ(LoadFilterString(kFilterDescriptionString, buffer, sizeof buffer), 7u);
    EXPECT_STREQ(buffer, "Tallowf");
    // An unknown id gives 0 and also empties the buffer, so the "Tallowf" of the call before does
    // not linger.
    EXPECT_EQ(LoadFilterString(102, buffer, sizeof buffer), 0u);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(LoadFilterString(kFilterDescriptionString, buffer, 0), 0u);
}

TEST(HttpFilterProc, PassesOnWhatTheFilterDoesNotHandle)
{
    FakeConnection connection;
    RawDataRecord raw{};
    std::string data = "GET / HTTP/1.0\r\n";
    raw.data = data.data();
    raw.dataLength = static_cast<uint32_t>(data.size());
    const uint32_t types[] = {SF_NOTIFY_READ_RAW_DATA, SF_NOTIFY_URL_MAP, SF_NOTIFY_AUTHENTICATION,
                              SF_NOTIFY_LOG, SF_NOTIFY_END_OF_REQUEST, 0x40000000u};
    for (uint32_t type : types)
        EXPECT_EQ(theFilter.HttpFilterProc(&connection.record(), type, &raw), SF_STATUS_REQ_NEXT_NOTIFICATION)
            << type;
    // The record points straight into this string, so any edit in place would show here.
    EXPECT_EQ(data, "GET / HTTP/1.0\r\n");
    EXPECT_TRUE(connection.transcript().empty());
    // A missing context is an error, while missing notification data merely passes the request on.
    EXPECT_EQ(theFilter.HttpFilterProc(nullptr, SF_NOTIFY_READ_RAW_DATA, &raw), SF_STATUS_REQ_ERROR);
    EXPECT_EQ(theFilter.HttpFilterProc(&connection.record(), SF_NOTIFY_PREPROC_HEADERS, nullptr),
              SF_STATUS_REQ_NEXT_NOTIFICATION);
}

TEST(Answers, ExactBytes)
{
    FakeConnection connection;
    CHttpFilterContext context(&connection.record());
    CContentFilter::SendResponse(&context, "<p>hi</p>", "200 OK");
    // The line break in the target must come out as %0D%0A; sent raw, it would end the Location
    // header and make Set-Cookie a header of its own.
    CContentFilter::SendRedirect(&context, "http://a.example/x\r\nSet-Cookie: y");
    CContentFilter::SendNotFound(&context);
    EXPECT_EQ(connection.transcript(),
              (std::vector<std::string>{
                  "status=200 OK headers=Content-Type: text/html|Content-Length: 9|", "write 9",
                  "status=302 redirect headers=Location: http://a.example/x%0D%0ASet-Cookie: y|Content-Length: 0|",
                  "status=404 Not Found headers=Content-Type: text/html|Content-Length: 51|", "write 51"}));
    EXPECT_EQ(connection.body(), std::string("<p>hi</p>") + kNotFoundBody);
    EXPECT_EQ(std::strlen(kNotFoundBody), 51u);
}

TEST(Answers, LongRedirectTargetIsNotCut)
{
    FakeConnection connection;
    CHttpFilterContext context(&connection.record());
    // The target is 17 + 5000 characters long, so a fixed buffer of a few kilobytes on the way
    // would show as a shortened Location.
    const std::string target = "http://a.example/" + std::string(5000, 'x');
    CContentFilter::SendRedirect(&context, target);
    EXPECT_EQ(connection.transcript(),
              std::vector<std::string>{"status=302 redirect headers=Location: " + target + "|Content-Length: 0|"});
}

TEST(Answers, ServerWithoutOperationsGetsNothing)
{
    // Value-initialised, the record has null for each server operation, so both calls below must
    // notice that before calling through it.
    FilterContextRecord record{};
    CHttpFilterContext context(&record);
    CContentFilter::SendResponse(&context, "x", "200 OK");
    // The count goes in as the 3 bytes to write and must come back as 0, the number written.
    uint32_t bytes = 3;
    EXPECT_FALSE(context.WriteClient("abc", &bytes));
    EXPECT_EQ(bytes, 0u);
}

}  // namespace
