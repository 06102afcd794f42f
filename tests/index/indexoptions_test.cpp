// What the index code reads of the options: the stand-in's defaults, an
// installed implementation, and the tuning values hidden in a text.
#include "index/indexoptions.h"

#include "index/indexdefaults.h"

#include <gtest/gtest.h>

namespace {

TEST(IndexOptions, TheStandInHoldsTheDefaultsUntilOptionsAreInstalled)
{
    // Comparing addresses shows that the very default object is handed out, not an equal copy.
    EXPECT_EQ(&indexOptions(), &defaultIndexOptions());
    EXPECT_EQ(indexOptions().binaryFiles(), 2);
    EXPECT_EQ(indexOptions().indexNumbers(), 1);
    EXPECT_EQ(indexOptions().maxWordLength(), 32);
    int32_t value = 11;
    // A key that is not found must leave the caller's number alone, so the 11 set beforehand has
    // to come back.
    indexOptions().getNumberAfter("cibs=", value);
    EXPECT_EQ(value, 11);

    DefaultIndexOptions own;
    own.setMaxWordLength(12);
    own.setTuningText("mem 640");
    setIndexOptions(&own);
    EXPECT_EQ(indexOptions().maxWordLength(), 12);
    indexOptions().getNumberAfter("mem", value);
    EXPECT_EQ(value, 640);
    // Null brings the defaults back. It must happen before own leaves scope, or later calls would
    // reach a dead object.
    setIndexOptions(nullptr);
    EXPECT_EQ(&indexOptions(), &defaultIndexOptions());
}

TEST(IndexOptions, TuningValuesFollowTheirKeys)
{
    struct Case {
        const char *text;
        const char *key;
        bool found;
        int32_t value;
    };
    // Blanks and tabs before the number are skipped and reading ends at the first character that
    // is no digit, so "12x" gives 12. A key without a number counts as found with 0, numbers too
    // large for 32 bits stop at the nearest limit, the first of two equal keys wins, and case
    // matters.
    const Case cases[] = {
        {"joe cibs=4000", "cibs=", true, 4000},
        {"cibs=  \t 12x", "cibs=", true, 12},
        {"mem64", "mem", true, 64},
        {"mem", "mem", true, 0},
        {"memory", "mem", true, 0},
        {"MergeNW=-7", "MergeNW=", true, -7},
        {"MergeNW=+7", "MergeNW=", true, 7},
        {"MergeNR=99999999999999", "MergeNR=", true, 2147483647},
        {"MergeNR=-99999999999999", "MergeNR=", true, -2147483647 - 1},
        {"a=1 a=2", "a=", true, 1},
        {"CIBS=5", "cibs=", false, -1},
        {"", "cibs=", false, -1},
        {"cibs=5", "", false, -1},
        {nullptr, "cibs=", false, -1},
    };
    for (const Case &c : cases) {
        // No row that is found expects -1, so a -1 left over means the value was not written.
        int32_t value = -1;
        EXPECT_EQ(numberAfter(c.text, c.key, value), c.found) << (c.text ? c.text : "(null)");
        EXPECT_EQ(value, c.value) << (c.text ? c.text : "(null)");
    }
}

TEST(IndexDefaults, StartWithTheEngineNames)
{
    EXPECT_STREQ(indexDefaults().userName, "no user specified");
    EXPECT_STREQ(indexDefaults().noiseListName, "TEXTROVA.NOI");
    EXPECT_STREQ(indexDefaults().indexTag, "Textrova_5");
    EXPECT_EQ(indexDefaults().relativePaths, 0);
}

}  // namespace
