// Directory enumeration, single-path questions and the folder functions.
#include "io/filefinder.h"

#include "io/file.h"
#include "io/fileops.h"
#include "io/filelog.h"
#include "io/iotestdir.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Drops the log message; installed where a test expects failures that would be logged.
void quiet(const char *) {}

// Collects the names of a search already begun: first is the result of findFirst or findFirstAll,
// and the finder then stands on the first entry. A failed start gives an empty list.
std::vector<std::string> names(FileFinder &finder, int first)
{
    std::vector<std::string> found;
    for (int r = first; r == 0; r = finder.findNext())
        found.emplace_back(finder.current().name.c_str());
    return found;
}

TEST(FileFinderTest, FilesFoldersAndPatterns)
{
    setFileLogSink(quiet);
    IoTestDir dir;
    dir.write("b.txt", "12345");
    dir.write("A.TXT", "1");
    dir.write(".hidden.txt", "");
    dir.write("c.dat", "");
    mkdir(dir.file("sub").c_str(), 0700);

    FileFinder finder;
    // The pattern ignores case, so "*.txt" finds A.TXT, and names starting with a dot are not
    // hidden. Entries come sorted by byte value: '.' before 'A' before 'b'.
    EXPECT_EQ(names(finder, finder.findFirst((dir.path() + "/*.txt").c_str())),
              (std::vector<std::string>{".hidden.txt", "A.TXT", "b.txt"}));
    ASSERT_EQ(finder.findFirst((dir.path() + "/b.*").c_str()), 0);
    EXPECT_EQ(finder.size(), 5u);
    EXPECT_FALSE(finder.isFolder());
    XString path;
    finder.getPath(path);
    EXPECT_EQ(std::string(path.c_str()), dir.file("b.txt"));
    // Only one entry matches. Once the search has run out, asking again keeps returning -1 instead
    // of starting over.
    EXPECT_EQ(finder.findNext(), -1);
    EXPECT_EQ(finder.findNext(), -1);

    // findFirst passes over folders, so "sub" is absent here; findFirstAll below lists it, with
    // "." and ".." as well.
    EXPECT_EQ(names(finder, finder.findFirst((dir.path() + "/*.*").c_str())),
              (std::vector<std::string>{".hidden.txt", "A.TXT", "b.txt", "c.dat"}));
    EXPECT_EQ(names(finder, finder.findFirstAll((dir.path() + "/*").c_str())),
              (std::vector<std::string>{".", "..", ".hidden.txt", "A.TXT", "b.txt", "c.dat", "sub"}));
    // No match and a missing folder give the same result, -1.
    EXPECT_EQ(finder.findFirst((dir.path() + "/*.none").c_str()), -1);
    EXPECT_EQ(finder.findFirst((dir.path() + "/missing/*").c_str()), -1);
}

TEST(FileFinderTest, OnlySubfolders)
{
    IoTestDir dir;
    mkdir(dir.file("one").c_str(), 0700);
    mkdir(dir.file("two").c_str(), 0700);
    FileFinder finder;
    // The folder isn't empty, but it holds only folders, and findFirst reports files alone.
    EXPECT_EQ(finder.findFirst((dir.path() + "/*").c_str()), -1);
    ASSERT_EQ(finder.findFirstAll((dir.path() + "/*").c_str()), 0);
    int count = 0;
    // findFirstAll already stands on an entry, so the body has to run before the first findNext.
    do {
        EXPECT_TRUE(finder.isFolder());
        ++count;
    } while (finder.findNext() == 0);
    // The two folders made above plus "." and "..".
    EXPECT_EQ(count, 4);
    // Sorting puts "." first, so a caller that walks down a tree meets the dot entries before real
    // folders and must skip them, or it would go round in circles.
    ASSERT_EQ(finder.findFirstAll((dir.path() + "/*").c_str()), 0);
    EXPECT_TRUE(finder.isDotEntry());
}

TEST(FileFinderTest, SinglePaths)
{
    IoTestDir dir;
    dir.write("File.txt", "abc");
    EXPECT_TRUE(fileExists(dir.file("File.txt").c_str()));
    // Single paths are matched with their case, unlike the patterns of a search.
    EXPECT_FALSE(fileExists(dir.file("file.txt").c_str()));  // exact name
    // A folder counts as existing too; fileExists doesn't tell the two apart.
    EXPECT_TRUE(fileExists(dir.path().c_str()));
    EXPECT_FALSE(fileExists(dir.file("none").c_str()));
    EXPECT_FALSE(fileExists(nullptr));
    FindFileInfo info;
    ASSERT_EQ(FileFinder::getFileInfo(dir.file("File.txt").c_str(), info), 0);
    EXPECT_EQ(info.size, 3u);
    EXPECT_STREQ(info.name.c_str(), "File.txt");
    EXPECT_EQ(info.folder, 0);
    EXPECT_EQ(FileFinder::getFileInfo(dir.file("none").c_str(), info), -1);
}

TEST(FileOpsTest, FolderFunctions)
{
    setFileLogSink(quiet);
    IoTestDir dir;
    const std::string deep = dir.file("a/b/c");
    // None of a, a/b and a/b/c exists yet; one call makes all three. The second call shows that a
    // folder already there is a success.
    EXPECT_EQ(makeDirectories(deep.c_str()), 0);
    EXPECT_TRUE(isDirectory(deep.c_str()));
    EXPECT_EQ(makeDirectories(deep.c_str()), 0);
    EXPECT_TRUE(isDirectory("/"));
    EXPECT_FALSE(isDirectory(dir.file("none").c_str()));

    dir.write("a/b/c/f", "12345");
    EXPECT_EQ(fileSize(dir.file("a/b/c/f").c_str()), 5);
    // A folder has no file size; it gives -1 just as a missing file does.
    EXPECT_EQ(fileSize(deep.c_str()), -1);
    EXPECT_EQ(fileSize(dir.file("none").c_str()), -1);
    // Reads like a yes-or-no question, but returns 0 for yes and -1 for no, so it can't be used
    // directly as a condition.
    EXPECT_EQ(canOpen(dir.file("a/b/c/f").c_str()), 0);
    EXPECT_EQ(canOpen(dir.file("none").c_str()), -1);

    EXPECT_EQ(removeDirectory(deep.c_str()), -1);  // holds a file
    EXPECT_EQ(deleteFile(dir.file("a/b/c/f").c_str()), 0);
    EXPECT_EQ(deleteFile(dir.file("a/b/c/f").c_str()), -1);
    // Works only now that the file inside is gone.
    EXPECT_EQ(removeDirectory(deep.c_str()), 0);
    EXPECT_FALSE(isDirectory(deep.c_str()));

    EXPECT_GT(freeDiskSpaceK(dir.path().c_str()), 0);
    // No part of "not/yet/made" exists, yet the free space is found, so a caller can ask before it
    // makes the folder.
    EXPECT_GT(freeDiskSpace(dir.file("not/yet/made").c_str()), 0);

    dir.write("t", "x");
    EXPECT_EQ(touchFile(dir.file("t").c_str()), 0);
    // Touching doesn't create a file: a missing one is an error.
    EXPECT_EQ(touchFile(dir.file("none").c_str()), -1);
}

}  // namespace
