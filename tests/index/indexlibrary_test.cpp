/*
 * Checks an index library: a text file with a title line, a count and quoted name and path pairs,
 * the list it gives in memory, and the selection kept in a file of its own. Each test gets a fresh
 * folder, a fake host that records messages, and a library whose file is named but not yet
 * written. Adding, renaming and removing save at once, so the tests compare the bytes on disk as
 * well as the entries in memory. The last part feeds cut, bit-flipped and random files to the same
 * loaders.
 */
#include "index/indexlibrary.h"

#include "fakehost.h"
#include "io/file.h"
#include "io/iofile.h"
#include "io/iotestdir.h"
#include "io/openmode.h"
#include "objects/setup/workfilename.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// The macro must be defined as a string when this is compiled; the golden files are read from the
// "index" folder below it.
const std::string kDataDir = TRV_TEST_DATA_DIR;

// A file that cannot be opened gives an empty string, so a missing golden file shows up as a
// mismatch in the comparison and not as an error here.
std::string fixture(const std::string &name)
{
    // Binary mode keeps the CR LF pairs as they are on disk, which the byte comparisons depend on.
    std::ifstream in(kDataDir + "/index/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// GoogleTest builds a new object of this class for each test, so entries, messages and files do
// not carry over from one test to the next. The home and work folders and the relative-path switch
// lie outside the object and have to be set and reset by hand.
class IndexLibraryTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Without a folder the paths below would start at the root of the file system, so the
        // set-up stops here.
        ASSERT_FALSE(dir.path().empty());
        mkdir(dir.file("work").c_str(), 0700);
        mkdir(dir.file("home").c_str(), 0700);
        // The first argument is the home folder and the second the work folder; both are made
        // above, before they are handed over.
        ASSERT_EQ(setFolders(dir.file("home").c_str(), dir.file("work").c_str()), 0);
        IndexLibrary::setRelativePaths(true);
        // Only names the file. It comes into being with the first add, so a test that adds nothing
        // finds no IXLIB.ILB.
        library.setFile(libraryFile().c_str());
    }
    void TearDown() override
    {
        // The folder of this test is about to go, so the process must not keep pointing at it.
        setFolders(nullptr, nullptr);
        // The switch is static and shared by all libraries; a test that turned it off and then
        // failed would otherwise change the tests after it.
        IndexLibrary::setRelativePaths(true);
    }
    std::string libraryFile() const { return dir.file("IXLIB.ILB"); }
    // Names in the order of the library's own positions, so comparing the result checks the
    // sorting as well as the content.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i < library.count(); ++i)
            out.push_back(library.getName(i));
        return out;
    }
    // Lists a folder so that a test can prove that no temporary file stayed behind. Names with a
    // leading dot are left out, which also drops "." and "..". A folder that cannot be opened
    // gives an empty list.
    std::vector<std::string> filesIn(const std::string &folder) const
    {
        std::vector<std::string> out;
        if (DIR *d = opendir(folder.c_str())) {
            while (dirent *e = readdir(d))
                if (e->d_name[0] != '.')
                    out.push_back(e->d_name);
            closedir(d);
        }
        // readdir promises no order. The sort goes by byte value, so capitals come first:
        // "IXLIB.ILB" stands before "home" in the expected lists.
        std::sort(out.begin(), out.end());
        return out;
    }
    // The three entries of the golden files: one below the library's
    // folder, one elsewhere on this file system, one on a network share.
    void addThree()
    {
        // Added first to an empty library, so this entry becomes the selected one; the selection
        // tests rely on that. The three names come in unsorted order, and "alpha" has blanks
        // around it, so that sorting and trimming are both put to work.
        ASSERT_EQ(library.addIndex("Zeta", "/srv/zeta"), 0);
        ASSERT_EQ(library.addIndex("  alpha  ", dir.file("ix/alpha").c_str()), 0);
        ASSERT_EQ(library.addIndex("Mid", "//server/share/mid"), 0);
    }
    // Compares only the start of each message, so a head such as "$E 0152 " checks the number and
    // leaves the wording open. Messages pile up until host.clear(), so a test clears them before
    // the call it wants to check.
    bool messageShown(const char *head) const
    {
        for (const FakeHost::Message &m : host.messages())
            if (m.text().compare(0, std::strlen(head), head) == 0)
                return true;
        return false;
    }

    // Declared first and therefore destroyed last: the folder outlives the host and the library
    // that work in it.
    IoTestDir dir;
    FakeHost host;
    IndexLibrary library;
};

// ---- the library file ---------------------------------------------------------

