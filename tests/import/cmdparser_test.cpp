/*
 * Exercises the split of a control word into a name, looked up in a map, and a signed number after
 * it. The lookup returns the id, or 0 for an unknown name, and leaves the number for number() to
 * read before the next lookup.
 */
#include "import/cmdparser.h"

#include "import/importbase.h"
#include "objects/containers/nametoidmap.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
const NameIdPair kWords[] = {{"b", 1}, {"fs", 2}, {"li", 3}, {"par", 4}, {"", 0}};
}

TEST(CmdParser, SplitsNameAndNumber)
{
    NameToIdMap map(kWords);
    CmdParser parser(&map);
    struct Case {
        const char *word;
        int32_t id;
        // Numbers out of range are clamped: 2147483648 gives INT32_MAX.
        int32_t number;
    } cases[] = {
        {"fs24", 2, 24},
        {"li-360", 3, -360},
        {"par", 4, 0},
        {"zz12", 0, 12},
        {"b-", 0, 0},
        {"fs99999999999999999999", 2, INT32_MAX},
        {"li-99999999999999999999", 3, INT32_MIN},
        {"fs2147483648", 2, INT32_MAX},
        {"li-2147483648", 3, INT32_MIN},
        {"", 0, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.id, parser.lookup(c.word)) << c.word;
        EXPECT_EQ(c.number, parser.number()) << c.word;
    }
    std::string longWord(200, 'x');
    EXPECT_EQ(0, parser.lookup(longWord.c_str()));
    EXPECT_EQ(0, parser.lookup(nullptr));
}

TEST(ImportControlCodes, Strip)
{
    EXPECT_TRUE(isImportControl(26));
    EXPECT_FALSE(isImportControl(27));
    // The literals are split because b and c are hex digits and would join the escape before them.
    char text[] = "a\x01" "b\x1b" "c\x1c";
    stripControlCodes(text);
    // 27 becomes a space here although isImportControl rejects it; 28 stays.
    EXPECT_STREQ("a b c\x1c", text);
}

TEST(CmdParser, CaseInsensitiveTable)
{
    const INameIdPair words[] = {{"LM", 1}, {"RM", 2}, {"", 0}};
    INameToIdMap map(words);
    CmdParser parser(&map);
    EXPECT_EQ(1, parser.lookup("lm10"));
    EXPECT_EQ(10, parser.number());
    EXPECT_EQ(2, parser.lookup("Rm-4"));
    EXPECT_EQ(-4, parser.number());
    EXPECT_EQ(0, parser.lookup("TB"));
}
