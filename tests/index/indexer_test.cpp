// The indexer's choice of files: listing, the comparison with the document
// table, the index's own files, progress reports, the space estimate and
// the word-length option.
#include "index/indexer.h"

#include "import/docinfo.h"
#include "index/indexerfixture.h"
#include "index/indexoptions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>

using namespace indexerfixture;

namespace {

// Stores a record and a name key for every entry of "TOINDEX.TMP", as the
// indexing of the listed files leaves them (words aside).
void storeListed(Indexer &indexer, const std::vector<DocAddInfo> &entries)
{
    // The ASSERT macros return from this function alone, so a failed store ends the loop while
    // update() still goes on to flush, cancel and close.
    for (const DocAddInfo &e : entries) {
        DocInfo d;
        e.copyTo(d);
        d.DisplayName = d.FileName;
        d.FileName.getName(d.ShortName);
        const int32_t id = indexer.newDocId();
        ASSERT_EQ(indexer.index.putDocInfo(id, d, true), 0);
        ASSERT_EQ(indexer.index.putNameKey(d), 0);
        // The file's name is passed on only after its new record and key are in. For a file that
        // was indexed before, this adds the line to CNCL.TMP that update() can hand back to the
        // test.
        indexer.cancelReplaced(e.FileName.c_str());
    }
}

std::map<std::string, int64_t> findFiles(const std::string &where)
{
    std::map<std::string, int64_t> out;
    // The single quotes keep the shell from splitting the path at blanks, so the path itself must
    // hold none of them.
    FILE *p = popen(("find '" + where + "' -type f -printf '%s %p\\n'").c_str(), "r");
    char line[4096];
    // If popen fails, p is null, both the loop and pclose are passed over and the map stays empty,
    // which the caller's check for more than ten files turns into a failure.
    while (p != nullptr && std::fgets(line, sizeof line, p) != nullptr) {
        std::string s(line);
        s.pop_back();
        // Only the first blank separates size from path, so blanks in file names survive: "12 /a
        // b" gives the key "/a b" with the value 12.
        const size_t blank = s.find(' ');
        out[s.substr(blank + 1)] = std::stoll(s.substr(0, blank));
    }
    if (p != nullptr)
        pclose(p);
    return out;
}

class SelectionTest : public IndexerTest {
protected:
    // One update over `where`: set up, store what it lists, finish.
    std::vector<DocAddInfo> update(const std::string &where, uint32_t flags = 0, std::string *cancelList = nullptr)
    {
        RecordingIndexerJob job(host);
        addFolder(job, where);
        job.job.indexingFlags = flags;
        Indexer indexer(job);
        EXPECT_EQ(indexer.setup(), 0);
        std::vector<DocAddInfo> listed = readList("TOINDEX.TMP");
        EXPECT_EQ(indexer.filesToIndex, static_cast<int32_t>(listed.size()));
        storeListed(indexer, listed);
        // The list is read back below through a separate open of the file, so lines still held in
        // the stream's buffer must be written out first.
        indexer.cancelList.flush();
        // The copy is taken before cancelDocs applies the list, so it shows what this one update
        // has noted for cancellation.
        if (cancelList != nullptr)
            *cancelList = read(folder + "/CNCL.TMP");
        indexer.cancelDocs();
        indexer.index.close(kIndexWhole);
        return listed;
    }
};

// The output of find is an independent answer for paths and sizes. Four updates then run over the
// same index: everything new, nothing changed, one file touched, and everything forced by
// trvAlwaysAdd.
TEST_F(SelectionTest, ADebianDocumentationFolderIsListedAsFindSeesIt)
{
    makeIndex();
    const std::string copy = docs + "/doc";
    std::filesystem::create_directories(copy);
    // A package that is not installed is passed over, which is why the test asks for a minimum
    // number of files afterwards instead of an exact one.
    for (const char *package : {"bash", "base-files", "coreutils", "apt"})
        if (std::filesystem::exists(std::string("/usr/share/doc/") + package))
            std::filesystem::copy(std::string("/usr/share/doc/") + package, copy + "/" + package,
                                  std::filesystem::copy_options::recursive |
                                      std::filesystem::copy_options::copy_symlinks);
    // find lists regular files; the listing follows what stat sees.
    for (auto &e : std::filesystem::recursive_directory_iterator(copy))
        if (e.is_symlink())
            std::filesystem::remove(e.path());
    const std::map<std::string, int64_t> expected = findFiles(copy);
    ASSERT_GT(expected.size(), 10u);

    std::vector<DocAddInfo> listed = update(copy);
    std::map<std::string, int64_t> got;
    int64_t total = 0;
    for (const DocAddInfo &e : listed) {
        got[e.FileName.c_str()] = e.FileSize;
        total += e.FileSize;
    }
    EXPECT_EQ(got, expected);

    // Nothing changed: nothing to index.
    EXPECT_TRUE(update(copy).empty());
    // A change of the seconds only re-indexes the file; its old record
    // goes on the cancel list.
    const std::string changed = expected.begin()->first;
    struct stat st;
    ASSERT_EQ(stat(changed.c_str(), &st), 0);
    // With "@" touch takes seconds since the epoch, so the new time is one second later in
    // whatever time zone. The size stays as it was, which leaves the date as the only sign of a
    // change.
    const std::string touch = "touch -m -d @" + std::to_string(st.st_mtime + 1) + " '" + changed + "'";
    ASSERT_EQ(std::system(touch.c_str()), 0);
    std::string cancelList;
    listed = update(copy, 0, &cancelList);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_STREQ(listed[0].FileName.c_str(), changed.c_str());
    EXPECT_EQ(std::count(cancelList.begin(), cancelList.end(), '\n'), 1);
    // trvAlwaysAdd lists every file again and cancels every old record.
    listed = update(copy, trvAlwaysAdd, &cancelList);
    EXPECT_EQ(listed.size(), expected.size());
    EXPECT_EQ(static_cast<size_t>(std::count(cancelList.begin(), cancelList.end(), '\n')), expected.size());

    TextDB reader;
    ASSERT_EQ(reader.openIndex(folder.c_str(), kIndexModeRead, kIndexContentMask), 0);
    // Cancelled records stay in the table. With n files the four runs store n + 0 + 1 + n records
    // and cancel 1 + n of them, which leaves n.
    EXPECT_EQ(reader.info.docCount - reader.info.obsoleteCount, static_cast<int32_t>(expected.size()));
    // The total was summed in the first run and still holds, because touching a file does not
    // alter its size and cancelled records must not be counted.
    EXPECT_EQ(reader.totalDocSize(), total);
}

TEST_F(SelectionTest, TheIndexsOwnFilesAreSkipped)
{
    makeIndex();
    // The first four names must be left out. The last three come close to them but have a prefix,
    // a longer extension or nothing in common, and must be listed.
    for (const char *name : {"INDEX_K.IX", "INDEX_DI.IX", "IXK3.IX", "MERGE.TMP", "myindex_a.ix", "index_k.ix2",
                             "a.txt"})
        write(docs + "/" + name, "x");
    std::set<std::string> names;
    for (const DocAddInfo &e : update(docs))
        names.insert(std::filesystem::path(e.FileName.c_str()).filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"myindex_a.ix", "index_k.ix2", "a.txt"}));
}