TEST_F(IndexLibraryTest, AddRenameAndRemoveWriteTheGoldenBytes)
{
    // The golden files hold paths relative to the library's folder. From a folder directly in
    // /tmp, "/srv/zeta" becomes "../../srv/zeta"; at another depth the number of "../" steps would
    // differ and the bytes would not match.
    ASSERT_EQ(dir.path().rfind("/tmp/", 0), 0u) << "the golden paths assume a folder in /tmp";
    addThree();
    EXPECT_EQ(dir.read("IXLIB.ILB"), fixture("ixlib_added.ilb"));
    // The order ignores letter case. By byte value "alpha" would come last, behind "Mid" and
    // "Zeta".
    EXPECT_EQ(names(), (std::vector<std::string>{"alpha", "Mid", "Zeta"}));
    // Stored relative, handed out resolved, found by either form.
    EXPECT_STREQ(library.getPath(0), dir.file("ix/alpha").c_str());
    EXPECT_STREQ(library.pathForName("ZETA"), "/srv/zeta");
    EXPECT_STREQ(library.pathForName("mid"), "//server/share/mid");
    EXPECT_EQ(library.findPath("ix/alpha"), 0);
    EXPECT_EQ(library.findPath(dir.file("ix/alpha").c_str()), 0);
    // Paths are compared as text, so a slash at the end is enough to make it another path.
    EXPECT_EQ(library.findPath((dir.file("ix/alpha") + "/").c_str()), -1);
    EXPECT_EQ(library.findPath(dir.file("IX/ALPHA").c_str()), -1);  // case counts in paths
    EXPECT_STREQ(library.nameForPath("/srv/zeta"), "Zeta");
    EXPECT_EQ(library.nameForPath("/srv/other"), nullptr);

    // The old name is found in any letter case. The entry also moves: "Beta" sorts between "alpha"
    // and "Mid", so after "Mid" is removed it stands at position 1, where the reloaded library is
    // asked for its path.
    ASSERT_EQ(library.renameIndex("zeta", "Beta"), 0);
    EXPECT_EQ(dir.read("IXLIB.ILB"), fixture("ixlib_renamed.ilb"));
    ASSERT_EQ(library.removeIndex("MID"), 0);
    EXPECT_EQ(dir.read("IXLIB.ILB"), fixture("ixlib_removed.ilb"));
    EXPECT_FALSE(library.isDirty());

    IndexLibrary again;
    ASSERT_EQ(again.load(libraryFile().c_str()), 0);
    EXPECT_EQ(again.count(), 2);
    EXPECT_STREQ(again.getPath(1), "/srv/zeta");
    // The origin is not part of the file: an entry added in memory has one, the same entry after a
    // load has none.
    EXPECT_EQ(again.getOrigin(0), nullptr);
    EXPECT_STREQ(library.getOrigin(0), "Textrova");
}

// One library file as text, with the result load must return and the names it must keep, in order.
struct LoadCase {
    const char *label;
    std::string text;
    int result;
    std::vector<std::string> names;
};

// Entry lines for the numbers from up to from + n - 1: entryLines(0, 2) gives "ix1000" with
// "/ix/0" and "ix1001" with "/ix/1". Adding 1000 keeps the names at four digits, so sorting them
// as text gives the same order as sorting by number.
std::string entryLines(int from, int n)
{
    std::string text;
    for (int i = from; i < from + n; ++i)
        text += "\"ix" + std::to_string(1000 + i) + "\", \"/ix/" + std::to_string(i) + "\"\r\n";
    return text;
}

// The names that entryLines writes for the same arguments; the two must be changed together.
std::vector<std::string> entryNames(int from, int n)
{
    std::vector<std::string> out;
    for (int i = from; i < from + n; ++i)
        out.push_back("ix" + std::to_string(1000 + i));
    return out;
}

TEST_F(IndexLibraryTest, LoadReadsWhatTheFileSoundlyHolds)
{
    const std::string title = "Textrova Index Library\r\n";
    // Marks the limit from both sides: with the leading slash the whole string makes a path of 513
    // characters, which is dropped, while 510 of its characters make one of 511, which is kept. In
    // the first case the entry behind the dropped one must still be read.
    const std::string longPath(512, 'p');
    const std::vector<LoadCase> cases = {
        {"LF line ends", "Textrova Index Library\n1\n\"a\", \"/a\"\n", 0, {"a"}},
        {"empty file", "", -1, {}},
        {"no count line", title, 0, {}},
        {"fewer lines than counted", title + "5\r\n" + entryLines(0, 2), 0, entryNames(0, 2)},
        {"unquoted tokens", title + "1\r\nplain /ix/plain\r\n", 0, {"plain"}},
        {"a path too long", title + "2\r\n\"long\", \"/" + longPath + "\"\r\n" + entryLines(0, 1), 0,
         entryNames(0, 1)},
        {"a path of 511", title + "1\r\n\"fits\", \"/" + longPath.substr(0, 510) + "\"\r\n", 0,
         {"fits"}},
        {"a line beyond any entry", title + "2\r\n\"x\", \"" + std::string(5000, 'q') + "\r\n" +
                                        entryLines(0, 1),
         0, entryNames(0, 1)},
        {"file order kept", title + "2\r\n\"b\", \"/b\"\r\n\"a\", \"/a\"\r\n", 0, {"b", "a"}},
    };
    // The cases share one file name, rewritten each time, but each has a fresh library, so nothing
    // kept from an earlier case can hide a failure.
    for (const LoadCase &c : cases) {
        const std::string path = dir.write("case.ilb", c.text);
        IndexLibrary loaded;
        EXPECT_EQ(loaded.load(path.c_str()), c.result) << c.label;
        std::vector<std::string> got;
        for (int32_t i = 0; i < loaded.count(); ++i)
            got.push_back(loaded.getName(i));
        EXPECT_EQ(got, c.names) << c.label;
        // Even a failed load takes the new file name and folder; the
        // extension keeps its case, so a save writes the file that was read.
        EXPECT_STREQ(loaded.fileName(), dir.file("case.ilb").c_str()) << c.label;
        EXPECT_STREQ(loaded.folder(), dir.path().c_str()) << c.label;
    }
    IndexLibrary missing;
    EXPECT_EQ(missing.load(dir.file("missing.ilb").c_str()), -1);
}

