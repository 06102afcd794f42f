// Path parts, absolute and relative forms, roots, extensions and numbered
// names of XFilename and the C-string path functions.
#include "objects/strings/xfilename.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

// One row for both directions: expected is what comes out when path is joined to base, or is
// expressed relative to it.
struct PathCase {
    const char *base;
    const char *path;
    const char *expected;
};

TEST(PathFunctions, MakeAbsolutePath)
{
    // Surplus ".." steps stop at the root: "/A/B" with "../../../z" gives "/z". On a network share
    // the stop is the share itself, so "//srv/share/dir" with "../../x" gives "//srv/share/x". The
    // ".." steps inside the base are resolved as well.
    const PathCase cases[] = {
        {"/A/B", "../C/x.txt", "/A/C/x.txt"},
        {"/A/B", "./x.txt", "/A/B/x.txt"},
        {"/A/B", "x.txt", "/A/B/x.txt"},
        {"/A/B", "../../../z", "/z"},
        {"/A/B/", "sub//deeper/", "/A/B/sub/deeper"},
        {"/A/B", "/D/y", "/D/y"},              // rooted: unchanged
        {"/A/B", "//srv/sh/f", "//srv/sh/f"},  // network share: unchanged
        {"", "rel/x", "rel/x"},                // blank base: unchanged
        {"   ", "rel/x", "rel/x"},
        {"/", "x", "/x"},
        {"/", "..", "/"},
        {"//srv/share/dir", "../../x", "//srv/share/x"},
        {"/A/B/../C", "x", "/A/C/x"},
        {"/A/B", "x/../y", "/A/B/x/../y"},     // only leading ".." resolve
    };
    for (const PathCase &c : cases) {
        char out[512];
        // The trace names the row, which the shared assertion lines cannot show.
        SCOPED_TRACE(std::string(c.base) + " + " + c.path);
        ASSERT_EQ(makeAbsolutePath(out, sizeof out, c.base, c.path), 0);
        EXPECT_STREQ(out, c.expected);
    }
}

TEST(PathFunctions, MakeRelativePath)
{
    // Each base folder that the target does not share costs one "..": "/A/B" and "/x" have just
    // the root in common, which gives "../../x". A share cannot be reached from "/A/B" by such
    // steps, so it comes back unchanged.
    const PathCase cases[] = {
        {"/A/B", "/A/C/x.txt", "../C/x.txt"},
        {"/A/B", "/A/B", "."},
        {"/A/B", "/A/B/", "."},
        {"/A/B", "/A/B/c/d.txt", "c/d.txt"},
        {"/A/B", "/x", "../../x"},
        {"/", "/x/y", "x/y"},
        // The file system tells case apart: these are different folders.
        {"/A/B", "/a/b", "../../a/b"},
        {"/A/B", "//srv/sh/x", "//srv/sh/x"},
    };
    for (const PathCase &c : cases) {
        char out[512];
        SCOPED_TRACE(std::string(c.base) + " -> " + c.path);
        ASSERT_EQ(makeRelativePath(out, sizeof out, c.base, c.path), 0);
        EXPECT_STREQ(out, c.expected);
    }
}

TEST(PathFunctions, RelativeAndAbsoluteAreInverse)
{
    const char *bases[] = {"/data/index/main", "/data", "/"};
    // The pairs include a target equal to its base, whose relative form is ".", and a target above
    // its base, so "." and ".." must both resolve on the way back.
    const char *targets[] = {"/data/index/main/docs/a.txt", "/data/other/b.txt", "/c", "/data"};
    for (const char *base : bases)
        for (const char *target : targets) {
            char relative[512], absolute[512];
            ASSERT_EQ(makeRelativePath(relative, sizeof relative, base, target), 0);
            ASSERT_EQ(makeAbsolutePath(absolute, sizeof absolute, base, relative), 0);
            EXPECT_STREQ(absolute, target) << base << " " << relative;
        }
}

