/*
 * Checks which files a FileSpec selects and how it writes them out. A trvFileSpec record carries
 * the folder, filters and list files into the spec, and listFiles() then writes one line per file
 * while adding to the caller's totals. The fixture compares recursive listings with what find
 * prints for the same tree; the separate tests build small folders and compare exact output.
 * FakeHost collects the log lines for entries that had to be skipped.
 */
#include "objects/setup/filespec.h"

#include "fakehost.h"
#include "io/iotestdir.h"
#include "objects/setup/findlisting.h"
#include "objects/status/abortcheck.h"
#include "objects/setup/dirsearcher.h"
#include "objects/containers/stringset.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <vector>

namespace {

class FileSpecTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = realPath(dir_.path()) + "/tree";
        // Parents come before their children, because mkdir creates one level at a time.
        const char *folders[] = {"", "/sub", "/sub/deeper", "/old", "/sub/old", "/Upper", "/sub/deeper/Old"};
        for (const char *f : folders)
            ASSERT_EQ(::mkdir((root_ + f).c_str(), 0700), 0);
        // Mixed case, names without extension, a hidden file, a trailing full stop and a line feed
        // in a name: each is a case that the patterns below have to settle.
        const char *files[] = {"/A.TXT", "/b.txt", "/README", "/notes.Md", "/.hidden.txt", "/sub/C.TXT",
                               "/sub/d.doc", "/sub/Makefile", "/sub/deeper/e.TxT", "/sub/deeper/LICENSE",
                               "/old/f.txt", "/old/g.doc", "/sub/old/h.txt", "/Upper/X.TXT", "/Upper/NOEXT",
                               "/sub/deeper/Old/i.txt", "/trailing.", "/bad\nname.txt"};
        for (const char *f : files)
            std::ofstream(root_ + f) << f;
        // Points from sub back to the tree's root. A walker that follows links without remembering
        // where it has been would go round here and list files repeatedly.
        ASSERT_EQ(::symlink("..", (root_ + "/sub/loop").c_str()), 0);
    }

    std::vector<std::string> list(const std::vector<const char *> &includes, const std::vector<const char *> &excludes,
                                  bool recursive, int32_t *count = nullptr)
    {
        trvFileSpec record;
        // Each set keeps its patterns as one buffer. The record only borrows it, so both sets must
        // outlive the making of the spec.
        StringSet in(64), ex(64);
        for (const char *p : includes)
            in.append(p);
        for (const char *p : excludes)
            ex.append(p);
        record.includeFilters = in.getBuffer();
        record.excludeFilters = ex.getBuffer();
        // "<+>" behind the folder name asks for its subfolders as well.
        const std::string folder = recursive ? root_ + "<+>" : root_;
        std::snprintf(record.dir, sizeof record.dir, "%s", folder.c_str());
        FileSpec spec(nullptr, record);
        std::ostringstream out;
        int32_t files = 0, bytes = 0;
        spec.listFiles(out, false, false, files, bytes);
        if (count != nullptr)
            *count = files;
        return lines(out.str());
    }

    // find's answer without the names a list line cannot carry.
    std::vector<std::string> expected(const std::string &arguments)
    {
        std::vector<std::string> out;
        for (const std::string &p : runFind("'" + root_ + "' " + arguments))
            if (p.find('\n') == std::string::npos)
                out.push_back(p);
        return out;
    }

    void expectSame(std::vector<std::string> got, std::vector<std::string> want, const char *label)
    {
        SCOPED_TRACE(label);
        const std::set<std::string> unique(got.begin(), got.end());
        // Turning the list into a set would hide repeated files, so the sizes are compared first.
        EXPECT_EQ(unique.size(), got.size()) << "every file once";
        // Guards against an empty pass: if find failed and the spec listed nothing, the two would
        // agree.
        EXPECT_FALSE(want.empty());
        EXPECT_EQ(unique, std::set<std::string>(want.begin(), want.end()));
    }

    IoTestDir dir_;
    std::string root_;
};

TEST_F(FileSpecTree, ListsWhatFindLists)
{
    FakeHost host;
    expectSame(list({"*.txt"}, {}, true), expected("-type f -iname '*.txt'"), "txt, recursive");
    // The exclude pattern is matched against the whole path and ignores case, so it drops old,
    // sub/old and sub/deeper/Old alike.
    expectSame(list({"*.TXT"}, {"*/old/*"}, true), expected("-type f -iname '*.txt' -not -ipath '*/old/*'"),
               "txt without old folders");
    expectSame(list({}, {}, true), expected("-type f"), "no include pattern: every file");
    expectSame(list({"*"}, {}, false), expected("-maxdepth 1 -type f"), "one folder");
    // "*." takes names without any full stop, such as README, and names that end in one, such as
    // "trailing.".
    expectSame(list({"*."}, {}, true), expected("-type f \\( -not -iname '*.*' -o -iname '*.' \\)"),
               "names without an extension");
    // "*.md" is missing from find's side because neither include pattern lets notes.Md in anyway;
    // only "b*" removes something, such as b.txt.
    expectSame(list({"*.txt", "*.doc"}, {"b*", "*.md"}, true),
               expected("-type f \\( -iname '*.txt' -o -iname '*.doc' \\) -not -iname 'b*'"), "two of each");
    // A name without extension is tested as if it ended in a full stop, so "readme." finds README.
    expectSame(list({"readme.", "makefile."}, {}, true), expected("-type f \\( -iname readme -o -iname makefile \\)"),
               "bare names");

    bool logged = false;
    // The log shows the line feed as '?', which keeps the entry on one line.
    for (const std::string &line : host.logLines())
        logged = logged || line.find("bad?name.txt") != std::string::npos;
    EXPECT_TRUE(logged) << "the name with a line feed is logged";
    // Looks for either half of the name: written as it is, it would have split into two lines that
    // are no paths.
    for (const std::string &line : list({"*"}, {}, true))
        EXPECT_EQ(line.find("bad"), std::string::npos) << line;
}