// The edge cases of the library, each on a fresh library in the fixture's
// folder.
TEST_F(IndexLibraryTest, EdgeCases)
{
    const std::string title = "Textrova Index Library\r\n";
    // A label for the failure output and the steps to run. The steps capture the fixture and the
    // title by reference, which holds because they run before this test returns.
    struct EdgeCase {
        const char *label;
        std::function<void(IndexLibrary &)> run;
    };
    const std::vector<EdgeCase> cases = {
        {"a title in capitals followed by blanks loads, any other first line fails",
         [&](IndexLibrary &lib) {
             EXPECT_EQ(lib.load(dir.write("t.ilb", "TEXTROVA INDEX LIBRARY   \r\n1\r\n\"a\", \"/a\"\r\n").c_str()), 0);
             EXPECT_EQ(lib.count(), 1);
             EXPECT_EQ(lib.load(dir.write("t.ilb", "Textrova Index Library 2\r\n1\r\n\"a\", \"/a\"\r\n").c_str()), -1);
             // A failed load empties the library: the entry of the load before it is gone.
             EXPECT_EQ(lib.count(), 0);
         }},
        {"a count of 150 reads only 100 entry lines",
         [&](IndexLibrary &lib) {
             EXPECT_EQ(lib.load(dir.write("t.ilb", title + "150\r\n" + entryLines(0, 120)).c_str()), 0);
             EXPECT_EQ(lib.count(), 100);
             // The file has 120 entry lines and claims 150. Reading stops at the limit of 100, so
             // the last one kept is number 99, named "ix1099".
             EXPECT_STREQ(lib.getName(99), "ix1099");
         }},
        {"a count of 0 or a non-number gives an empty library",
         [&](IndexLibrary &lib) {
             EXPECT_EQ(lib.load(dir.write("t.ilb", title + "0\r\n" + entryLines(0, 3)).c_str()), 0);
             EXPECT_EQ(lib.count(), 0);
             EXPECT_EQ(lib.load(dir.write("t.ilb", title + "many\r\n" + entryLines(0, 3)).c_str()), 0);
             EXPECT_EQ(lib.count(), 0);
         }},
        {"a line with only a quoted name is skipped and the next becomes the entry",
         [&](IndexLibrary &lib) {
             // The name without a path must not be joined with the line after it, which would give
             // an entry "lonely" with a wrong path.
             EXPECT_EQ(lib.load(dir.write("t.ilb", title + "3\r\n\"lonely\"\r\n" + entryLines(0, 2)).c_str()), 0);
             std::vector<std::string> got;
             for (int32_t i = 0; i < lib.count(); ++i)
                 got.push_back(lib.getName(i));
             EXPECT_EQ(got, entryNames(0, 2));
         }},
        {"a name with surrounding blanks is stored trimmed; the name in other case is refused",
         [&](IndexLibrary &lib) {
             ASSERT_EQ(lib.addIndex("  Letters  ", "/ix/l"), 0);
             EXPECT_STREQ(lib.getName(0), "Letters");
             EXPECT_EQ(lib.addIndex("LETTERS", "/ix/other"), -1);
             EXPECT_EQ(lib.addIndex(" letters\t", "/ix/other"), -1);
             EXPECT_EQ(lib.count(), 1);
         }},
        {"a name of 45 characters is stored cut to 39 and stays unique",
         [&](IndexLibrary &lib) {
             // An "A", 43 times "b" and a "C" make 45 characters. Cut to 39, the name is "A" and
             // 38 times "b", so the "C" is lost.
             const std::string long45 = "A" + std::string(43, 'b') + "C";
             ASSERT_EQ(lib.addIndex(long45.c_str(), "/ix/long"), 0);
             EXPECT_EQ(std::string(lib.getName(0)), long45.substr(0, 39));
             // The full name still finds the entry, so a lookup has to cut its argument in the
             // same way as the add did.
             EXPECT_EQ(lib.findName(long45.c_str()), 0);
             std::string upper = long45;
             for (char &ch : upper)
                 ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
             // In capitals the name differs from the stored one only in letter case once it is
             // cut, so it counts as a duplicate.
             EXPECT_EQ(lib.addIndex(upper.c_str(), "/ix/long2"), -1);
             EXPECT_EQ(lib.count(), 1);
         }},
        {"the first index of a library with nothing selected is selected, a second is not",
         [&](IndexLibrary &lib) {
             ASSERT_EQ(lib.addIndex("b", "/ix/b"), 0);
             ASSERT_EQ(lib.addIndex("a", "/ix/a"), 0);
             // "a" sorts before "b" and pushes it to position 1. The selection moves with the
             // entry and does not stay at the position.
             EXPECT_FALSE(lib.isSelected(0));  // "a", added second
             EXPECT_TRUE(lib.isSelected(1));
             lib.clearSelection();
             ASSERT_EQ(lib.addIndex("c", "/ix/c"), 0);
             // Being first in the library is not what counts: with the selection cleared, the next
             // index added is selected even though two others are there.
             EXPECT_TRUE(lib.isSelected(2));
         }},
        {"with relative paths an index below the library folder is stored relative, one on a share unchanged",
         [&](IndexLibrary &lib) {
             ASSERT_EQ(lib.addIndex("near", dir.file("ix/near").c_str()), 0);
             ASSERT_EQ(lib.addIndex("share", "//server/share/ix"), 0);
             EXPECT_STREQ(lib.getPath(lib.findName("near")), dir.file("ix/near").c_str());
             EXPECT_STREQ(lib.getPath(lib.findName("share")), "//server/share/ix");
             // On disk the path has lost the library's folder, while getPath above gives it back
             // in full. The share has no relative form from a local folder and stays as it is.
             EXPECT_EQ(dir.read("IXLIB.ILB"), title + "2\r\n\"near\", \"ix/near\"\r\n"
                                               "\"share\", \"//server/share/ix\"\r\n");
         }},
        {"findPath finds an entry by its stored relative form and by its resolved form",
         [&](IndexLibrary &lib) {
             ASSERT_EQ(lib.addIndex("near", dir.file("ix/near").c_str()), 0);
             EXPECT_EQ(lib.findPath("ix/near"), 0);
             EXPECT_EQ(lib.findPath(dir.file("ix/near").c_str()), 0);
             EXPECT_EQ(lib.findPath((dir.file("ix/near") + "/").c_str()), -1);
         }},
        {"a selection file with an empty second line selects at most the first line's index",
         [&](IndexLibrary &lib) {
             // The first add selects "one" by itself. The load must undo that as well as stop at
             // the empty line, or position 0 would still be selected at the end.
             ASSERT_EQ(lib.addIndex("one", "/ix/1"), 0);
             ASSERT_EQ(lib.addIndex("two", "/ix/2"), 0);
             ASSERT_EQ(lib.loadSelectionFrom(dir.write("sel.dat", "two\r\n\r\none\r\n").c_str()), 0);
             EXPECT_FALSE(lib.isSelected(0));
             EXPECT_TRUE(lib.isSelected(1));
         }},
        {"removing an entry from a full library leaves 99 with all later entries intact",
         [&](IndexLibrary &lib) {
             ASSERT_EQ(lib.load(dir.write("IXLIB.ILB", title + "100\r\n" + entryLines(0, 100)).c_str()), 0);
             ASSERT_TRUE(lib.isFull());
             EXPECT_EQ(lib.addIndex("one more", "/ix/more"), -1);
             EXPECT_EQ(lib.addTemporaryIndex("one more", "/ix/more", "test"), -1);
             // "ix1042" stands at position 42. The later entries each move down by one, so
             // position 42 then holds "/ix/43", the last entry "/ix/99" stands at 98, and position
             // 99 is out of range and gives null.
             ASSERT_EQ(lib.removeIndex("ix1042"), 0);
             ASSERT_EQ(lib.count(), 99);
             std::vector<std::string> expected = entryNames(0, 100);
             expected.erase(expected.begin() + 42);
             std::vector<std::string> got;
             for (int32_t i = 0; i < lib.count(); ++i)
                 got.push_back(lib.getName(i));
             EXPECT_EQ(got, expected);
             EXPECT_STREQ(lib.getPath(42), "/ix/43");
             EXPECT_STREQ(lib.getPath(98), "/ix/99");
             EXPECT_EQ(lib.getName(99), nullptr);
         }},
        {"a save writes only the kept entries and counts only them",
         [&](IndexLibrary &lib) {
             ASSERT_EQ(lib.addTemporaryIndex(" Temp ", "relative/temp", "Host"), 0);
             ASSERT_EQ(lib.addIndex("kept", "//server/share/kept"), 0);
             // The count line is written from the kept entries and not from the size of the list:
             // memory holds two entries here, the file says 1.
             EXPECT_EQ(dir.read("IXLIB.ILB"), title + "1\r\n\"kept\", \"//server/share/kept\"\r\n");
             // Found without its blanks and in another letter case, although the name itself is
             // stored just as it was given.
             const int32_t temp = lib.findName("temp");
             ASSERT_GE(temp, 0);
             EXPECT_STREQ(lib.getName(temp), " Temp ");  // as given
             EXPECT_STREQ(lib.getPath(temp), dir.file("relative/temp").c_str());
             EXPECT_EQ(lib.getKind(temp), IndexLibrary::kTemporary);
             EXPECT_STREQ(lib.getOrigin(temp), "Host");
             // Names are unique across both kinds: a temporary index may not take the name of a
             // kept one.
             EXPECT_EQ(lib.addTemporaryIndex("KEPT", "/x", "Host"), -1);
         }},
    };
    for (const EdgeCase &c : cases) {
        // Adds the label to failures inside the steps. A failed ASSERT there leaves only those
        // steps, so the cases after it still run.
        SCOPED_TRACE(c.label);
        // An earlier case may have written this file; each one starts without it.
        std::remove(libraryFile().c_str());
        IndexLibrary lib;
        lib.setFile(libraryFile().c_str());
        c.run(lib);
    }
}

