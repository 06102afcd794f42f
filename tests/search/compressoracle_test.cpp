// Compression against the search oracle (tests/search/oracle.py): an index
// of real texts in which an update re-indexed some documents (their old
// versions cancelled) answers every request of the oracle's table with the
// same documents, hits and hit positions before and after compression, and
// those are the oracle's.
#include "commandoutput.h"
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

namespace fs = std::filesystem;

namespace {

const std::string kDataDir = TRV_TEST_DATA_DIR;
const std::string kSourceDir = TRV_SOURCE_DIR;

struct Expected {
    bool compareHits = true;
    std::string request;
    std::map<std::string, int32_t> docs;
};

std::vector<Expected> parseTable(const std::string &text)
{
    std::vector<Expected> out;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> cells;
        std::size_t start = 0;
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            cells.push_back(line.substr(start, tab - start));
        cells.push_back(line.substr(start));
        if (cells.size() < 3 || cells[0] == "scan")
            continue;
        Expected e;
        e.compareHits = cells[1] == "1";
        e.request = cells[2];
        for (std::size_t i = 3; i < cells.size(); ++i) {
            const std::size_t colon = cells[i].rfind(':');
            e.docs[cells[i].substr(0, colon)] = std::stoi(cells[i].substr(colon + 1));
        }
        out.push_back(e);
    }
    return out;
}

// A search's answer: each document with its hit count and positions.
std::string answer(Searcher &searcher, const std::string &index, const std::string &request,
                   std::map<std::string, int32_t> *hits = nullptr)
{
    trvSearchJob job;
    std::snprintf(job.request, sizeof job.request, "%s", request.c_str());
    job.sortFlags = 1;
    const std::string list = index + std::string(2, '\0');
    job.action.searchIndexes = 1;
    job.indexesToSearch = list.c_str();
    trvRetrievedFileTable table(400);
    job.resultsBuffer = &table;
    job.maxFilesToRetrieve = 400;
    job.output.listingFlags = trvListingToResultsBuffer;
    job.searchHandle = &searcher;
    Searcher::doSearchJob(&job);
    std::map<std::string, std::string> lines;
    for (int32_t i = 0; i < table.count; ++i) {
        const trvRetrievedFileItem *item = table.getItem(i);
        if (item == nullptr)
            continue;
        std::string line = std::to_string(item->HitCount) + " @";
        for (int32_t p = 0; p < item->HitPosCount && p < trvMaxHitPositions; ++p)
            line += " " + std::to_string(item->HitPos[p]);
        lines[item->FileName] = line;
        if (hits != nullptr)
            (*hits)[item->FileName] = static_cast<int32_t>(item->HitCount);
    }
    std::string out;
    for (const auto &[name, line] : lines)
        out += fs::path(name).filename().string() + " " + line + "\n";
    return out;
}

std::string names(const std::map<std::string, int32_t> &docs, bool withHits)
{
    std::string out;
    for (const auto &[path, hits] : docs)
        out += fs::path(path).filename().string() + (withHits ? ":" + std::to_string(hits) : "") + "\n";
    return out;
}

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
    for (const auto &e : fs::recursive_directory_iterator(docs))
        if (e.is_regular_file() && n++ % 7 == 0)
            fs::last_write_time(e.path(), fs::last_write_time(e.path()) + std::chrono::hours(1));
    record.action.create = 0;
    {
        IndexJob job(record);
        ASSERT_EQ(job.execute(), 0);
    }
    IndexInfo info;
    ASSERT_EQ(info.read((index + "/INDEX_I.IX").c_str()), 0);
    EXPECT_GT(info.obsoleteCount, 15);
    EXPECT_EQ(info.docCount, n + info.obsoleteCount);

    const std::vector<Expected> table =
        parseTable(commandOutput("python3 '" + kSourceDir + "/tests/search/oracle.py' table '" + docs + "'"));
    ASSERT_GE(table.size(), 20u);
    std::vector<std::string> before;
    {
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
        EXPECT_EQ(names(hits, e.compareHits), names(e.docs, e.compareHits));
    }
    indexLibrary().clear();
    setFolders(nullptr, nullptr);
}

} // namespace