TEST_F(SelectionTest, ListingReportsEveryHundredFilesThenTheExactCount)
{
    makeIndex();
    // Dividing by 500 spreads the files over the folders d0 to d5, the last with 50 files. Each
    // file holds one byte, so the byte count must equal the file count.
    for (int i = 0; i < 2550; ++i)
        write(docs + "/d" + std::to_string(i / 500) + "/f" + std::to_string(i) + ".txt", "w");
    RecordingIndexerJob job(host);
    addFolder(job, docs);
    Indexer indexer(job);
    ASSERT_EQ(indexer.setup(), 0);
    EXPECT_EQ(indexer.filesToIndex, 2550);
    EXPECT_EQ(indexer.bytesToIndex, 2550);
    std::vector<int32_t> found;
    std::vector<int32_t> checked;
    for (const Seen &s : job.seen) {
        ASSERT_EQ(s.code, 3004);
        // Reports with filesChecked set come from the comparison with the document table, when
        // listing is over, so filesFound must already be final in them.
        found.push_back(s.filesFound);
        if (s.filesChecked != 0)
            checked.push_back(s.filesFound);
    }
    // Two reports at the start, then 100, 200 ... 2,500 while listing.
    ASSERT_GE(found.size(), 27u);
    EXPECT_EQ(found[0], 0);
    EXPECT_EQ(found[1], 0);
    // Entry 2 must be 100 and entry 26 must be 2500. The last 50 files fill no further hundred and
    // show up only in the exact count of the later reports.
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(found[2 + i], 100 * (i + 1));
    ASSERT_FALSE(checked.empty());
    for (const int32_t f : checked)
        EXPECT_EQ(f, 2550);
    EXPECT_EQ(job.seen.back().filesChecked, 2550);
    EXPECT_EQ(job.seen.back().filesToIndex, 2550);
    EXPECT_EQ(job.seen.back().bytesToIndex, 2550u);
    // Every report was followed by an abort query.
    EXPECT_EQ(job.abortQueries, static_cast<int32_t>(job.seen.size()));
}