TEST_F(IndexLibraryTest, PathsAreStoredAsGivenWithRelativePathsOff)
{
    IndexLibrary::setRelativePaths(false);
    ASSERT_EQ(library.addIndex("abs", dir.file("ix/abs").c_str()), 0);
    EXPECT_EQ(dir.read("IXLIB.ILB"),
              "Textrova Index Library\r\n1\r\n\"abs\", \"" + dir.file("ix/abs") + "\"\r\n");
    EXPECT_STREQ(library.relativePath("/a/b"), "/a/b");
    IndexLibrary::setRelativePaths(true);
    EXPECT_STREQ(library.relativePath(dir.file("a/b").c_str()), "a/b");
    EXPECT_STREQ(library.absolutePath("a/b"), dir.file("a/b").c_str());
    // The entry was stored with its full path while the switch was off, so there is nothing to
    // resolve and the path must come through unchanged.
    library.makePathsAbsolute();
    EXPECT_STREQ(library.getPath(0), dir.file("ix/abs").c_str());
}

TEST_F(IndexLibraryTest, RenamingKeepsNamesUnique)
{
    addThree();
    host.clear();
    // The new name is trimmed before it is compared, which makes it equal to "Mid" apart from
    // letter case. The message quotes the trimmed form, and neither the list nor the file changes.
    EXPECT_EQ(library.renameIndex("alpha", " mid "), -1);
    EXPECT_TRUE(messageShown("$I 0118 Index \"mid\" already exists."));
    EXPECT_EQ(names(), (std::vector<std::string>{"alpha", "Mid", "Zeta"}));
    EXPECT_EQ(dir.read("IXLIB.ILB"), fixture("ixlib_added.ilb"));
    // Another letter case of its own name is a rename.
    EXPECT_EQ(library.renameIndex("alpha", "ALPHA"), 0);
    EXPECT_STREQ(library.getName(0), "ALPHA");

    host.clear();
    EXPECT_EQ(library.renameIndex("nobody", "x"), -1);
    // An unknown old name is reported with a number of its own, different from that of a name
    // already taken.
    EXPECT_TRUE(messageShown("$E 0157 "));
}

