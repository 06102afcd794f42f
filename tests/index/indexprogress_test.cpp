/*
 * Sets texts and counters on a progress object and checks what a host would read from its base
 * record: the texts through plain pointers, then the percentage, the merge step, the byte counters
 * and the disk space. The counters are worked through in one sequence on one object, so each check
 * there builds on the values left by the one before.
 */
#include "index/indexprogress.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(IndexProgressTest, PointersShowTheCurrentTextsAfterEveryChange)
{
    IndexProgress p;
    const trvIndexProgressInfo &pub = p;
    p.setFileName("a.txt");
    p.setFileLocation("/docs");
    p.setFileType("Ascii");
    p.setFileInfoText("why");
    p.setIndex("Mine", "/srv/index");
    EXPECT_STREQ(pub.fileName, "a.txt");
    EXPECT_STREQ(pub.fileLocation, "/docs");
    EXPECT_STREQ(pub.fileType, "Ascii");
    EXPECT_STREQ(pub.fileInfoText, "why");
    EXPECT_STREQ(pub.indexName, "Mine");
    EXPECT_STREQ(pub.indexPath, "/srv/index");
    // The root is derived from the path: "/srv/index" gives "/".
    EXPECT_STREQ(pub.indexRoot, "/");
    p.setFileName("b.txt");
    EXPECT_STREQ(pub.fileName, "b.txt");
    p.docsDone = 4;
    p.mergeTrackCount = 3;
    p.clear();
    EXPECT_EQ(p.docsDone, 0);
    EXPECT_EQ(p.mergeTrackCount, 0);
    EXPECT_STREQ(pub.fileName, "");
    EXPECT_STREQ(pub.indexPath, "");
    p.setFileName(nullptr);
    EXPECT_STREQ(pub.fileName, "");
    p.setFileType("Text");
    EXPECT_STREQ(pub.fileType, "Text");
}

TEST(IndexProgressTest, PercentMergeAndSaturation)
{
    IndexProgress p;
    p.bytesToIndex = 1000;
    p.bytesDone = 1000;
    p.bytesAtLastMerge = 0;
    p.mergePercent = 50;
    p.computePercent();
    // All 1000 bytes are read but the merge is half done, so the figure stays below 100.
    EXPECT_EQ(p.percentDone, 85);

    p.step = 4;
    p.mergePercent = 30;
    p.beginMerge();
    EXPECT_EQ(p.step, 5);
    EXPECT_EQ(p.mergePercent, 0);
    // Ending at 4 from 6 shows that the step is not merely counted back by one.
    p.step = 6;
    p.endMerge();
    EXPECT_EQ(p.step, 4);
    EXPECT_EQ(p.bytesAtLastMerge, 1000u);

    p.bytesDone = 0;
    p.addBytesDone(2000000000);
    p.addBytesDone(2000000000);
    // The sum of 4000000000 would fit an unsigned 32-bit field, yet the counter stops at the
    // signed limit.
    EXPECT_EQ(p.bytesDone, 2147483647u);
    // The low 32 bits of this amount are all zero, so a shortened value would add nothing.
    p.addBytesToIndex(int64_t(5) << 32);
    EXPECT_EQ(p.bytesToIndex, 2147483647u);
    p.addBytesDone(-5);
    EXPECT_EQ(p.bytesDone, 2147483642u);
}

TEST(IndexProgressTest, DiskSpaceFigures)
{
    IndexProgress p;
    p.setIndex("x", "/tmp");
    EXPECT_GT(p.freeDiskKB, 0u);
    // The byte figure is capped because large disks overflow 32 bits: 4194304 KB times 1024 would
    // wrap to 0.
    if (p.freeDiskKB > 2000000u)
        EXPECT_EQ(p.freeDiskBytes, 0x70000000u);
    else
        EXPECT_EQ(p.freeDiskBytes, p.freeDiskKB * 1024u);
}

} // namespace