TEST_F(SelectionTest, SpaceEstimateAndWordLengthOption)
{
    // The first 10 MB count in full, the rest by half, and 2 MB are added: 30 MB gives 10 + 10 + 2
    // = 22 MB, or 22528 K. An empty job leaves just the 2 MB.
    EXPECT_EQ(Indexer::spaceEstimateK(30 * 1048576), 22528);
    EXPECT_EQ(Indexer::spaceEstimateK(0), 2048);
    EXPECT_EQ(Indexer::spaceEstimateK(2147483647), (10485760 + (2147483647LL - 10485760) / 2 + 2097152) / 1024);
    makeIndex();
    // The options are shared by the whole process, so the old value is put back at the end for the
    // tests that follow.
    const int16_t saved = defaultIndexOptions().maxWordLength();
    for (const auto &c : {std::make_pair(200, 127), std::make_pair(128, 128), std::make_pair(2, 4),
                          std::make_pair(32, 32)}) {
        // The length is taken over when the Indexer is constructed, so the option has to be set
        // before that and no setup() is needed to see the result.
        defaultIndexOptions().setMaxWordLength(static_cast<int16_t>(c.first));
        RecordingIndexerJob job(host);
        addFolder(job, docs);
        Indexer indexer(job);
        EXPECT_EQ(indexer.maxWordLength, c.second) << c.first;
    }
    defaultIndexOptions().setMaxWordLength(saved);
}

TEST_F(SelectionTest, BadJobsChangeNothing)
{
    makeIndex();
    write(docs + "/a.txt", "a");
    {
        // No folder to add: nothing is listed, the update goes on.
        RecordingIndexerJob job(host);
        // The path is filled in by hand because addFolder would also give the job a folder to
        // list.
        std::strcpy(job.job.indexPath, folder.c_str());
        job.job.action.add = 1;
        Indexer indexer(job);
        EXPECT_EQ(indexer.setup(), 0);
        EXPECT_EQ(indexer.filesToIndex, 0);
        indexer.index.close(kIndexWhole);
    }
    {
        // A folder that holds no index.
        RecordingIndexerJob job(host);
        std::strcpy(job.job.indexPath, docs.c_str());
        job.job.action.add = 1;
        Indexer indexer(job);
        EXPECT_EQ(indexer.setup(), -1);
    }
    {
        // Cancelled while listing.
        RecordingIndexerJob job(host);
        addFolder(job, docs);
        // The first abort query is already answered with -1, so setup() gives up during listing
        // and must leave no sorter behind.
        job.answerAbort = [](int32_t) { return -1; };
        Indexer indexer(job);
        EXPECT_EQ(indexer.setup(), -1);
        EXPECT_EQ(indexer.sorter, nullptr);
        indexer.index.close(kIndexWhole);
    }
    TextDB reader;
    ASSERT_EQ(reader.openIndex(folder.c_str(), kIndexModeRead, kIndexContentMask), 0);
    // None of the three jobs may have stored a.txt, although the last one had its folder to list.
    EXPECT_EQ(reader.info.docCount, 0);
}

} // namespace
