// Merging against the search oracle (tests/search/oracle.py): three indexes
// over parts of a folder of real texts, merged into the first, answer every
// request of the oracle's table with the documents, hits and hit positions
// of one index built from all the files in the same order, and those are
// the oracle's.
#include "oracletable.h"
#include "api/useroptions.h"
#include "import/builtin/builtinviewers.h"
#include "include/trvdll.h"
#include "index/indexjob.h"
#include "index/indexlibrary.h"
#include "index/indexmerger.h"
#include "io/iotestdir.h"
#include "objects/setup/workfilename.h"
#include "search/searcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace oracletable;

namespace {

int indexFiles(const std::string &folder, const std::vector<std::string> &files)
{
    const std::string list = folder + ".list";
    {
        std::ofstream out(list);
        for (const std::string &f : files)
            out << f << "\n";
    }
    trvIndexJob record;
    std::snprintf(record.indexName, sizeof record.indexName, "%s", "merged");
    std::snprintf(record.indexPath, sizeof record.indexPath, "%s", folder.c_str());
    std::snprintf(record.toAdd.fileListName, sizeof record.toAdd.fileListName, "%s", list.c_str());
    record.action.create = 1;
    record.action.add = 1;
    IndexJob job(record);
    return job.execute();
}

TEST(MergeOracleTest, AMergedIndexAnswersAsOneIndexOfAllTheFiles)
{
    IoTestDir dir;
    const std::string home = dir.file("home");
    const std::string docs = dir.file("docs");
    fs::create_directories(home + "/work");
    fs::create_directories(docs);
    for (const char *folder : {"copyright", "licences"})
        fs::copy(kDataDir + "/search/" + folder, docs + "/" + folder, fs::copy_options::recursive);
    ASSERT_EQ(setFolders(home.c_str(), (home + "/work").c_str()), 0);
    indexLibrary().setFile((home + "/work/IXLIB.ILB").c_str());
    registerViewers();
    userOptions().setAllDefaults();
    userOptions().apply();

    std::vector<std::string> files;
    for (const auto &e : fs::recursive_directory_iterator(docs))
        if (e.is_regular_file())
            files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    ASSERT_GT(files.size(), 100u);
    // Three parts, every third file to each, so that most words are in all.
    std::vector<std::string> parts[3];
    for (std::size_t i = 0; i < files.size(); ++i)
        parts[i % 3].push_back(files[i]);
    const std::string t = dir.file("t"), a = dir.file("a"), b = dir.file("b"), all = dir.file("all");
    ASSERT_EQ(indexFiles(t, parts[0]), 0);
    ASSERT_EQ(indexFiles(a, parts[1]), 0);
    ASSERT_EQ(indexFiles(b, parts[2]), 0);
    std::vector<std::string> ordered = parts[0];
    ordered.insert(ordered.end(), parts[1].begin(), parts[1].end());
    ordered.insert(ordered.end(), parts[2].begin(), parts[2].end());
    ASSERT_EQ(indexFiles(all, ordered), 0);

    const std::string list = t + '\0' + a + '\0' + b + '\0' + '\0';
    trvIndexMergeJob job;
    job.indexesToMerge = list.c_str();
    job.iTargetIndex = 0;
    mergeIndexes(job);
    ASSERT_EQ(job.mergeResult, 0);

    const std::vector<Expected> table = oracleTable(docs);
    ASSERT_GE(table.size(), 20u);
    Searcher merged;
    Searcher whole;
    for (const Expected &e : table) {
        SCOPED_TRACE(e.request);
        std::map<std::string, int32_t> hits;
        EXPECT_EQ(answer(merged, t, e.request, &hits), answer(whole, all, e.request));
        EXPECT_EQ(names(hits, e.compareHits), names(e.docs, e.compareHits));
    }
    indexLibrary().clear();
    setFolders(nullptr, nullptr);
}

} // namespace