TEST_F(IndexLibraryTest, RefusesNullBlankAndUnstorableArguments)
{
    addThree();
    const std::string before = dir.read("IXLIB.ILB");
    // 512 characters with the slash, one more than the longest path a library file can hold.
    const std::string longPath = "/" + std::string(511, 'p');
    struct Refusal {
        const char *label;
        int result;
    };
    // The calls run while this list is being built, one after the other on the same library. The
    // checks after the loop therefore show that none of them left a trace, in memory or on disk. A
    // quote or a line end is refused because the file has no way to hold it: the path with a line
    // end would be written as two entry lines, the second named "evil".
    const std::vector<Refusal> refusals = {
        {"add null name", library.addIndex(nullptr, "/ix/x")},
        {"add blank name", library.addIndex("  \t", "/ix/x")},
        {"add null path", library.addIndex("x", nullptr)},
        {"add blank path", library.addIndex("x", " ")},
        {"add path of 512", library.addIndex("x", longPath.c_str())},
        {"add name with a quote", library.addIndex("x\"y", "/ix/x")},
        {"add path with a line end", library.addIndex("x", "/ix/x\r\n\"evil\", \"/")},
        {"temporary null name", library.addTemporaryIndex(nullptr, "/ix/x", "o")},
        {"temporary blank path", library.addTemporaryIndex("x", "", "o")},
        {"temporary path of 512", library.addTemporaryIndex("x", longPath.c_str(), "o")},
        {"rename null old", library.renameIndex(nullptr, "x")},
        {"rename blank new", library.renameIndex("Mid", " ")},
        {"rename null new", library.renameIndex("Mid", nullptr)},
        {"rename to a quote", library.renameIndex("Mid", "a\"b")},
        {"remove null", library.removeIndex(nullptr)},
        {"remove blank", library.removeIndex("")},
        {"load null", library.load(nullptr)},
        {"load blank", library.load(" ")},
        {"open null", library.open(nullptr)},
        {"create blank", library.create("", true)},
    };
    for (const Refusal &r : refusals)
        EXPECT_EQ(r.result, -1) << r.label;
    EXPECT_EQ(names(), (std::vector<std::string>{"alpha", "Mid", "Zeta"}));
    // A null or blank name is refused before load takes anything over. A load of a named file that
    // fails is different: it does switch to the new file name.
    EXPECT_STREQ(library.fileName(), libraryFile().c_str());
    EXPECT_EQ(dir.read("IXLIB.ILB"), before);
    EXPECT_EQ(library.findName(nullptr), -1);
    EXPECT_EQ(library.findPath(""), -1);
    EXPECT_EQ(library.pathForName(nullptr), nullptr);
    EXPECT_EQ(library.getPath(-1), nullptr);
    EXPECT_EQ(library.getPath(3), nullptr);
}

TEST_F(IndexLibraryTest, AFailedSaveLeavesTheOldFileWhole)
{
    addThree();
    const std::string before = dir.read("IXLIB.ILB");
    {
        // Another open holds the file: it can be neither deleted nor
        // replaced while it is held (as on Windows).
        File holder;
        ASSERT_EQ(holder.open(libraryFile().c_str(), kModeRead), 0);
        host.clear();
        EXPECT_EQ(library.addIndex("new", "/ix/new"), -1);
        EXPECT_TRUE(messageShown(("$E 0152 Unable to save index library \"" + libraryFile() + "\".").c_str()));
        EXPECT_EQ(library.count(), 4);  // kept in memory
        EXPECT_TRUE(library.isDirty());
        host.clear();
        // The result is -1 because the save failed, but the entry is gone from memory all the
        // same, and the rename below takes effect too. Callers must not read the failure as
        // "nothing changed"; isDirty tells that memory and file differ.
        EXPECT_EQ(library.removeIndex("alpha"), -1);
        EXPECT_TRUE(messageShown("$E 0152 "));
        EXPECT_EQ(library.renameIndex("zeta", "omega"), -1);
        EXPECT_EQ(dir.read("IXLIB.ILB"), before);
        // The failed saves have cleaned up: no temporary file lies beside the library.
        EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"IXLIB.ILB", "home", "work"}));
    }
    // Once the file is free, the next save writes what memory holds.
    EXPECT_EQ(library.save(), 0);
    EXPECT_FALSE(library.isDirty());
    // One save catches up with all three changes: "new" added, "alpha" removed and "Zeta" renamed.
    // The local paths go two steps up from the folder in /tmp, and the share is written as it is.
    EXPECT_EQ(dir.read("IXLIB.ILB"), "Textrova Index Library\r\n3\r\n"
                                     "\"Mid\", \"//server/share/mid\"\r\n"
                                     "\"new\", \"../../ix/new\"\r\n"
                                     "\"omega\", \"../../srv/zeta\"\r\n");
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"IXLIB.ILB", "home", "work"}));
}

