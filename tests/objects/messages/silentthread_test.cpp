/*
 * Puts a thread into a SilentThread scope and checks that neither log entries nor messages and
 * questions get out, while heldBack() counts what was withheld. The fixture routes the channel's
 * callbacks, and in some tests the log callback, into one Heard record, so an empty record means
 * nothing passed. Silence belongs to one thread and lasts as long as the object, and scopes may be
 * nested.
 */
#include "objects/messages/silentthread.h"

#include "objects/messages/debuglog.h"
#include "objects/messages/messagehandler.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

struct Heard {
    std::vector<std::string> log;
    std::vector<std::string> shown;
    int asked = 0;
};

void onLog(void *data, int32_t, const char *text)
{
    static_cast<Heard *>(data)->log.push_back(text);
}

void onShow(void *data, const char *text)
{
    static_cast<Heard *>(data)->shown.push_back(text);
}

int32_t onAsk(void *data, const char *)
{
    ++static_cast<Heard *>(data)->asked;
    // Answers 1, so the 0 that a silenced question returns cannot have come from here.
    return 1;
}

class SilentThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Taken before the test's own callbacks go in, so that TearDown() can put them back.
        channel.getCallbacks(saved);
        MessageCallbacks c;
        c.showError = &onShow;
        c.showInfo = &onShow;
        c.askYesNo = &onAsk;
        c.askYesNoAll = &onAsk;
        c.callbackData = &heard;
        channel.setCallbacks(c);
    }
    void TearDown() override
    {
        // The callback's data points at heard, which dies with the fixture, so the log must let go
        // of it first.
        setLogCallback(nullptr, nullptr);
        channel.setCallbacks(saved);
    }

    Heard heard;
    MessageHandler channel{MessageHandler::processTexts};
    MessageCallbacks saved;
};

TEST_F(SilentThreadTest, NothingReachesTheHostOrTheLogAndEachThingIsCounted)
{
    setLogCallback(&onLog, &heard);
    {
        SilentThread silent;
        EXPECT_TRUE(SilentThread::active());
        debugLog("held", " back");
        EXPECT_EQ(channel.show("a message"), -1);
        EXPECT_EQ(channel.ask("a question"), 0);
        EXPECT_EQ(channel.askAll("a question to all"), 0);
        char buffer[16] = "";
        EXPECT_EQ(channel.input("title", "prompt", buffer, sizeof buffer), -1);
        // One log entry, although built from two parts, plus show, ask, askAll and input: 1 + 4 =
        // 5.
        EXPECT_EQ(silent.heldBack(), 5);
    }
    EXPECT_FALSE(SilentThread::active());
    EXPECT_TRUE(heard.log.empty());
    EXPECT_TRUE(heard.shown.empty());
    EXPECT_EQ(heard.asked, 0);
    // Afterwards the thread speaks again.
    channel.show("spoken");
    debugLog("logged");
    EXPECT_EQ(heard.shown.size(), 1u);
    EXPECT_FALSE(heard.log.empty());
}

TEST_F(SilentThreadTest, AnEntryNoOneWouldHaveIsNotCounted)
{
    // No log callback is set here, and the test needs a log that nobody hears; otherwise the entry
    // below would count.
    ASSERT_FALSE(debugLogIsHeard());
    debugLog("the environment is looked at once");
    SilentThread silent;
    debugLog("nobody hears this");
    EXPECT_EQ(silent.heldBack(), 0);
}

TEST_F(SilentThreadTest, OnlyTheThreadThatIsSilentIsSilenced)
{
    setLogCallback(&onLog, &heard);
    SilentThread silent;
    std::thread other([] { debugLog("from the other thread"); });
    // Joining first ensures that the other thread's entry is in the record before it is read.
    other.join();
    ASSERT_EQ(heard.log.size(), 1u);
    EXPECT_EQ(heard.log[0], "from the other thread");
    EXPECT_EQ(silent.heldBack(), 0);
}

TEST_F(SilentThreadTest, NestedScopesCountTheirOwnAndRestoreTheOuter)
{
    setLogCallback(&onLog, &heard);
    SilentThread outer;
    debugLog("one");
    {
        SilentThread inner;
        debugLog("two");
        EXPECT_EQ(inner.heldBack(), 1);
    }
    EXPECT_TRUE(SilentThread::active());
    // "one" was held back directly and "two" inside the inner scope, so the outer count includes
    // the inner one's.
    EXPECT_EQ(outer.heldBack(), 2);
    EXPECT_TRUE(heard.log.empty());
}

} // namespace
