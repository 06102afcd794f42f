// Compression against the search oracle (tests/search/oracle.py): an index
// of real texts in which an update re-indexed some documents (their old
// versions cancelled) answers every request of the oracle's table with the
// same documents, hits and hit positions before and after compression, and
// those are the oracle's.
#include "oracletable.h"
#include "api/useroptions.h"
#include "import/builtin/builtinviewers.h"
#include "include/trvdll.h"
#include "index/indexinfo.h"
#include "index/indexjob.h"
#include "index/indexlibrary.h"
#include "io/iotestdir.h"
#include "objects/setup/workfilename.h"
#include "search/searcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace oracletable;

namespace {

// One job record drives three runs in turn: create and add, add alone, then compress alone. The
// index's counts are read back from disk after the second and third, and the oracle's requests are
// answered on either side of the compression. The order matters, since each run works on the index
// the one before it left.
TEST(CompressOracleTest, ACompressedIndexAnswersAsBefore)
{
    IoTestDir dir;
    const std::string home = dir.file("home");
    const std::string docs = dir.file("docs");
    const std::string index = dir.file("index");
    fs::create_directories(home + "/work");
    fs::create_directories(docs);
    for (const char *folder : {"copyright", "licences"})
        fs::copy(kDataDir + "/search/" + folder, docs + "/" + folder, fs::copy_options::recursive);
    ASSERT_EQ(setFolders(home.c_str(), (home + "/work").c_str()), 0);
    indexLibrary().setFile((home + "/work/IXLIB.ILB").c_str());
    registerViewers();
    userOptions().setAllDefaults();
    userOptions().apply();

    trvIndexJob record;
    std::snprintf(record.indexName, sizeof record.indexName, "%s", "oracle");
    std::snprintf(record.indexPath, sizeof record.indexPath, "%s", index.c_str());
    std::snprintf(record.toAdd.dir, sizeof record.toAdd.dir, "%s<+>", docs.c_str());
    record.action.create = 1;
    record.action.add = 1;
    {
        IndexJob job(record);
        ASSERT_EQ(job.execute(), 0);
    }
    // A second update re-indexes every seventh document: its first version
    // stays behind, cancelled.
    int32_t n = 0;
    // The post-increment runs for each regular file, so n ends as the total while files 0, 7, 14
    // and so on get a later time. Their text is untouched, so the right answers stay the same.
    for (const auto &e : fs::recursive_directory_iterator(docs))
        if (e.is_regular_file() && n++ % 7 == 0)
            fs::last_write_time(e.path(), fs::last_write_time(e.path()) + std::chrono::hours(1));
    // Add stays set from the first run; with create still on, this would not be an update of the
    // existing index.
    record.action.create = 0;
    {
        IndexJob job(record);
        ASSERT_EQ(job.execute(), 0);
    }
    IndexInfo info;
    ASSERT_EQ(info.read((index + "/INDEX_I.IX").c_str()), 0);
    // With one cancelled version for each touched file, this takes at least 106 files: 105 would
    // give just 15.
    EXPECT_GT(info.obsoleteCount, 15);
    // Cancelled versions still count as documents until the compression.
    EXPECT_EQ(info.docCount, n + info.obsoleteCount);

    const std::vector<Expected> table = oracleTable(docs);
    ASSERT_GE(table.size(), 20u);
    std::vector<std::string> before;
    {
        // The block ends this searcher before the compression, so the later answers come from a
        // new one.
        Searcher searcher;
        for (const Expected &e : table)
            before.push_back(answer(searcher, index, e.request));
    }

    record.action.add = 0;
    record.action.compress = 1;
    {
        IndexJob job(record);
        ASSERT_EQ(job.execute(), 0);
    }
    ASSERT_EQ(info.read((index + "/INDEX_I.IX").c_str()), 0);
    EXPECT_EQ(info.obsoleteCount, 0);
    EXPECT_EQ(info.docCount, n);

    Searcher searcher;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Expected &e = table[i];
        SCOPED_TRACE(e.request);
        std::map<std::string, int32_t> hits;
        EXPECT_EQ(answer(searcher, index, e.request, &hits), before[i]);
        // Equal answers before and after could both be wrong, so the hits are also held against
        // the oracle's.
        EXPECT_EQ(names(hits, e.compareHits), names(e.docs, e.compareHits));
    }
    // Library and folders outlive the test, so they are reset for whatever runs next in this
    // process.
    indexLibrary().clear();
    setFolders(nullptr, nullptr);
}

} // namespace
