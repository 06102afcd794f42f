/*
 * Checks the way of a message from number or literal text to the host. The number goes in behind
 * the two-character head, the head picks the callback, and the log gets its own line. FakeHost
 * records what the shared messageHandler and errorHandler send and hands out queued answers, so
 * answers must be queued before the call that asks. Tests of the default or null callbacks build a
 * MessageHandler of their own instead.
 */
#include "objects/messages/messagehandler.h"

#include "fakehost.h"
#include "objects/memory/safenewhooks.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>

TEST(MessageHandler, NumberedTextsCarryTheirHead)
{
    XString text;
    messageHandler.formatMsg(text, 143);
    EXPECT_STREQ(text, "$E 0143 Unable to write file \"%s\".");
    messageHandler.formatMsg(text, 287);
    // Without a head the four-digit number simply comes first.
    EXPECT_STREQ(text, "0287 Paragraph");
    messageHandler.formatMsg(text, 9);
    EXPECT_STREQ(text, "0009 Missing string");
    messageHandler.formatMsg(text, 5000);
    EXPECT_STREQ(text, "5000 Message text not found");
    // A handler built without a text source finds no text even for a number that exists.
    MessageHandler bare;
    EXPECT_STREQ(bare.messageText(143), "Message text not found");
}

TEST(MessageHandler, HostReceivesNumberedMessages)
{
    FakeHost host;
    EXPECT_EQ(messageHandler.showMsg(143), -1);
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_EQ(host.last().kind, FakeHost::Kind::error);
    EXPECT_EQ(host.last().text(), "$E 0143 Unable to write file \"%s\".");
    EXPECT_EQ(host.last().texts.size(), 1u);

    EXPECT_EQ(messageHandler.showMsgf(143, "a.txt"), -1);
    EXPECT_EQ(host.last().text(), "$E 0143 Unable to write file \"a.txt\".");
    EXPECT_EQ(host.last().text().substr(0, 8), "$E 0143 ");

    // A text without a placeholder is never formatted.
    EXPECT_EQ(messageHandler.showMsgf(112, "x"), -1);
    // Here the fixed text comes without a number, unlike the result of formatMsg for 5000 in the
    // test above.
    EXPECT_EQ(host.last().text(), "Message text not found");

    EXPECT_EQ(messageHandler.showMsgf(161, int32_t{250}), 0);
    EXPECT_EQ(host.last().kind, FakeHost::Kind::question);
    EXPECT_EQ(host.last().text(), "$Q 0161 Search limit reached (250 files).  Halt search now?\n");
}

TEST(MessageHandler, DispatchByHead)
{
    FakeHost host;
    // One row for each way a text can begin. Unknown heads, texts without a head and texts too
    // short for one all go to the error callback, so no message is lost.
    struct Case {
        const char *text;
        FakeHost::Kind kind;
        int result;
    } cases[] = {
        {"$I done", FakeHost::Kind::info, 0},
        {"$E broken", FakeHost::Kind::error, -1},
        {"$F fatal", FakeHost::Kind::error, -1},
        {"$D trace", FakeHost::Kind::debug, -1},
        {"$X odd", FakeHost::Kind::error, -1},
        {"no head", FakeHost::Kind::error, -1},
        {"$", FakeHost::Kind::error, -1},
        {"", FakeHost::Kind::error, -1},
    };
    for (const Case &c : cases) {
        // Each row starts with an empty record; otherwise the count of one and the first log line
        // would belong to earlier rows.
        host.clear();
        EXPECT_EQ(messageHandler.show(c.text), c.result) << c.text;
        ASSERT_EQ(host.messages().size(), 1u) << c.text;
        EXPECT_EQ(host.last().kind, c.kind) << c.text;
        EXPECT_EQ(host.last().text(), c.text);
        ASSERT_FALSE(host.logLines().empty());
        EXPECT_EQ(host.logLines().front(), std::string("Message: ") + c.text);
    }
    host.answer(7);
    EXPECT_EQ(messageHandler.show("$Q go on?"), 7);
    // The queued 7 was used up by the first question, so the second gets the fake host's default
    // of 0.
    EXPECT_EQ(messageHandler.show("$Q go on?"), 0);
}

TEST(MessageHandler, QuestionsAreLoggedWithTheAnswer)
{
    FakeHost host;
    host.answer(1);
    host.answer(0);
    EXPECT_EQ(messageHandler.ask("Continue?"), 1);
    // Question and answer share one log entry, so it can be written only after the host has
    // answered.
    EXPECT_EQ(host.logLines().back(), "Question: Continue?\nAnswer:  Yes");
    EXPECT_EQ(messageHandler.askMsg(193), 0);
    EXPECT_EQ(host.last().text(), "$Q 0193 Continue?");
    EXPECT_EQ(host.logLines().back(), "Question: $Q 0193 Continue?\nAnswer:  No");

    const struct {
        int32_t answer;
        // The last row holds an answer outside the known set: it is returned as it is, and only
        // the log calls it unknown.
        const char *logged;
    } all[] = {{-2, "No to All"}, {0, "No"}, {1, "Yes"}, {2, "Yes to All"}, {5, "Unknown"}};
    for (const auto &a : all) {
        host.answer(a.answer);
        EXPECT_EQ(messageHandler.askAll("Overwrite?"), a.answer);
        EXPECT_EQ(host.last().kind, FakeHost::Kind::questionAll);
        EXPECT_EQ(host.logLines().back(), std::string("Question: Overwrite?\nAnswer:  ") + a.logged);
    }
}