TEST_F(IndexLibraryTest, ASaveIntoAMissingFolderFailsCleanly)
{
    // Naming a file in a missing folder is accepted; the failure only comes when the add tries to
    // save, and the new entry then stays in memory.
    library.setFile(dir.file("gone/IXLIB.ILB").c_str());
    host.clear();
    EXPECT_EQ(library.addIndex("a", "/ix/a"), -1);
    EXPECT_TRUE(messageShown("$E 0152 "));
    EXPECT_EQ(library.count(), 1);
}

TEST_F(IndexLibraryTest, ALeftoverTemporaryFileIsPassedOver)
{
    // The save must work although this name is taken, leave the content alone and leave no further
    // file behind.
    dir.write("IXLIB.IL~", "left by a broken save");
    ASSERT_EQ(library.addIndex("a", "/ix/a"), 0);
    EXPECT_EQ(dir.read("IXLIB.IL~"), "left by a broken save");
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"IXLIB.ILB", "IXLIB.IL~", "home", "work"}));
}

// ---- switching libraries -------------------------------------------------------

TEST_F(IndexLibraryTest, OpenSwitchesOrKeepsTheCurrentLibrary)
{
    addThree();
    const std::string other = dir.write("OTHER.ILB", "Textrova Index Library\r\n1\r\n\"o\", \"/o\"\r\n");
    host.clear();
    // Unlike load, a failed open keeps the entries and the file name of the current library.
    EXPECT_EQ(library.open(dir.file("missing.ilb").c_str()), -1);
    EXPECT_TRUE(messageShown("$E 0154 "));
    EXPECT_EQ(library.count(), 3);
    EXPECT_STREQ(library.fileName(), libraryFile().c_str());

    host.clear();
    EXPECT_EQ(library.open(other.c_str()), 0);
    EXPECT_TRUE(messageShown(("$I 0213 Index library \"" + other + "\" selected.").c_str()));
    EXPECT_EQ(names(), (std::vector<std::string>{"o"}));
    EXPECT_STREQ(library.fileName(), other.c_str());
}

TEST_F(IndexLibraryTest, CreateAsksBeforeReplacingALibrary)
{
    addThree();
    const std::string other = dir.write("OTHER.ILB", "Textrova Index Library\r\n1\r\n\"o\", \"/o\"\r\n");
    host.clear();
    // The host will answer the question with 0, a refusal: the result is -1, and the current
    // library and the file on disk both stay as they were.
    host.answer(0);
    EXPECT_EQ(library.create(other.c_str(), true), -1);
    EXPECT_TRUE(messageShown("$Q 0174 "));
    EXPECT_EQ(library.count(), 3);
    EXPECT_EQ(dir.read("OTHER.ILB"), "Textrova Index Library\r\n1\r\n\"o\", \"/o\"\r\n");

    host.clear();
    host.answer(1);
    EXPECT_EQ(library.create(other.c_str(), false), 0);
    EXPECT_TRUE(messageShown("$I 0214 "));
    EXPECT_EQ(library.count(), 0);
    // The new library is written at once, as a title and a count of 0, and replaces the old
    // content.
    EXPECT_EQ(dir.read("OTHER.ILB"), "Textrova Index Library\r\n0\r\n");

    host.clear();
    EXPECT_EQ(library.create(dir.file("gone/NEW.ILB").c_str(), false), -1);
    EXPECT_TRUE(messageShown("$E 0153 "));
}

TEST_F(IndexLibraryTest, OpenOrCreateMakesALibraryAtAllCosts)
{
    IndexLibrary lib;
    // Without a name the default file in the work folder is used, and made if it is not there.
    EXPECT_EQ(lib.openOrCreate(nullptr), 0);
    EXPECT_STREQ(lib.fileName(), dir.file("work/IXLIB.ILB").c_str());
    EXPECT_EQ(dir.read("work/IXLIB.ILB"), "Textrova Index Library\r\n0\r\n");
    ASSERT_EQ(lib.addIndex("w", "/w"), 0);
    IndexLibrary again;
    EXPECT_EQ(again.openOrCreate(dir.file("work/IXLIB.ILB").c_str()), 0);
    EXPECT_EQ(again.count(), 1);
    // A name that cannot be made falls back to the default file.
    IndexLibrary fallback;
    EXPECT_EQ(fallback.openOrCreate(dir.file("gone/X.ILB").c_str()), 0);
    EXPECT_STREQ(fallback.fileName(), dir.file("work/IXLIB.ILB").c_str());
    // The entry "w" is still there, so the fallback opened the existing default file and did not
    // write a new one over it.
    EXPECT_EQ(fallback.count(), 1);

    // Now the work folder is missing as well, so the fallback cannot be made either. The message
    // names the default file, the last one tried, and not the X.ILB asked for.
    setFolders(dir.file("home").c_str(), dir.file("gone").c_str());
    host.clear();
    IndexLibrary none;
    EXPECT_EQ(none.openOrCreate(dir.file("gone/X.ILB").c_str()), -1);
    EXPECT_TRUE(messageShown(("$E 0153 Unable to create index library \"" + dir.file("gone/IXLIB.ILB") + "\".").c_str()));
}

