// The printed summary of an index: the lines of a new version-500 index
// and of one that does not open.
#include "index/viewindexinfo.h"

#include "indexerfixture.h"

#include "objects/messages/datetime.h"

#include <gtest/gtest.h>

#include <string>

using namespace indexerfixture;

namespace {

TEST_F(IndexerTest, TheSummaryOfANewIndex)
{
    makeIndex();
    ViewIndexInfo view;
    ASSERT_EQ(view.read(nullptr, folder.c_str()), 0);
    XString line(512);
    view.getLine(1, line);
    EXPECT_STREQ(line.c_str(), " Type:       Case-insensitive Accent-insensitive  (absolute paths)");
    view.getLine(2, line);
    EXPECT_EQ(std::string(line.c_str()), " Directory:  " + folder + std::string(folder.size() < 40 ? 40 - folder.size() : 0, ' '));
    view.getLine(6, line);
    // The noise words are keys of a new index.
    EXPECT_STREQ(line.c_str(), " Version:    Textrova  5.00             Total words:           127");
    // Never compressed: the text of time 0.
    DateTime zero;
    zero.fromTimeT(0);
    char text[40];
    zero.formatPattern(text, sizeof text, "H:Ma w d O y");
    view.getLine(5, line);
    EXPECT_EQ(std::string(line.c_str()).substr(0, 13 + std::string(text).size()), std::string(" Compressed: ") + text);
    EXPECT_NE(std::string(line.c_str()).find("Total documents:         0"), std::string::npos);
    view.getLine(8, line);
    EXPECT_STREQ(line.c_str(), "???????");
}

TEST_F(IndexerTest, TheSummaryOfAnIndexThatDoesNotOpen)
{
    ViewIndexInfo view;
    EXPECT_EQ(view.read(nullptr, dir.file("nothing").c_str()), -1);
    XString line(512);
    view.getLine(1, line);
    EXPECT_STREQ(line.c_str(), "[Unable to access index]");
    view.getLine(3, line);
    EXPECT_STREQ(line.c_str(), "");
    EXPECT_EQ(view.read("No such index", nullptr), -1);
}

} // namespace
