/*
 * Checks that ErrorMessage fills a numbered or literal text with its arguments and sends it
 * through a handler. The host gets a list: the finished message first, then each argument as text,
 * so it can use the values without parsing the message.
 */
#include "objects/messages/errormessage.h"

#include "fakehost.h"

#include <gtest/gtest.h>

TEST(ErrorMessage, HostGetsTextAndArguments)
{
    FakeHost host;
    ErrorMessage message(139, "x.doc");
    EXPECT_EQ(message.show(), -1);
    ASSERT_EQ(host.last().texts.size(), 2u);
    EXPECT_EQ(host.last().texts[0], "$E 0139 Unable to access input file \"x.doc\".");
    EXPECT_EQ(host.last().texts[1], "x.doc");
}

TEST(ErrorMessage, LiteralFormsAndMixedArguments)
{
    FakeHost host;
    // A literal text gets no number, and the long value fits %d because arguments are turned into
    // text by their own type.
    ErrorMessage message("$I %s has %d words (%c)", "a.txt", 12L, 'k');
    EXPECT_EQ(message.show(), 0);
    ASSERT_EQ(host.last().texts.size(), 4u);
    EXPECT_EQ(host.last().texts[0], "$I a.txt has 12 words (k)");
    EXPECT_EQ(host.last().texts[1], "a.txt");
    EXPECT_EQ(host.last().texts[2], "12");
    EXPECT_EQ(host.last().texts[3], "k");

    // An empty argument is kept as one blank so that the list stays whole.
    ErrorMessage empty(117, "");
    empty.show();
    ASSERT_EQ(host.last().texts.size(), 2u);
    EXPECT_EQ(host.last().texts[1], " ");
}

TEST(ErrorMessage, QuestionsAndOtherChannels)
{
    FakeHost host;
    host.answer(1);
    ErrorMessage question(185, "Old index");
    EXPECT_EQ(question.ask(), 1);
    EXPECT_EQ(host.last().kind, FakeHost::Kind::question);
    EXPECT_EQ(host.last().texts[0], "$Q 0185 Delete index \"Old index\"?");

    host.answer(2);
    ErrorMessage all(211, "out.txt");
    // The answer 2, "Yes to All", comes back unchanged and not reduced to yes or no.
    EXPECT_EQ(all.askAll(), 2);
    EXPECT_EQ(host.last().kind, FakeHost::Kind::questionAll);

    ErrorMessage onError("$E %s", "broken");
    EXPECT_EQ(onError.showOn(errorHandler), -1);
    EXPECT_EQ(host.last().texts[0], "$E broken");
    ErrorMessage limit(161);
    // Arguments can also be added after construction, as long as that happens before the message
    // is sent.
    limit << int32_t{5};
    host.answer(0);
    EXPECT_EQ(limit.askOn(messageHandler), 0);
    EXPECT_EQ(host.last().texts[0], "$Q 0161 Search limit reached (5 files).  Halt search now?\n");
}