TEST(MessageHandler, DefaultsAndNullCallbacks)
{
    MessageHandler channel;
    // A new handler has default callbacks that answer yes, so code without a host carries on.
    EXPECT_EQ(channel.ask("Go?"), 1);
    EXPECT_EQ(channel.show("$I x"), 0);
    EXPECT_EQ(channel.show("$Q x"), 1);
    MessageCallbacks none;
    channel.setCallbacks(none);
    EXPECT_EQ(channel.ask("Go?"), 0);
    EXPECT_EQ(channel.askAll("Go?"), 0);
    // With no callback a question sent through show gives -1, while ask gives 0, a plain no.
    EXPECT_EQ(channel.show("$Q x"), -1);
    EXPECT_EQ(channel.show("$I x"), 0);
    char buffer[8];
    EXPECT_EQ(channel.input("t", "p", buffer, sizeof buffer), -1);
}

TEST(MessageHandler, CallbacksRoundTripAndBeepFirst)
{
    FakeHost host;
    MessageCallbacks got;
    messageHandler.getCallbacks(got);
    EXPECT_EQ(got.callbackData, &host);
    messageHandler.setBeepFirst(1);
    messageHandler.show("$I hello");
    // The handler is shared by all tests in the process; a beep left on would add a message to
    // later counts.
    messageHandler.setBeepFirst(0);
    ASSERT_EQ(host.messages().size(), 2u);
    EXPECT_EQ(host.messages()[0].kind, FakeHost::Kind::beep);
    EXPECT_EQ(host.messages()[1].kind, FakeHost::Kind::info);
}

TEST(MessageHandler, InputDropsThePromptHead)
{
    FakeHost host;
    host.typedText = "typed text that is long";
    host.inputResult = 4;
    char buffer[8];
    EXPECT_EQ(messageHandler.input("Title", "$Q Name?", buffer, sizeof buffer), 4);
    // The buffer of 8 takes seven characters of the typed text and the closing null.
    EXPECT_STREQ(buffer, "typed t");
    // Only the two characters of the head are dropped; the blank behind them stays.
    EXPECT_EQ(host.last().texts[1], " Name?");
    EXPECT_EQ(messageHandler.inputMsg(232, 233, buffer, sizeof buffer), 4);
    // Title and prompt looked up by number reach the host without that number.
    EXPECT_EQ(host.last().texts[0], "Macros");
    EXPECT_EQ(host.last().texts[1], "History");
}

TEST(MessageHandler, FatalErrorReturnsUnlessTheHostSaysYes)
{
    {
        FakeHost host;
        host.answer(0);
        errorHandler.fatalError("disk on fire");
        EXPECT_EQ(host.last().text(), "Error: disk on fire.  Terminate program?");
        EXPECT_EQ(errorHandler.assertFailed(1, "a.cpp", 3, "x"), 0);
        // Still the one message from fatalError: an assertion that holds returns 0 and asks
        // nothing.
        EXPECT_EQ(host.messages().size(), 1u);
        host.answer(0);
        EXPECT_EQ(errorHandler.assertFailed(0, "objects/a.cpp", 12, "n > 0"), -1);
        EXPECT_EQ(host.last().text(),
                  "ERROR -- ASSERTION FAILED in objects/a.cpp line 12: \"n > 0\".  Terminate?");
    }
    // Without host callbacks the default "yes" does not end the process.
    MessageHandler channel;
    channel.fatalError("no host");
    EXPECT_EQ(channel.assertFailed(0, "b.cpp", 1, "false"), -1);
}

TEST(MessageHandler, HostsYesEndsTheProcess)
{
    // The engine ends the whole process here, so the call is made in a forked child and judged by
    // its exit status.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FakeHost host;
        host.answer(1);
        errorHandler.fatalError("end it");
        _exit(0); // not reached when the engine ends the process
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Zero would mean that fatalError returned and the child reached its own _exit(0).
    EXPECT_NE(WEXITSTATUS(status), 0);
}

TEST(MessageHandler, ShowfFillsPlaceholdersWithoutReadingValuesAsFormats)
{
    FakeHost host;
    // The argument itself contains %s. It must be copied as plain text; read as a format, it would
    // take the 42 meant for %d.
    EXPECT_EQ(messageHandler.showf("$E %s: %d", "100%s", int32_t{42}), -1);
    EXPECT_EQ(host.last().text(), "$E 100%s: 42");
    EXPECT_EQ(messageHandler.showf(nullptr), -1);
    EXPECT_EQ(host.last().text(), "Message text not found");
}

TEST(MessageHandler, AllocatorReportsReachTheChannels)
{
    FakeHost host;
    hookShowError("ERROR SafeNew -- guard byte overwritten");
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_EQ(host.last().kind, FakeHost::Kind::error);
    EXPECT_EQ(host.last().text(), "ERROR SafeNew -- guard byte overwritten");
    host.answer(0);
    hookFatalError("Out of memory");
    EXPECT_EQ(host.last().text(), "Error: Out of memory.  Terminate program?");
    hookLogEvent("allocator line");
    EXPECT_EQ(host.logLines().back(), "allocator line");
    char date[32];
    hookDateTimeText(date, sizeof date);
    // Ten characters for the date, one blank and eight for the time.
    EXPECT_EQ(std::string(date).size(), 19u); // "mm/dd/yyyy hh:mm:ss"
}
