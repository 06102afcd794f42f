/*
 * Feeds command lines to CommandLine as one string, in appended pieces or as an argument vector,
 * and reads switches and their values back. Switch names ignore case and may be given with or
 * without the slash. The cases settle where a switch may begin, where its value ends and what is
 * left in the caller's buffer. The last test throws random text at the same calls.
 */
#include "objects/setup/commandline.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

namespace {

TEST(CommandLine, SwitchesAndQuotedValues)
{
    const CommandLine line("/dir '/home/me/my work' /DBG");
    XString value;
    ASSERT_EQ(line.getSwitchValue("dir", value), 0);
    EXPECT_EQ(value, "/home/me/my work");
    EXPECT_TRUE(line.hasSwitch("dbg"));
    EXPECT_TRUE(line.hasSwitch("/DbG"));
    // The result is a position, so 0 means found at the very start of the line, not absent.
    EXPECT_EQ(line.findSwitch("DIR"), 0);
    EXPECT_FALSE(line.hasSwitch("home")) << "a '/' inside a quoted value is no switch";
    EXPECT_FALSE(line.hasSwitch("me"));
}

TEST(CommandLine, SwitchesOnlyStartWords)
{
    const CommandLine line("/dir /tmp/dbg/work /x \"a /q b\"");
    XString value;
    ASSERT_EQ(line.getSwitchValue("dir", value), 0);
    EXPECT_EQ(value, "/tmp/dbg/work") << "an unquoted value ends at white space, not at '/'";
    EXPECT_FALSE(line.hasSwitch("dbg"));
    EXPECT_FALSE(line.hasSwitch("work"));
    EXPECT_FALSE(line.hasSwitch("q"));
    // The value of /dir is itself a word starting with '/', so it counts both as that value and as
    // a switch. "tmp" is enough to find it, since a name need only match the beginning.
    EXPECT_TRUE(line.hasSwitch("tmp")) << "a word that begins with '/' is a switch";
    EXPECT_TRUE(line.hasSwitch("x"));
    ASSERT_EQ(line.getSwitchValue("x", value), 0);
    EXPECT_EQ(value, "a /q b");
}

TEST(CommandLine, ValuesAreBoundedAndMayBeEmpty)
{
    CommandLine line("/DBG");
    // Filled beforehand, so that the empty string below proves the buffer was written.
    char buffer[8] = "kept";
    ASSERT_EQ(line.getSwitchValue("dbg", buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "") << "no blank behind the switch";
    EXPECT_EQ(line.getSwitchValue("dir", buffer, sizeof buffer), -1);
    line.append(" /name averylongvalue");
    ASSERT_EQ(line.getSwitchValue("NAME", buffer, sizeof buffer), 0);
    // Eight bytes hold seven characters and the terminator, so the value is cut after "averylo".
    EXPECT_STREQ(buffer, "averylo");
    EXPECT_TRUE(line.hasSwitch("nam")) << "a name matches the start of a longer switch";
    line.clear();
    EXPECT_FALSE(line.hasSwitch("DBG"));
    line.parse("/a \"unclosed value");
    XString value;
    // A missing closing quote is no error: the value runs to the end of the line.
    ASSERT_EQ(line.getSwitchValue("a", value), 0);
    EXPECT_EQ(value, "unclosed value");
}

TEST(CommandLine, EnvironmentReferencesAreExpanded)
{
    ::setenv("CMDLINE_TEST_DIR", "/srv/expanded", 1);
    const CommandLine line("/dir %CMDLINE_TEST_DIR%/sub");
    XString value;
    ASSERT_EQ(line.getSwitchValue("dir", value), 0);
    EXPECT_EQ(value, "/srv/expanded/sub");
    // Expansion shows in the value, while text() keeps the line as it was given.
    EXPECT_STREQ(line.text().c_str(), "/dir %CMDLINE_TEST_DIR%/sub");
    ::unsetenv("CMDLINE_TEST_DIR");
}

TEST(CommandLine, ArgumentVector)
{
    const char *argv[] = {"/dir", "/a folder/x", "/dbg"};
    const CommandLine line(3, argv);
    // The argument holding a blank is put in quotes so that it stays one value, and a blank
    // follows each argument, the last one too.
    EXPECT_STREQ(line.text().c_str(), "/dir \"/a folder/x\" /dbg ");
    XString value;
    ASSERT_EQ(line.getSwitchValue("dir", value), 0);
    EXPECT_EQ(value, "/a folder/x");
    EXPECT_TRUE(line.hasSwitch("DBG"));
}

TEST(CommandLine, RandomTextStaysInBounds)
{
    // A fixed seed makes a failing round repeatable.
    std::mt19937 random(11);
    // Characters that mean something to the parser, drawn about half the time so that quotes,
    // references and switches really occur.
    const char pieces[] = "/' \"\t%dirDBG";
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const int n = static_cast<int>(random() % 80);
        for (int i = 0; i < n; ++i)
            text.push_back(random() % 2 ? pieces[random() % (sizeof pieces - 1)]
                                        : static_cast<char>(1 + random() % 255));
        const CommandLine line(text.c_str());
        char buffer[16];
        XString value;
        line.getSwitchValue("dir", buffer, sizeof buffer);
        line.getSwitchValue("d", value);
        // A value is cut out of the expanded line, so it can be no longer than that line.
        EXPECT_LT(value.length(), line.expanded().length() + 1);
        line.hasSwitch("DBG");
    }
}

}  // namespace
