// Switching the process-wide index library remembers the library in the
// option set only when the switch succeeded.
#include "api/indexlibraryselection.h"

#include "api/useroptions.h"
#include "fakehost.h"
#include "index/indexlibrary.h"
#include "io/iotestdir.h"
#include "objects/setup/workfilename.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>

namespace {

// Both tests work on process-wide state: createIndexLibrary and selectIndexLibrary switch the
// library that indexLibrary() returns and the name kept in userOptions(). The fixture points the
// home and work folders into a scratch folder and resets the option set, so no earlier choice of
// library leaks in. The first test follows a new library's name into the saved options file and
// back through a second UserOptions, then switches between two libraries. The second makes four
// failing calls and checks that name and library stand.
std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class IndexLibrarySelectionTest : public testing::Test {
protected:
    void SetUp() override
    {
        mkdir(dir_.file("work").c_str(), 0700);
        mkdir(dir_.file("home").c_str(), 0700);
        ASSERT_EQ(setFolders(dir_.file("home").c_str(), dir_.file("work").c_str()), 0);
        userOptions().setAllDefaults();
    }
    // The folders are process-wide, so they are cleared here, before the destruction of dir_ that
    // follows TearDown.
    void TearDown() override { setFolders(nullptr, nullptr); }

    IoTestDir dir_;
    FakeHost host_;
};

TEST_F(IndexLibrarySelectionTest, ACreatedLibraryIsSelectedAndRememberedAcrossASave)
{
    const std::string first = dir_.file("first.ilb");
    ASSERT_EQ(createIndexLibrary(first.c_str()), 0);
    EXPECT_EQ(userOptions().indexLibrary, first.c_str());
    ASSERT_EQ(indexLibrary().addIndex("Letters", dir_.file("letters").c_str()), 0);

    // The saved options name the library; a fresh set reads the name back.
    const std::string saved = readFile(WorkFilename(kFileOptions).c_str());
    EXPECT_NE(saved.find(first), std::string::npos);
    UserOptions back;
    ASSERT_EQ(back.load(), 0);
    EXPECT_EQ(back.indexLibrary, first.c_str());

    // Another library, then the first again: its entry is there.
    const std::string second = dir_.file("second.ilb");
    ASSERT_EQ(createIndexLibrary(second.c_str()), 0);
    // The second library must not know the entry; otherwise finding it after the next switch would
    // not prove that the first library was opened again.
    EXPECT_EQ(indexLibrary().findName("Letters"), -1);
    ASSERT_EQ(selectIndexLibrary(first.c_str()), 0);
    EXPECT_EQ(userOptions().indexLibrary, first.c_str());
    EXPECT_GE(indexLibrary().findName("Letters"), 0);
}

TEST_F(IndexLibrarySelectionTest, AFailedSwitchLeavesLibraryAndOptionAlone)
{
    const std::string first = dir_.file("first.ilb");
    ASSERT_EQ(createIndexLibrary(first.c_str()), 0);
    // The folder "nowhere" is not made, so a file in it can be neither opened nor created.
    const std::string missing = dir_.file("nowhere/none.ilb");
    EXPECT_EQ(selectIndexLibrary(missing.c_str()), -1);
    EXPECT_EQ(createIndexLibrary(missing.c_str()), -1);
    EXPECT_EQ(selectIndexLibrary(nullptr), -1);
    EXPECT_EQ(createIndexLibrary(nullptr), -1);
    EXPECT_EQ(userOptions().indexLibrary, first.c_str());
    EXPECT_STREQ(indexLibrary().fileName(), first.c_str());
}

}  // namespace