TEST_F(IndexLibraryTest, TheCurrentEntryFollowsItsName)
{
    addThree();
    library.setCurrentByName("zeta");
    // The order is alpha, Mid, Zeta. After the rename it is Mid, Zeta, zz, and after the removal
    // Zeta, zz, so the current position goes from 2 to 1 to 0 while it stays on the same entry.
    EXPECT_EQ(library.current(), 2);
    ASSERT_EQ(library.renameIndex("alpha", "zz"), 0);  // moves behind Zeta
    EXPECT_EQ(library.current(), 1);
    ASSERT_EQ(library.removeIndex("Mid"), 0);
    EXPECT_EQ(library.current(), 0);
    EXPECT_STREQ(library.getName(library.current()), "Zeta");
    // A position out of range and an unknown name are both ignored and leave the current entry
    // alone.
    library.setCurrent(7);
    EXPECT_EQ(library.current(), 0);
    library.setCurrentByName("nobody");
    EXPECT_EQ(library.current(), 0);
}

// ---- the selection ---------------------------------------------------------------

TEST_F(IndexLibraryTest, TheSelectionSurvivesSaveAndLoad)
{
    addThree();  // "Zeta" came first and is selected
    library.setSelected("mid", true);
    ASSERT_EQ(library.saveSelection(), 0);
    // The names are written in the library's order, not in the order in which they were selected.
    EXPECT_EQ(dir.read("work/SRCHIX.DAT"), "Mid\r\nZeta\r\n");
    ASSERT_EQ(library.save(), 0);

    IndexLibrary again;
    ASSERT_EQ(again.load(libraryFile().c_str()), 0);
    // The library file holds no selection, so a freshly loaded library has none until
    // loadSelection is called. Null is accepted for a buffer the caller does not need.
    EXPECT_EQ(again.firstSelected(nullptr, nullptr), -1);
    ASSERT_EQ(again.loadSelection(), 0);
    char name[IndexLibraryEntry::kNameSize];
    char path[IndexLibraryEntry::kPathSize];
    int32_t at = again.firstSelected(name, path);
    EXPECT_EQ(at, 1);
    EXPECT_STREQ(name, "Mid");
    EXPECT_STREQ(path, "//server/share/mid");
    // The search goes on behind the position passed in, so a walk through the selection hands back
    // each result until it gets -1.
    at = again.nextSelected(at, name, path);
    EXPECT_EQ(at, 2);
    EXPECT_STREQ(path, "/srv/zeta");
    EXPECT_EQ(again.nextSelected(at, name, path), -1);

    char joined[64];
    again.getSelectedPaths(joined, sizeof joined);
    EXPECT_STREQ(joined, "//server/share/mid,/srv/zeta");
    // The first path has 18 characters, the comma and the second path 10 more, and the ending NUL
    // makes 29 bytes. With 28 the second path is left out whole and not cut; with 18 even the
    // first has no room for its NUL.
    again.getSelectedPaths(joined, 28);  // one byte short of the second path
    EXPECT_STREQ(joined, "//server/share/mid");
    again.getSelectedPaths(joined, 18);
    EXPECT_STREQ(joined, "");

    // A rename writes the selection under the new name.
    ASSERT_EQ(again.renameIndex("zeta", "Omega"), 0);
    EXPECT_EQ(dir.read("work/SRCHIX.DAT"), "Mid\r\nOmega\r\n");
}

TEST_F(IndexLibraryTest, SelectionFilesSelectTheNamedEntries)
{
    addThree();
    struct SelectionCase {
        const char *label;
        std::string text;
        std::vector<int32_t> selected;
    };
    // The line of 80 characters is "Mid", 76 blanks and an "x". Cut to 79 and trimmed it would
    // turn into "Mid", so it must not be matched by its beginning; the line after it still counts.
    const std::vector<SelectionCase> cases = {
        {"an empty second line", "mid\r\n\r\nalpha\r\n", {1}},
        {"trailing blanks", "alpha  \r\nZETA\t\n", {0, 2}},
        {"unknown names", "nobody\r\nMid\r\n", {1}},
        {"a line of 80 characters", "Mid" + std::string(76, ' ') + "x\r\nalpha\r\n", {0}},
        {"empty", "", {}},
    };
    for (const SelectionCase &c : cases) {
        // Selects "alpha" before each load, so a load that only added to the old selection would
        // fail the cases that do not name it.
        library.setSelectedAt(0, true);
        ASSERT_EQ(library.loadSelectionFrom(dir.write("sel.dat", c.text).c_str()), 0);
        std::vector<int32_t> got;
        for (int32_t i = 0; i < library.count(); ++i)
            if (library.isSelected(i))
                got.push_back(i);
        EXPECT_EQ(got, c.selected) << c.label;
    }
    library.setSelectedAt(0, true);
    EXPECT_EQ(library.loadSelectionFrom(dir.file("missing").c_str()), -1);
    // The old selection is cleared even when the file cannot be read.
    EXPECT_FALSE(library.isSelected(0));
}

