// Job dumps: the exact text of index, file-selection and search dumps, a
// folder-list file, the cut at the string's capacity and an unreadable
// second request.
#include "index/jobdump.h"

#include "io/iotestdir.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstring>
#include <fstream>
#include <string>

namespace {

TEST(JobDump, AnAddJobWithAFolderAndPatterns)
{
    trvIndexJob job;
    job.action.add = 1;
    std::strcpy(job.indexPath, "/ix/docs");
    std::strcpy(job.indexName, "Docs");
    std::strcpy(job.toAdd.dir, "/home/docs<+>");
    // A list of strings, each ended by a NUL, with an empty one at the end: the literal's own
    // terminator supplies the second NUL. The dump quotes only the pattern that contains a blank.
    job.toAdd.includeFilters = "*.txt\0*.my doc\0";
    job.indexingFlags = trvAlwaysAdd;
    XString out(4096);
    dumpIndexJob(out, &job);
    EXPECT_STREQ(out.c_str(), "    Actions:           Add \n"
                              "    IndexPath:         /ix/docs\n"
                              "    IndexName:         Docs\n"
                              "    Options:           allowConcurrentAccess=no trvAlwaysAdd \n"
                              "    Files to Index:   \n"
                              "        Directory:  \"/home/docs<+>\"\n"
                              "        Include:    *.txt \"*.my doc\"\n"
                              "        Exclude:    \n"
                              "\n");
}

// Actions appear in a fixed order, whatever order they were set in, and the block of files to
// index is left out when nothing is added.
TEST(JobDump, CreationWithoutOptionsAndTheOptionalLines)
{
    trvIndexJob job;
    job.action.create = 1;
    job.action.compress = 1;
    job.action.remove = 1;
    job.allowConcurrentAccess = 1;
    // The ToRemoveList line depends on this name; the job of the test above sets none and its dump
    // has no such line.
    std::strcpy(job.toRemoveListName, "/tmp/gone.lst");
    XString out(4096);
    dumpIndexJob(out, &job);
    EXPECT_STREQ(out.c_str(), "    Actions:           Create() Remove Compress \n"
                              "    IndexPath:         \n"
                              "    IndexName:         \n"
                              "    ToRemoveList:     /tmp/gone.lst\n"
                              "    Options:           allowConcurrentAccess=yes \n");
    job.addToLibrary = job.caseSensitive = job.relativePaths = 1;
    XString again(4096);
    dumpIndexJob(again, &job);
    // The first 64 characters are enough to show the creation options inside the parentheses; the
    // cut falls within the third one.
    EXPECT_EQ(std::string(again.c_str()).substr(0, 64),
              "    Actions:           Create(addToLibrary caseSensitive relativ");
}

TEST(JobDump, AFolderListFileAddsItsLinesOnOneLine)
{
    IoTestDir dir;
    const std::string list = dir.file("folders.lst");
    // Holds an empty line and one of blanks, which must both vanish, and CRLF ends that must not
    // reach the output. The temporary stream closes the file at the end of this statement, before
    // the dump reads it.
    std::ofstream(list, std::ios::binary) << "/a\r\n\r\n  \r\n/b c\r\n";
    trvFileSpec spec;
    std::strcpy(spec.dirListName, list.c_str());
    XString out(4096);
    dumpFileSpec(out, &spec);
    EXPECT_EQ(std::string(out.c_str()), "        Directories in " + list + " \"/a\" \"/b c\"" +
                                            "        Include:    \n        Exclude:    \n");
    // A list file that cannot be opened leaves its heading in place, with no folders after it and
    // the filter lines as usual.
    std::strcpy(spec.dirListName, dir.file("missing.lst").c_str());
    XString missing(4096);
    dumpFileSpec(missing, &spec);
    EXPECT_EQ(std::string(missing.c_str()),
              "        Directories in " + dir.file("missing.lst") + "        Include:    \n        Exclude:    \n");
}

TEST(JobDump, TheIndexJobsDumpIsCutAt2000Characters)
{
    trvIndexJob job;
    job.action.add = 1;
    // Filling all but the last byte of each array leaves room for the terminator.
    std::memset(job.indexPath, 'p', sizeof job.indexPath - 1);
    std::memset(job.toAdd.dir, 'd', sizeof job.toAdd.dir - 1);
    std::memset(job.toAdd.fileListName, 'f', sizeof job.toAdd.fileListName - 1);
    std::string dirs(900, 'x');
    // This NUL ends the only folder; the one c_str() adds after it ends the list.
    dirs += '\0';
    job.toAdd.dirs = dirs.c_str();
    XString out(2000);
    dumpIndexJob(out, &job);
    // The capacity of 2000 includes the terminator, so 1999 characters remain. The text is cut at
    // its end and its beginning stays intact.
    EXPECT_EQ(out.length(), 1999);
    EXPECT_EQ(std::string(out.c_str()).substr(0, 32), "    Actions:           Add \n    ");
}

TEST(JobDump, ASearchJobInHexadecimal)
{
    trvSearchJob job;
    std::strcpy(job.request, "alpha and beta");
    // Shows the base of the numbers: 100 is dumped as 64.
    job.maxFilesToRetrieve = 100;
    job.action.searchIndexes = 1;
    job.indexesToSearch = "/ix/one\0/ix/two\0";
    trvRetrievedFileTable table(16);
    // A count of 20 in a table made for 16 is impossible, so the dump calls the buffer invalid and
    // gives no size.
    table.count = 20;
    job.resultsBuffer = &table;
    XString out(8192);
    dumpSearchJob(out, &job);
    EXPECT_STREQ(out.c_str(), "SearchJob:\n"
                              "    request:              alpha and beta\n"
                              "    output.listingName:   \n"
                              "    output.resultsName:   \n"
                              "    output.listingFlags:  0\n"
                              "    job.resultsBuffer:    Present but invalid\n"
                              "    maxFilesToRetrieve:   64\n"
                              "    searchFlags:          0\n"
                              "    fuzziness:            0\n"
                              "    fileConditions:       \n"
                              "    getSortType:          0\n"
                              "    pReportCallBack:      0\n"
                              "    pReportData:          0\n"
                              "    searchHandle:         0\n"
                              "    action.searchFiles:   No\n"
                              "    action.searchIndexes: Yes\n"
                              "    indexesToSearch:      /ix/one /ix/two\n"
                              "End\n");
    // With the count back within the table, its size is given, again in hexadecimal: 10 stands for
    // 16 entries.
    table.count = 3;
    XString good(8192);
    dumpSearchJob(good, &job);
    EXPECT_NE(std::string(good.c_str()).find("    job.resultsBuffer:    Present, size = 10\n"), std::string::npos);
}

TEST(JobDump, AnUnreadableSecondRequestIsLeftOut)
{
    // Two neighbouring pages are mapped and the second is then closed to all access, so reading
    // even one byte past the first would fault.
    const long page = sysconf(_SC_PAGESIZE);
    char *pages = static_cast<char *>(mmap(nullptr, static_cast<size_t>(page) * 2, PROT_READ | PROT_WRITE,
                                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(pages, MAP_FAILED);
    ASSERT_EQ(mprotect(pages + page, static_cast<size_t>(page), PROT_NONE), 0);
    // Ten characters and no NUL before the protected page.
    char *text = pages + page - 10;
    // Fills the readable page to its very last byte, so a search for the terminator has to run
    // into the closed page. The dump must survive that and drop the line.
    std::memset(text, 'r', 10);
    trvSearchJob job;
    job.request2 = text;
    XString out(8192);
    dumpSearchJob(out, &job);
    EXPECT_EQ(std::string(out.c_str()).find("request2"), std::string::npos);
    // Replaces the tenth character by the terminator; the nine before it are now a readable string
    // and the line appears.
    text[9] = '\0';
    XString readable(8192);
    dumpSearchJob(readable, &job);
    EXPECT_NE(std::string(readable.c_str()).find("    request2: rrrrrrrrr\n"), std::string::npos);
    // Unmapped only after the last dump, since request2 points into these pages.
    munmap(pages, static_cast<size_t>(page) * 2);
}

} // namespace