TEST(PathFunctions, ResultsThatDoNotFitAreRefusedNotCut)
{
    // The first result, "/A/B/longer-name.txt", has 20 characters and cannot fit 12 bytes. A
    // refused call leaves an empty string, since a shortened path could name a different file.
    char small[12];
    EXPECT_EQ(makeAbsolutePath(small, sizeof small, "/A/B", "longer-name.txt"), -1);
    EXPECT_STREQ(small, "");
    EXPECT_EQ(makeAbsolutePath(small, sizeof small, "/A", "/rooted/but/long"), -1);
    EXPECT_STREQ(small, "");
    EXPECT_EQ(makeRelativePath(small, sizeof small, "/A", "/B/a-long-target"), -1);
    EXPECT_STREQ(small, "");
    // The 1024-byte buffer could hold this result, so the refusal comes from a limit on the path
    // length and not from the output size.
    const std::string huge(600, 'x');
    char out[1024];
    EXPECT_EQ(makeAbsolutePath(out, sizeof out, "/A", huge.c_str()), -1);
    EXPECT_EQ(makeRelativePath(out, sizeof out, "/A", ("/" + huge).c_str()), -1);
}

TEST(PathFunctions, RelativePathsUseTheCurrentFolder)
{
    char cwd[512];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    char out[512];
    ASSERT_EQ(makeAbsolutePath(out, sizeof out, ".", "x"), 0);
    // In the root folder cwd already ends in a slash, and adding "/x" would double it.
    EXPECT_EQ(std::string(out), std::string(cwd) + (std::string(cwd) == "/" ? "x" : "/x"));
    // makeFullPath() resolves the inner ".." too, whereas makeAbsolutePath() keeps "x/../y" as it
    // is.
    XFilename name("sub/../y");
    ASSERT_EQ(name.makeFullPath(), 0);
    EXPECT_EQ(std::string(name.c_str()), std::string(cwd) + (std::string(cwd) == "/" ? "y" : "/y"));
}

TEST(PathFunctions, RootsAndComparison)
{
    EXPECT_TRUE(isUNCPath("//srv/share"));
    EXPECT_FALSE(isUNCPath("/srv"));
    EXPECT_FALSE(isUNCPath(nullptr));
    EXPECT_TRUE(hasRoot("/x"));
    EXPECT_FALSE(hasRoot("x/y"));
    EXPECT_FALSE(hasRoot(nullptr));
    EXPECT_EQ(comparePathsNoCase("/Data/X.TXT", "/data/x.txt"), 0);
    // Ignoring case decides this order: by byte value 'a' (97) would come after 'B' (66).
    EXPECT_LT(comparePathsNoCase("/a", "/B"), 0);
    EXPECT_GT(comparePathsNoCase("/c", "/B"), 0);
}

// The parts expected of one path. The directory carries no trailing slash, so "/x" has an empty
// directory although its root is "/".
struct PartsCase {
    const char *path;
    const char *directory;
    const char *name;
    const char *extension;  // "<same>" when left unchanged
    const char *root;
};

TEST(XFilenameTest, Parts)
{
    const PartsCase cases[] = {
        {"/docs/a.txt", "/docs", "a.txt", "txt", "/"},
        {"/DIR.X/FILE", "/DIR.X", "FILE", "<same>", "/"},
        {"a.b.c", "", "a.b.c", "c", ""},
        {"/x", "", "x", "<same>", "/"},
        {"//srv/share/dir/f", "//srv/share/dir", "f", "<same>", "//srv/share"},
        {"", "", "", "", ""},
    };
    for (const PartsCase &c : cases) {
        SCOPED_TRACE(c.path);
        const XFilename path(c.path);
        // The start values tell an untouched output from an emptied one. getRoot() clears "junk"
        // when there is no root, while getExtension() leaves "<same>" for a name without a dot and
        // clears it for the empty path.
        XString directory, name, extension("<same>"), root("junk");
        path.split(directory, name);
        path.getExtension(extension);
        path.getRoot(root);
        EXPECT_STREQ(directory.c_str(), c.directory);
        EXPECT_STREQ(name.c_str(), c.name);
        EXPECT_STREQ(extension.c_str(), c.extension);
        EXPECT_STREQ(root.c_str(), c.root);
    }
}