TEST_F(FileSpecTree, FoldersReachedTwiceAreWalkedOnce)
{
    const std::string outside = realPath(dir_.path()) + "/outside";
    ASSERT_EQ(::mkdir(outside.c_str(), 0700), 0);
    std::ofstream(outside + "/o.txt") << "o";
    ASSERT_EQ(::symlink(outside.c_str(), (root_ + "/link1").c_str()), 0);
    ASSERT_EQ(::symlink(outside.c_str(), (root_ + "/sub/link2").c_str()), 0);
    int32_t count = 0;
    // Two links lead to the same outside folder, at different depths. Its one file must appear
    // once and be counted once, whichever link is met first.
    const std::vector<std::string> got = list({"o.txt"}, {}, true, &count);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(count, 1);
}

TEST(FileSpec, ListLinesFileListsAndTotals)
{
    IoTestDir dir;
    const std::string root = realPath(dir.path());
    const std::string file = root + "/doc.txt";
    std::ofstream(file) << std::string(1234, 'x');
    std::tm tm = {};
    // struct tm counts years from 1900 and months from 0, so 98, 2 and 7 mean 7 March 1998.
    tm.tm_year = 98;
    tm.tm_mon = 2;
    tm.tm_mday = 7;
    tm.tm_hour = 14;
    tm.tm_min = 5;
    tm.tm_sec = 9;
    // Lets mktime decide whether daylight saving applies, so that the local hour stays 14 in
    // whatever zone the test runs.
    tm.tm_isdst = -1;
    const std::time_t when = std::mktime(&tm);
    struct utimbuf times = {when, when};
    ASSERT_EQ(::utime(file.c_str(), &times), 0);
    ::mkdir((root + "/folder").c_str(), 0700);
    // The same good file twice, once with trailing blanks, and between them an empty line, a
    // missing file ending in CR LF and a folder.
    dir.write("files.lst", file + "\n\n" + root + "/missing.txt\r\n" + root + "/folder\n" + file + "   \n");

    trvFileSpec record;
    std::snprintf(record.fileListName, sizeof record.fileListName, "%s", (root + "/files.lst").c_str());
    FileSpec spec(nullptr, record);
    FakeHost host;
    std::ostringstream out;
    int32_t count = 10, bytes = 100;
    spec.listFiles(out, true, true, count, bytes);
    const std::string line = "03/07/1998 14:05:09 1234 " + file;
    // A file list is taken as written: the file named twice is listed twice, unlike files met in a
    // folder walk.
    EXPECT_EQ(out.str(), line + "\n" + line + "\n");
    EXPECT_EQ(count, 12) << "added to what was passed in";
    // Two files of 1234 bytes on top of the 100 passed in make 2568.
    EXPECT_EQ(bytes, 100 + 2 * 1234);
    int missing = 0;
    for (const std::string &l : host.logLines())
        missing += l.find("File not added to list because it does not exist: ") != std::string::npos;
    // The missing file and the folder are each reported; the empty line is passed over silently.
    EXPECT_EQ(missing, 2);

    // A folder from the spec's folder, with dates only.
    trvFileSpec byFolder;
    std::snprintf(byFolder.dir, sizeof byFolder.dir, "%s", root.c_str());
    // The written NUL ends the pattern and the literal's own NUL ends the list.
    const char includes[] = "*.TXT\0";
    byFolder.includeFilters = includes;
    FileSpec folderSpec(nullptr, byFolder);
    std::ostringstream dated;
    count = bytes = 0;
    folderSpec.listFiles(dated, true, false, count, bytes);
    EXPECT_EQ(dated.str(), "03/07/1998 14:05:09 " + file + "\n");

    // Unreadable list files are logged and skipped.
    trvFileSpec unreadable;
    std::snprintf(unreadable.fileListName, sizeof unreadable.fileListName, "%s", (root + "/nope").c_str());
    std::snprintf(unreadable.dirListName, sizeof unreadable.dirListName, "%s", (root + "/nope2").c_str());
    FileSpec broken(nullptr, unreadable);
    // Drops the earlier entries, so the checks below see only what this listing logs.
    host.clear();
    std::ostringstream none;
    broken.listFiles(none, false, false, count, bytes);
    EXPECT_TRUE(none.str().empty());
    bool dirListLogged = false, fileListLogged = false;
    for (const std::string &l : host.logLines()) {
        // errno 2 is ENOENT, no such file or directory.
        dirListLogged = dirListLogged || l.find("--->> Unable to access directory list file <<---, errno = 2") != std::string::npos;
        fileListLogged = fileListLogged || l.find("--->> Unable to access file list <<---") != std::string::npos;
    }
    EXPECT_TRUE(dirListLogged);
    EXPECT_TRUE(fileListLogged);
}

