// A request longer than the engine takes, given through the export: the
// user hears message 135 through the message channel and the job ends with
// -1 before any search, while a request the host cannot give is still the
// host's fault (the interface's text, no message).
#include "api/dllinterface.h"
#include "fakehost.h"
#include "io/iotestdir.h"
#include "trvdll.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class LongRequestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch_.ok());
        trvInitInfo init;
        std::strcpy(init.privateDir, scratch_.path().c_str());
        std::strcpy(init.homeDir, scratch_.path().c_str());
        int16_t result = 7;
        trvsDoInit(&init, &result);
        ASSERT_EQ(result, 0);
    }
    void TearDown() override
    {
        int16_t result = 0;
        while (dllInterface::current != nullptr)
            trvsDoShutDown(&result);
    }

    IoTestDir scratch_;
};

TEST_F(LongRequestTest, ARequestPastTheLimitIsToldAsMessage135)
{
    const struct {
        size_t length;
        bool tooLong;
    } cases[] = {{9000, true}, {8193, true}, {8192, true}, {100, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.length);
        FakeHost host;
        // Words, so that the short one is a plain request that finds nothing.
        std::string request;
        while (request.size() < c.length)
            request += "word ";
        request.resize(c.length);
        trvSearchJob job;
        job.request2 = request.c_str();
        job.action.searchFiles = 1;
        std::strcpy(job.filesToSearch.dir, scratch_.path().c_str());
        int16_t result = 7;
        trvsDoSearchJob(&job, &result);
        bool told = false;
        for (const FakeHost::Message &m : host.messages())
            told = told || m.text() == "$E 0135 Search request is too long.";
        EXPECT_EQ(told, c.tooLong);
        if (c.tooLong)
            EXPECT_EQ(result, -1);
        EXPECT_EQ(std::string(lastErrorText().c_str()).find("request2"), std::string::npos);
    }
}

}  // namespace
