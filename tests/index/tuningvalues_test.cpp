/*
 * Checks how the tuning text of the index options becomes numbers: sizes are held to a range, mem
 * becomes a flag, and the merge switches read as 0 whatever the text says. A table of texts covers
 * the ranges; a second test looks in the log for the ignored switches.
 */
#include "index/tuningvalues.h"

#include "index/indexoptions.h"
#include "fakehost.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    const char *text;
    int32_t memCheck;
    int32_t citeTableBytes;
    // Tells a given size from the default: cibs=99999999 is cut to 1048576 and is set, while
    // cibs=0 gives the same size unset.
    bool citeTableSizeSet;
};

TEST(TuningValues, AreHeldToTheirSoundRanges)
{
    // Nonzero sizes are held to 400 through 1048576, so 2 and -7 both give 400. A nonzero mem,
    // even -3, gives 1, and blanks before a number are skipped.
    const Case cases[] = {
        {"", 0, 1048576, false},
        {"%USER% cibs=4000", 0, 4000, true},
        {"cibs=0 mem 0", 0, 1048576, false},
        {"cibs=2 mem5", 1, 400, true},
        {"cibs=3", 0, 400, true},
        {"cibs=-7 mem -3", 1, 400, true},
        {"cibs=400", 0, 400, true},
        {"cibs=99999999", 0, 1048576, true},
        {"cibs=1048576 mem1", 1, 1048576, true},
        {"cibs= 2000 mem  1", 1, 2000, true},
    };
    DefaultIndexOptions options;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        options.setTuningText(c.text);
        const TuningValues v = readTuningValues(options);
        EXPECT_EQ(v.memCheck, c.memCheck);
        EXPECT_EQ(v.citeTableBytes, c.citeTableBytes);
        EXPECT_EQ(v.citeTableSizeSet, c.citeTableSizeSet);
        EXPECT_EQ(v.mergeNoWords, 0);
        EXPECT_EQ(v.mergeNoReferences, 0);
        EXPECT_EQ(v.mergeNoWrites, 0);
    }
}

TEST(TuningValues, MergeSwitchesReadAsZeroAndTheLogNamesThoseSet)
{
    FakeHost host;
    DefaultIndexOptions options;
    // One switch is 0 among nonzero ones, to show that only the nonzero ones are logged.
    options.setTuningText("MergeNW=1 MergeNR=0 MergeBW=7 mem5 cibs=2");
    const TuningValues v = readTuningValues(options);
    EXPECT_EQ(v.mergeNoWords, 0);
    EXPECT_EQ(v.mergeNoReferences, 0);
    EXPECT_EQ(v.mergeNoWrites, 0);
    EXPECT_EQ(v.memCheck, 1);
    EXPECT_EQ(v.citeTableBytes, 400);
    std::string log;
    for (const std::string &line : host.logLines())
        log += line + "\n";
    EXPECT_NE(log.find("MergeNW= ignored"), std::string::npos) << log;
    EXPECT_NE(log.find("MergeBW= ignored"), std::string::npos) << log;
    EXPECT_EQ(log.find("MergeNR="), std::string::npos) << "a switch at 0 is not named";
}

} // namespace
