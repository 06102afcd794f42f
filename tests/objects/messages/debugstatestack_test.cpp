/*
 * Checks the stack of state labels kept for each thread, from which a trace of what the thread was
 * doing is built. A pop returns the thread's newest label, null once its stack has run empty, and
 * a fixed message if the thread has no stack at all. DebugStateLabel pushes on the shared stack
 * when built and takes its label off when its scope ends.
 */
#include "objects/messages/debugstatestack.h"

#include "objects/strings/xstring.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

TEST(DebugStateStack, PushPopAndTracePerThread)
{
    DebugStateStack stack;
    EXPECT_STREQ(stack.pop(), "No state stack for this thread");
    XString out;
    stack.trace(out);
    EXPECT_STREQ(out, "No trace info for thread \n");
    stack.push("Indexer::setup()");
    stack.push("Indexer::addDocs()");
    out.clear();
    stack.trace(out);
    EXPECT_STREQ(out, "Indexer::setup()\nIndexer::addDocs()\n");
    // The main thread has two labels at this point; the new thread must not see them, nor disturb
    // them.
    std::thread([&stack] {
        EXPECT_STREQ(stack.pop(), "No state stack for this thread");
        stack.push("other");
        EXPECT_STREQ(stack.pop(), "other");
        EXPECT_EQ(stack.pop(), nullptr);
    }).join();
    EXPECT_STREQ(stack.pop(), "Indexer::addDocs()");
    EXPECT_STREQ(stack.pop(), "Indexer::setup()");
    EXPECT_EQ(stack.pop(), nullptr);
    // Deep stacks grow.
    for (int i = 0; i < 100; ++i)
        stack.push("deep");
    for (int i = 0; i < 100; ++i)
        EXPECT_STREQ(stack.pop(), "deep");
}

TEST(DebugStateStack, FiftiethThreadIsIgnored)
{
    DebugStateStack stack;
    // These threads run one after another and have ended, yet their 49 places stay taken. The main
    // thread pushes nothing and so uses none.
    for (int i = 0; i < 49; ++i)
        std::thread([&stack] { stack.push("busy"); }).join();
    std::thread([&stack] {
        // The push is dropped without a sign, and the pop then answers as for a thread that never
        // pushed.
        stack.push("late");
        EXPECT_STREQ(stack.pop(), "No state stack for this thread");
    }).join();
}

TEST(DebugStateStack, ALabelStandsForItsScope)
{
    {
        DebugStateLabel outer("Searching file (unindexed search)", "/docs/a.txt");
        DebugStateLabel inner("Searching document (unindexed search)", nullptr);
        XString out;
        debugStateStack().trace(out);
        const std::string text = out.c_str();
        // The shared stack may hold further labels of this thread, hence a search and not a full
        // comparison. A null second part still leaves the blank after the first.
        EXPECT_NE(text.find("Searching file (unindexed search) /docs/a.txt\n"
                            "Searching document (unindexed search) \n"),
                  std::string::npos)
            << text;
    }
    // Both are gone again.
    debugStateStack().push("after");
    XString out;
    debugStateStack().trace(out);
    EXPECT_EQ(std::string(out.c_str()).find("unindexed"), std::string::npos) << out.c_str();
    EXPECT_STREQ(debugStateStack().pop(), "after");
}