TEST(FileSpec, FolderListsFolderSetAndCopies)
{
    IoTestDir dir;
    const std::string root = realPath(dir.path());
    for (const char *f : {"/one", "/two", "/two/deep"})
        ::mkdir((root + f).c_str(), 0700);
    for (const char *f : {"/one/a.txt", "/two/b.txt", "/two/deep/c.txt"})
        std::ofstream(root + f) << "x";
    dir.write("dirs.lst", root + "/one\n\n" + root + "/two<+>  \n");

    // The folder set is a run of strings that each end in NUL, with one more NUL to close the run:
    // two, one, end.
    std::string folderList = root + "/two";
    folderList.push_back('\0');
    folderList += root + "/one";
    folderList.push_back('\0');
    folderList.push_back('\0');
    trvFileSpec record;
    std::snprintf(record.dirListName, sizeof record.dirListName, "%s", (root + "/dirs.lst").c_str());
    record.dirs = folderList.c_str();
    const char conditions[] = "size > 0";
    record.fileConditions = conditions;
    FileSpec spec(nullptr, record);
    // The spec holds its own copies.
    folderList.assign(folderList.size(), 'z');
    // The source string has just been overwritten, so the later listing works only if the spec
    // copied the folders when it was made.
    EXPECT_NE(spec.dirs, folderList.c_str());
    EXPECT_STREQ(spec.fileConditions, "size > 0");
    EXPECT_NE(spec.fileConditions, conditions);
    EXPECT_TRUE(spec.hasNoIncludeFilters());

    std::vector<int32_t> reports;
    spec.setCallback(ReportCallback(
        [](void *data, int32_t value) { static_cast<std::vector<int32_t> *>(data)->push_back(value); }, &reports));
    std::ostringstream out;
    int32_t count = 0, bytes = 0;
    spec.listFiles(out, false, false, count, bytes);
    // The folders of the list file come first, then those of the set. Only "/two<+>" goes into
    // deep, and a folder named in both places is listed again.
    EXPECT_EQ(out.str(), root + "/one/a.txt\n" + root + "/two/b.txt\n" + root + "/two/deep/c.txt\n" + root +
                             "/two/b.txt\n" + root + "/one/a.txt\n");
    EXPECT_EQ(count, 5);
    EXPECT_EQ(bytes, 5);
    // The reported number starts anew with each folder: 1 for one, then 1 and 2 for two with its
    // subfolder, then 1 for each folder of the set.
    EXPECT_EQ(reports, (std::vector<int32_t>{1, 1, 2, 1, 1}));
    EXPECT_FALSE(spec.hasNoIncludeFilters()) << "listing put '*' into the empty list";

    FileSpec copy(nullptr, spec);
    EXPECT_EQ(copy.folders().count(), 2);
    // A blank pattern leaves the include list empty; it is not stored as a filter.
    copy.setIncludeFilter(" ");
    EXPECT_TRUE(copy.hasNoIncludeFilters());
    copy.setIncludeFilter("*.doc");
    EXPECT_STREQ(copy.includeFilters, "*.doc");
    copy.clear();
    EXPECT_EQ(copy.folders().count(), 0);
    EXPECT_STREQ(copy.dir, "");
}

TEST(FileSpec, AbortStopsTheListing)
{
    IoTestDir dir;
    const std::string root = realPath(dir.path());
    for (int i = 0; i < 10; ++i)
        std::ofstream(root + "/f" + std::to_string(i)) << i;
    struct Budget {
        int calls = 0;
    } budget;
    // Returns 0 for the first three calls and 1 from the fourth on, which asks the listing to
    // stop.
    AbortCheck check(&budget, [](void *data) -> int32_t { return ++static_cast<Budget *>(data)->calls > 3; }, 0);
    trvFileSpec record;
    std::snprintf(record.dir, sizeof record.dir, "%s", root.c_str());
    std::string folders = root + std::string(1, '\0') + std::string(1, '\0');
    record.dirs = folders.c_str();
    FileSpec spec(&check, record);
    std::ostringstream out;
    int32_t count = 0, bytes = 0;
    spec.listFiles(out, false, false, count, bytes);
    // The three calls that said go on let three files through, and the total agrees with the lines
    // written. The folder holds ten, so the listing did end early.
    EXPECT_EQ(count, 3);
    EXPECT_EQ(lines(out.str()).size(), 3u);
}

}  // namespace