TEST(XFilenameTest, Edits)
{
    XFilename path;
    // append() puts in the missing slash, even on an empty path, but adds no second one after
    // "/a/".
    ASSERT_EQ(path.append("x"), 0);
    EXPECT_STREQ(path.c_str(), "/x");
    path = "/a/";
    path.append("b");
    EXPECT_STREQ(path.c_str(), "/a/b");

    path = "/old/dir/name.txt";
    ASSERT_EQ(path.setDirectory("/new"), 0);
    EXPECT_STREQ(path.c_str(), "/new/name.txt");
    // The extension may be given with or without its dot; ".dat" here and "ix" below both end up
    // with exactly one.
    ASSERT_EQ(path.setExtension(".dat"), 0);
    EXPECT_STREQ(path.c_str(), "/new/name.dat");
    path.removeExtension();
    EXPECT_STREQ(path.c_str(), "/new/name");
    ASSERT_EQ(path.setExtension("ix"), 0);
    EXPECT_STREQ(path.c_str(), "/new/name.ix");
    // The comparison ignores case and accepts a leading "*.".
    EXPECT_TRUE(path.hasExtension("*.IX"));
    EXPECT_TRUE(path.hasExtension("ix"));
    EXPECT_FALSE(path.hasExtension("txt"));
    path.removeName();
    EXPECT_STREQ(path.c_str(), "/new");

    path = "/a.d/file";
    // An empty argument asks whether the name has no extension; the dot in "a.d" belongs to the
    // directory and does not count.
    EXPECT_TRUE(path.hasExtension(""));
    path.removeExtension();  // the '.' is in the directory
    EXPECT_STREQ(path.c_str(), "/a.d/file");
    path.removeDirectory();
    EXPECT_STREQ(path.c_str(), "file");

    XFilename empty;
    // The call reports success but adds nothing, so an empty path does not turn into a bare
    // ".txt".
    EXPECT_EQ(empty.setExtension("txt"), 0);
    EXPECT_STREQ(empty.c_str(), "");
}

TEST(XFilenameTest, RootTests)
{
    // A share counts as a root with or without its trailing slash. One folder further down it no
    // longer does, though the path is still a network path.
    const struct {
        const char *path;
        bool root;
        bool unc;
    } cases[] = {
        {"/", true, false},
        {"//srv/share", true, true},
        {"//srv/share/", true, true},
        {"//srv/share/dir", false, true},
        {"/docs", false, false},
        {"docs", false, false},
    };
    for (const auto &c : cases) {
        const XFilename path(c.path);
        EXPECT_EQ(path.isRoot(), c.root) << c.path;
        EXPECT_EQ(path.isUNC(), c.unc) << c.path;
    }
}

TEST(XFilenameTest, TooLongTextIsRefusedNotCut)
{
    // These 521 characters exceed the default capacity of 512, and a constructor has no result to
    // return, so the refusal shows as an empty path.
    const std::string tooLong = "/" + std::string(520, 'a');
    XFilename path(tooLong.c_str());
    EXPECT_TRUE(path.isEmpty());
    path = "/base";
    // Each edit below would pass the 511 characters that fit: append() needs 5 + 1 + 510 = 516,
    // and makeAbsolute() 2 + 1 + 510 = 513. A refused edit must leave "/base" as it was.
    const std::string component(510, 'b');
    EXPECT_EQ(path.append(component.c_str()), -1);
    EXPECT_STREQ(path.c_str(), "/base");
    EXPECT_EQ(path.setDirectory(component.c_str()), -1);
    EXPECT_EQ(path.setExtension(component.c_str()), -1);
    EXPECT_EQ(path.makeAbsolute("/x", component.c_str()), -1);
    EXPECT_STREQ(path.c_str(), "/base");
    // An XString longer than 512 keeps its whole text.
    XString longText(tooLong.c_str());
    XFilename kept(longText);
    EXPECT_EQ(kept.length(), static_cast<int32_t>(tooLong.size()));
    // So does a copy of such a path, and copies of short paths own their
    // text: they outlive the paths they came from.
    std::vector<XFilename> copies;
    {
        XFilename shortPath("/srv/a.txt");
        copies.push_back(kept);
        copies.push_back(shortPath);
        copies.emplace_back(longText);
    }
    const XFilename model = copies[1];
    // When the vector takes larger storage for 40 elements, the paths already in it are copied or
    // moved, so one that still pointed at its old place would fail the checks below.
    copies.resize(40, model);
    EXPECT_STREQ(copies[0].c_str(), tooLong.c_str());
    EXPECT_STREQ(copies[1].c_str(), "/srv/a.txt");
    EXPECT_STREQ(copies[2].c_str(), tooLong.c_str());
    EXPECT_STREQ(copies[39].c_str(), "/srv/a.txt");
}

