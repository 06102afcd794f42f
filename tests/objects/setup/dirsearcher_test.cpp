/*
 * Runs DirSearcher over small trees built on the spot, once through listFolder(), which writes
 * paths to a stream, and once through start() and findNext(), which deliver one path at a time.
 * The include pattern is added before either walk begins.
 */
#include "objects/setup/dirsearcher.h"

#include "io/iotestdir.h"
#include "objects/setup/findlisting.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

TEST(DirSearcher, DepthLimit)
{
    IoTestDir dir;
    std::string folder = realPath(dir.path());
    const std::string root = folder;
    // File f0 lies directly in the root and f24 under 24 nested folders, deeper than the walker
    // may go.
    for (int level = 0; level < 25; ++level) {
        std::ofstream(folder + "/f" + std::to_string(level) + ".txt") << level;
        folder += "/d";
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    }
    DirSearcher searcher(nullptr);
    searcher.addInclude("*");
    std::ostringstream out;
    int32_t count = 0, bytes = 0;
    searcher.listFolder(out, (root + "<+>").c_str(), 0, count, bytes);
    EXPECT_EQ(count, DirSearcher::kMaxLevels);
    std::set<std::string> want;
    // find counts the root's own entries as depth 1, so a limit of 20 covers f0 to f19, one file
    // per level.
    for (const std::string &p : runFind("'" + root + "' -maxdepth 20 -type f"))
        want.insert(p);
    const std::vector<std::string> got = lines(out.str());
    EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), want);
    // The other recursion mark.
    std::ostringstream again;
    // listFolder() adds to the count it is given, so a second run must start from zero.
    count = 0;
    searcher.listFolder(again, (root + "\"+\"").c_str(), 0, count, bytes);
    EXPECT_EQ(count, DirSearcher::kMaxLevels);
}

TEST(DirSearcher, SpecialFilesAreLeftOut)
{
    IoTestDir dir;
    const std::string root = realPath(dir.path());
    std::ofstream(root + "/plain.txt") << "p";
    ASSERT_EQ(::mkfifo((root + "/pipe.txt").c_str(), 0600), 0);
    ASSERT_EQ(::symlink((root + "/plain.txt").c_str(), (root + "/link.txt").c_str()), 0);
    ASSERT_EQ(::symlink((root + "/gone").c_str(), (root + "/dangling.txt").c_str()), 0);
    std::ofstream(root + "/blank ") << "b";
    DirSearcher searcher(nullptr);
    searcher.addInclude("*");
    std::vector<std::string> found;
    for (int r = searcher.start(root.c_str()); r == 0; r = searcher.findNext())
        found.push_back(searcher.getPath().c_str());
    // The link to a regular file is followed and kept under its own name. The pipe, the dangling
    // link and the name ending in a blank are left out. Comparing vectors also fixes the order.
    EXPECT_EQ(found, (std::vector<std::string>{root + "/link.txt", root + "/plain.txt"}));
    // A missing folder, an empty name and a null pointer are all refused with -1.
    EXPECT_EQ(searcher.start((root + "/none").c_str()), -1);
    EXPECT_EQ(searcher.start(""), -1);
    EXPECT_EQ(searcher.start(nullptr), -1);
}

}  // namespace
