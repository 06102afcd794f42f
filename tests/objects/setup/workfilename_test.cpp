#include "objects/setup/workfilename.h"

#include "fakehost.h"
#include "io/iotestdir.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class WorkFilenameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        work_ = dir_.path() + "/W";
        home_ = dir_.path() + "/H";
        ::mkdir(work_.c_str(), 0700);
        ::mkdir(home_.c_str(), 0700);
        ASSERT_EQ(setFolders(home_.c_str(), work_.c_str()), 0);
    }
    void TearDown() override { setFolders(nullptr, nullptr); }

    IoTestDir dir_;
    std::string work_;
    std::string home_;
};

TEST_F(WorkFilenameTest, NamesByTypeInBothFolders)
{
    EXPECT_EQ(std::string(WorkFilename(kFileOptions).c_str()), work_ + "/OPTIONS.DAT");
    EXPECT_EQ(std::string(HomeFilename(kFileOptions).c_str()), home_ + "/OPTIONS.DAT");
    EXPECT_EQ(std::string(WorkFilename(kFileSearchResults, 3).c_str()), work_ + "/SRCH3.SRS");
    EXPECT_EQ(std::string(WorkFilename(kFileViewTemp, 0x1a2b).c_str()), work_ + "/~TXV1a2b.TMP");
    // The set-up's "~TX*.TMP" clean-up must find a leftover of this one.
    EXPECT_EQ(std::string(WorkFilename(kFileRetrievedTemp).c_str()), work_ + "/~TXSRT.TMP");
    EXPECT_EQ(std::string(WorkFilename("a.txt").c_str()), work_ + "/a.txt");
    EXPECT_STREQ(WorkFilename("/abs/a.txt").c_str(), "/abs/a.txt");
    EXPECT_EQ(std::string(HomeFilename("b.txt").c_str()), home_ + "/b.txt");
    EXPECT_TRUE(hasWorkFolder());
    EXPECT_STREQ(workFolder(), work_.c_str());
    EXPECT_STREQ(homeFolder(), home_.c_str());
}

TEST_F(WorkFilenameTest, UnknownTypesAndMissingFolders)
{
    FakeHost host;
    XString name("kept");
    EXPECT_EQ(nameForType(77, name), -1);
    EXPECT_EQ(name, "kept");
    ASSERT_FALSE(host.messages().empty());
    EXPECT_NE(host.last().text().find("Unable to find name for type 77"), std::string::npos);
    EXPECT_TRUE(WorkFilename(77).isEmpty());

    setFolders(home_.c_str(), "  ");
    EXPECT_FALSE(hasWorkFolder());
    EXPECT_TRUE(WorkFilename("plain.txt").isEmpty());
    EXPECT_STREQ(WorkFilename("rel/x.txt").c_str(), "rel/x.txt");
    EXPECT_TRUE(WorkFilename(kFileOptions).isEmpty());
    setFolders(nullptr, nullptr);
    EXPECT_STREQ(HomeFilename("plain.txt").c_str(), "plain.txt") << "never emptied";
    const std::string tooLong(600, 'x');
    EXPECT_EQ(setFolders(tooLong.c_str(), "/w"), -1);
}

TEST_F(WorkFilenameTest, NamesCanBeReplaced)
{
    ASSERT_EQ(setNameForType(kFileAlphabet, "GERMAN.ABC"), 0);
    EXPECT_EQ(std::string(WorkFilename(kFileAlphabet).c_str()), work_ + "/GERMAN.ABC");
    // A name set from outside is a template for our own filler, never a
    // printf format.
    ASSERT_EQ(setNameForType(kFileAlphabet, "X%s%n%d.ABC"), 0);
    XString name;
    ASSERT_EQ(nameForType(kFileAlphabet, name, 5), 0);
    setNameForType(kFileAlphabet, "ENGLISH.ABC");
    EXPECT_EQ(setNameForType(77, "A"), -1);
}