// A path given its own text, or a tail of it, keeps that text.
TEST(XFilenameTest, AssignedItsOwnTextKeepsIt)
{
    XFilename path("/srv/docs/a.txt");
    path = path.c_str();
    EXPECT_STREQ(path.c_str(), "/srv/docs/a.txt");
    // Source and destination overlap here. Skipping the 5 characters of "/srv/" must leave
    // "docs/a.txt", so the old text may not be cleared before it is copied.
    path = path.c_str() + 5;
    EXPECT_STREQ(path.c_str(), "docs/a.txt");
    // The same object is its own source again, this time passed as an XString and not as a
    // character pointer.
    const XString &asText = path;
    path = asText;
    EXPECT_STREQ(path.c_str(), "docs/a.txt");
}

TEST(XFilenameTest, NumberedNames)
{
    // The counter goes before the first dot of the name, and the part before that dot is held to 8
    // characters: "LONGFILENAME" is cut to "LONGFI" plus "#1", and "ABCDEF#9" gives up a letter to
    // become "ABCDE#10". A name without a dot gets one at its end.
    const struct {
        const char *before;
        const char *after;
    } cases[] = {
        {"REPORT.TXT", "REPORT#1.TXT"},
        {"REPORT#1.TXT", "REPORT#2.TXT"},
        {"LONGFILENAME.DAT", "LONGFI#1.DAT"},
        {"ABCDEF#9.X", "ABCDE#10.X"},
        {"/dir/ABCDEF#9.X", "/dir/ABCDE#10.X"},
        {"/dir.x/NOEXT", "/dir.x/NOEXT#1."},
        {"/d/a.tar.gz", "/d/a#1.tar.gz"},
    };
    for (const auto &c : cases) {
        XFilename path(c.before);
        path.bumpUniqueCounter();
        EXPECT_STREQ(path.c_str(), c.after) << c.before;
    }
}

TEST(XFilenameTest, MakeUniqueSkipsExistingFiles)
{
    // mkdtemp() writes the final name over the X characters, so this has to be a writable array.
    char pattern[] = "/tmp/xfilename_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    // Each temporary stream closes at the end of its statement, so both files exist before
    // makeUnique() looks for them.
    std::ofstream(dir + "/REPORT.TXT") << "x";
    std::ofstream(dir + "/REPORT#1.TXT") << "x";
    XFilename path((dir + "/REPORT.TXT").c_str());
    EXPECT_TRUE(path.exists());
    // REPORT.TXT and REPORT#1.TXT are both taken, which moves the counter on to 2.
    ASSERT_EQ(path.makeUnique(), 0);
    EXPECT_EQ(std::string(path.c_str()), dir + "/REPORT#2.TXT");
    EXPECT_FALSE(path.exists());
    XFilename folder(dir.c_str());
    EXPECT_TRUE(folder.exists());
    ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}

TEST(XFilenameTest, LowerUnlessMixedCase)
{
    // Without a single lower-case letter the whole path is lowered; one that mixes both cases
    // keeps its spelling.
    XFilename upper("/DOCS/A.TXT");
    upper.lowerUnlessMixedCase();
    EXPECT_STREQ(upper.c_str(), "/docs/a.txt");
    XFilename mixed("/Docs/A.txt");
    mixed.lowerUnlessMixedCase();
    EXPECT_STREQ(mixed.c_str(), "/Docs/A.txt");
}

}  // namespace
