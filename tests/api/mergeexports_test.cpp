// The exported merge and the index job's compression, as a host runs them:
// after trvsDoInit, two indexes made through trvsDoIndexJob merge into the
// first through trvsMergeIndexes, whose outcome is the record's mergeResult
// and whose frame the log shows; a list that names the target twice is
// refused; a job that re-indexes a document and compresses leaves the
// index without the old version.
#include "api/dllinterface.h"
#include "api/exportlogcapture.h"
#include "objects/messages/debuglog.h"
#include "trvdll.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary folder with documents in two subfolders, and starts the engine
// over it with the log sent to collectLog. The helpers indexJob and info wrap the exports for
// indexing and for reading an index's counts, and the tests judge a merge or a compression by
// those counts. Result variables start at 7, which is neither the 0 of success nor the -1 of a
// refusal, so a call that writes no result cannot pass. TearDown shuts the engine down and takes
// the log callback away before it removes the folder.
class MergeExportsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An empty TMPDIR counts as unset, since the pattern would otherwise start at the root
        // folder.
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/mergeexportsXXXXXX";
        // mkdtemp replaces the X's in place and needs a writable string with its terminator; the
        // iterators leave the terminator out, so it is added by hand.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        ASSERT_NE(mkdtemp(buffer.data()), nullptr);
        root_ = buffer.data();
        for (const char *sub : {"/home", "/work", "/one", "/two"})
            fs::create_directories(root_ + sub);
        // The streams are temporaries, so each file is flushed and closed at the end of its
        // statement, before a job reads it.
        std::ofstream(root_ + "/one/a.txt") << "apple banana\n";
        std::ofstream(root_ + "/one/b.txt") << "banana cherry\n";
        std::ofstream(root_ + "/two/c.txt") << "cherry date apple\n";
        // The log lines outlive a test; without this, logged() could find a line of an earlier
        // one.
        logLines.clear();
        trvInitInfo init;
        std::snprintf(init.homeDir, sizeof init.homeDir, "%s", (root_ + "/home").c_str());
        std::snprintf(init.privateDir, sizeof init.privateDir, "%s", (root_ + "/work").c_str());
        init.pLogFn = collectLog;
        int16_t result = 7;
        trvsDoInit(&init, &result);
        ASSERT_EQ(result, 0);
    }
    void TearDown() override
    {
        int16_t result = 0;
        while (dllInterface::current != nullptr)
            trvsDoShutDown(&result);
        setLogCallback(nullptr, nullptr);
        fs::remove_all(root_);
    }
    int16_t indexJob(const std::string &index, const std::string &docs, bool create, bool compress)
    {
        trvIndexJob job;
        std::snprintf(job.indexPath, sizeof job.indexPath, "%s", index.c_str());
        std::snprintf(job.toAdd.dir, sizeof job.toAdd.dir, "%s", docs.c_str());
        job.action.create = create ? 1 : 0;
        job.action.add = 1;
        job.action.compress = compress ? 1 : 0;
        int16_t result = 7;
        trvsDoIndexJob(&job, &result);
        return result;
    }
    trvIndexInfo info(const std::string &index)
    {
        trvIndexInfo out;
        int16_t result = 7;
        trvsGetIndexInfo(index.c_str(), &out, &result);
        EXPECT_EQ(result, 0);
        return out;
    }
    std::string root_;
};

TEST_F(MergeExportsTest, TwoIndexesMergeIntoTheFirst)
{
    const std::string one = root_ + "/ix1", two = root_ + "/ix2";
    ASSERT_EQ(indexJob(one, root_ + "/one", true, false), 0);
    ASSERT_EQ(indexJob(two, root_ + "/two", true, false), 0);
    // The list is a run of names, each ended by a null, with one more null to end the list.
    // Appending single characters keeps these nulls inside the string.
    const std::string list = one + '\0' + two + '\0' + '\0';
    trvIndexMergeJob job;
    job.indexesToMerge = list.c_str();
    job.iTargetIndex = 0;
    job.mergeResult = 7;
    trvsMergeIndexes(&job);
    EXPECT_EQ(job.mergeResult, 0);
    EXPECT_TRUE(logged("trvsMergeIndexes..."));
    EXPECT_TRUE(logged("trvsMergeIndexes...Done"));
    // The target gains the second index's document, 2 + 1 = 3, while the source keeps its own.
    EXPECT_EQ(info(one).docCount, 3);
    EXPECT_EQ(info(two).docCount, 1);

    // The first index stands at places 0 and 2, and iTargetIndex is still 0. The refusal must
    // leave the count at 3.
    const std::string twice = one + '\0' + two + '\0' + one + '\0' + '\0';
    job.indexesToMerge = twice.c_str();
    job.mergeResult = 7;
    trvsMergeIndexes(&job);
    EXPECT_EQ(job.mergeResult, -1);
    EXPECT_EQ(info(one).docCount, 3);
}

TEST_F(MergeExportsTest, AJobCompressesAfterItsUpdate)
{
    const std::string index = root_ + "/ix";
    ASSERT_EQ(indexJob(index, root_ + "/one", true, false), 0);
    const std::string changed = root_ + "/one/b.txt";
    // The text stays the same; moving the date an hour ahead is what makes the second job index
    // b.txt again.
    fs::last_write_time(changed, fs::last_write_time(changed) + std::chrono::hours(1));
    ASSERT_EQ(indexJob(index, root_ + "/one", false, true), 0);
    const trvIndexInfo after = info(index);
    EXPECT_EQ(after.docCount, 2);
    // Indexing b.txt again leaves its old version behind as obsolete; 0 shows that the compression
    // ran after the update and removed it.
    EXPECT_EQ(after.obsoleteCount, 0);
}

} // namespace
