/*
 * Checks the replaceable service hooks: a test fills a hook structure, installs it for the whole
 * process, then calls the hook functions and looks at what reached its own callback or came back
 * as text. The installed set is shared state that outlives a test, so both tests start by
 * installing the set they need. Messages caught by the replacement collect in one vector that is
 * never emptied.
 */
#include "objects/memory/safenewhooks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> shown;
void recordShow(const char *text) { shown.push_back(text); }
void fixedSystem(char *out, std::size_t size) { std::snprintf(out, size, "%s", "a system text that is long"); }

TEST(SafeNewHooks, InstalledHooksAreCalledAndNullBringsBackTheDefault)
{
    SafeNewHooks hooks;
    hooks.showError = recordShow;
    installSafeNewHooks(hooks);
    hookShowError("one");
    hookShowError(nullptr);
    EXPECT_EQ(shown, (std::vector<std::string>{"one", "(none)"}));

    // One service replaced, the others kept.
    SafeNewHooks more = installedSafeNewHooks();
    EXPECT_EQ(more.showError, recordShow);
    EXPECT_EQ(more.logEvent, nullptr);
    more.systemInfoText = fixedSystem;
    installSafeNewHooks(more);
    // Eight bytes hold seven characters and the terminator, so the 26-character text comes back as
    // its first seven.
    char small[8];
    hookSystemInfoText(small, sizeof small);
    EXPECT_STREQ(small, "a syste");  // cut and terminated
    hookShowError("two");
    EXPECT_EQ(shown.size(), 3u);

    installSafeNewHooks(SafeNewHooks());
    hookShowError("to stderr");
    EXPECT_EQ(shown.size(), 3u);
    EXPECT_EQ(installedSafeNewHooks().systemInfoText, nullptr);
}

TEST(SafeNewHooks, DefaultsGiveTheDateAndSystemTexts)
{
    installSafeNewHooks(SafeNewHooks());
    char date[64];
    hookDateTimeText(date, sizeof date);
    // Ten characters of date, one space and eight of time make 19.
    ASSERT_EQ(std::strlen(date), 19u);  // MM/DD/YYYY HH:MM:SS
    EXPECT_EQ(date[2], '/');
    EXPECT_EQ(date[5], '/');
    EXPECT_EQ(date[10], ' ');
    EXPECT_EQ(date[13], ':');
    char system[512];
    hookSystemInfoText(system, sizeof system);
    EXPECT_EQ(std::string(system).rfind("System: Linux", 0), 0u);
    hookLogEvent("nothing happens without a log");
    hookAssertFailed("condition", "objects\\TEST", 1);  // reported, the test goes on
    hookFatalError("answered no");
}

}  // namespace