TEST_F(IndexLibraryTest, TheHomeSelectionIsTheFallback)
{
    addThree();
    dir.write("home/SRCHIX.DAT", "alpha\r\n");
    library.clearSelection();
    ASSERT_EQ(library.loadSelection(), 0);
    EXPECT_TRUE(library.isSelected(0));
    // The selection found in the home folder is also written to the work folder. From then on the
    // work file is the one that counts, as the change to "Mid" below shows, although the home file
    // still says "alpha".
    EXPECT_EQ(dir.read("work/SRCHIX.DAT"), "alpha\r\n");
    dir.write("work/SRCHIX.DAT", "Mid\r\n");
    ASSERT_EQ(library.loadSelection(), 0);
    EXPECT_FALSE(library.isSelected(0));
    EXPECT_TRUE(library.isSelected(1));

    // Written into an open file from its start and cut after the names.
    IOFile out;
    // The old content is longer than the new, so without the cut its tail would remain behind
    // "Mid".
    ASSERT_EQ(out.open(dir.write("open.dat", "a much longer old content\r\n").c_str(), kModeReadWrite), 0);
    EXPECT_EQ(library.writeSelectionTo(out), 0);
    out.close();
    EXPECT_EQ(dir.read("open.dat"), "Mid\r\n");
}

// ---- damaged files ------------------------------------------------------------------

// Whether a selection text names the entry: one of its lines before the
// first empty one, with trailing white space trimmed, is the name in any
// letter case (both texts here are ASCII).
bool namedBy(const std::string &text, const std::string &lowerName)
{
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A NUL byte ends a line as well.
        const size_t nul = text.find('\0', start);
        // The nearer of the two ends the line; a NUL behind the next line feed belongs to a later
        // line.
        const bool byNul = nul != std::string::npos && (end == std::string::npos || nul < end);
        if (byNul)
            end = nul;
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // This also removes the CR in front of the line feed: "Mid\r" becomes "Mid".
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
            line.pop_back();
        if (line.empty())
            return false;
        std::string lower = line;
        for (char &c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower == lowerName)
            return true;
        // A last line without a line end has been compared by now, so a text cut off right after
        // "Mid" still names it.
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

TEST_F(IndexLibraryTest, DamagedFilesGiveAFailureOrWhatTheyHold)
{
    const std::string good = fixture("ixlib_added.ilb");
    // The fixed seed gives the same random numbers in each run, so a failure can be repeated.
    std::mt19937 random(4142);
    std::vector<std::string> copies;
    // Runs from the empty file up to the whole one, both included, so each possible place to break
    // off is covered.
    for (size_t cut = 0; cut <= good.size(); ++cut)
        copies.push_back(good.substr(0, cut));
    for (int i = 0; i < 300; ++i) {
        std::string flipped = good;
        // One to four single-bit changes, depending on the round.
        for (int k = 0; k < 1 + i % 4; ++k)
            flipped[random() % flipped.size()] ^= static_cast<char>(1u << (random() % 8));
        copies.push_back(flipped);
    }
    for (int i = 0; i < 100; ++i) {
        // A sound title and count get the loader past the first lines and on to the entries. The
        // count goes up to 199, so it often lies above the limit of 100.
        std::string noise = "Textrova Index Library\r\n" + std::to_string(random() % 200) + "\r\n";
        const size_t n = random() % 4000;
        for (size_t k = 0; k < n; ++k)
            noise += static_cast<char>(i % 2 ? random() % 256 : "\"a, \r\n\0/"[random() % 8]);
        copies.push_back(noise);
    }
    // Gives the fixture's library entries to select when the damaged files are read as selection
    // files below.
    addThree();
    for (const std::string &copy : copies) {
        const std::string path = dir.write("damaged.ilb", copy);
        IndexLibrary loaded;
        if (loaded.load(path.c_str()) != 0) {
            // A load either fails and holds nothing or succeeds with entries that fit; there is
            // nothing in between.
            EXPECT_EQ(loaded.count(), 0);
            continue;
        }
        ASSERT_LE(loaded.count(), IndexLibrary::kMaxEntries);
        for (int32_t i = 0; i < loaded.count(); ++i) {
            EXPECT_LE(std::strlen(loaded.getName(i)), 39u);
            // Resolves the path for its own sake: the result is not compared, but the call has to
            // cope with whatever the file left in the entry.
            loaded.getPath(i);
        }
        // The same bytes as a selection file.
        library.loadSelectionFrom(path.c_str());
    }

    // Copies of a selection file select only entries its sound lines name.
    const std::string selection = "Mid\r\nZeta\r\n";
    std::vector<std::string> selections;
    for (size_t cut = 0; cut <= selection.size(); ++cut)
        selections.push_back(selection.substr(0, cut));
    for (int i = 0; i < 200; ++i) {
        std::string flipped = selection;
        flipped[random() % flipped.size()] ^= static_cast<char>(1u << (random() % 8));
        selections.push_back(flipped);
    }
    for (const std::string &copy : selections) {
        // Reading succeeds for damaged text too, since a line that names no entry is just passed
        // over. Each load starts from an empty selection, so the copies do not affect one another.
        ASSERT_EQ(library.loadSelectionFrom(dir.write("SRCHIX.DAT", copy).c_str()), 0);
        // No cut or single flipped bit can turn these two lines into "alpha", so the first entry
        // must stay unselected throughout.
        EXPECT_FALSE(library.isSelected(0)) << testing::PrintToString(copy);
        // The expected value is worked out for each copy, because some damage does no harm: the
        // flip that turns "M" into "m" still leaves the entry named.
        EXPECT_EQ(library.isSelected(1), namedBy(copy, "mid")) << testing::PrintToString(copy);
        EXPECT_EQ(library.isSelected(2), namedBy(copy, "zeta")) << testing::PrintToString(copy);
    }
}

}  // namespace