TEST_F(WorkFilenameTest, NumberedNamesCycle)
{
    int32_t counter = 4;
    NumberedFilename first(kFileSearchResults, counter, 5);
    EXPECT_EQ(counter, 0) << "counter 4 of 5 steps to 0";
    EXPECT_EQ(std::string(first.c_str()), work_ + "/SRCH0.SRS");

    // An existing file is deleted and its name reused.
    dir_.write("W/SRCH1.SRS", "old");
    NumberedFilename second(kFileSearchResults, counter, 5);
    EXPECT_EQ(counter, 1);
    EXPECT_EQ(std::string(second.c_str()), work_ + "/SRCH1.SRS");
    EXPECT_FALSE(second.exists());

    // A pattern formatted with the number.
    counter = 0;
    NumberedFilename third("RUN%d.LOG  ", counter, 3);
    EXPECT_EQ(std::string(third.c_str()), work_ + "/RUN1.LOG");
}

TEST_F(WorkFilenameTest, NumberedNamesNeverDeleteOutsideTheWorkFolder)
{
    const std::string outside = dir_.write("victim1.txt", "keep me");
    dir_.write("victim2.txt", "keep me");
    int32_t counter = 0;
    NumberedFilename absolute((dir_.path() + "/victim%d.txt").c_str(), counter, 2);
    EXPECT_EQ(dir_.read("victim1.txt"), "keep me");
    EXPECT_EQ(dir_.read("victim2.txt"), "keep me");
    EXPECT_FALSE(absolute.exists()) << "a fresh name is made instead";

    counter = 0;
    NumberedFilename relative("../victim%d.txt", counter, 2);
    EXPECT_EQ(dir_.read("victim1.txt"), "keep me");

    // Through a link inside the work folder that leads out of it.
    ASSERT_EQ(::symlink(dir_.path().c_str(), (work_ + "/link").c_str()), 0);
    counter = 0;
    NumberedFilename linked("link/victim%d.txt", counter, 2);
    EXPECT_EQ(dir_.read("victim1.txt"), "keep me");
    EXPECT_EQ(dir_.read("victim2.txt"), "keep me");

    EXPECT_TRUE(isInsideWorkFolder((work_ + "/x").c_str()));
    EXPECT_TRUE(isInsideWorkFolder("x"));
    EXPECT_FALSE(isInsideWorkFolder(work_.c_str()));
    EXPECT_FALSE(isInsideWorkFolder((work_ + "/../x").c_str()));
    // A sibling whose name begins with the work folder's is outside.
    ASSERT_EQ(::mkdir((work_ + "2").c_str(), 0700), 0);
    EXPECT_FALSE(isInsideWorkFolder((work_ + "2/x").c_str()));
    (void)outside;
}

TEST_F(WorkFilenameTest, NumberedNamesWhenNothingCanBeHad)
{
    // Every name of the cycle is a folder, which cannot be deleted.
    for (int i = 0; i < 3; ++i)
        ::mkdir((work_ + "/RPT" + std::to_string(i) + ".SRP").c_str(), 0700);
    int32_t counter = 0;
    NumberedFilename name(kFileReport, counter, 3);
    EXPECT_FALSE(name.isEmpty());
    EXPECT_FALSE(name.exists());
    EXPECT_NE(std::string(name.c_str()).find(work_ + "/RPT4"), std::string::npos) << name.c_str();

    setFolders(home_.c_str(), nullptr);
    NumberedFilename none(kFileReport, counter, 3);
    EXPECT_TRUE(none.isEmpty());
    int32_t zero = 0;
    setFolders(home_.c_str(), work_.c_str());
    NumberedFilename noCount(kFileReport, zero, 0);
    EXPECT_FALSE(noCount.isEmpty());
}

TEST_F(WorkFilenameTest, TheDebugLogListsTheFolders)
{
    dir_.write("W/marker.dat", "m");
    dir_.write("H/shipped.dat", "s");
    const std::string log = dir_.file("debug.log");
    ASSERT_EQ(debugLogOpen(log.c_str(), 0), 0);
    debugLogDirectories(nullptr, nullptr);
    debugLogStop();
    const std::string text = dir_.read("debug.log");
    EXPECT_NE(text.find("Work directory: " + work_), std::string::npos);
    EXPECT_NE(text.find("Home directory: " + home_), std::string::npos);
    EXPECT_NE(text.find("marker.dat"), std::string::npos);
    EXPECT_NE(text.find("shipped.dat"), std::string::npos);
}

}  // namespace
