// The search end to end against an oracle of its own: tests/search/oracle.py
// breaks the words of a folder of real plain-text documents (Debian's
// licence texts and package copyright files, the Windows-1252 text of the
// import tests) by the engine's rules and says which documents, with how
// many hits, each request of a table must find. An index of that folder made
// by an index job must find exactly those; the unindexed scan of the same
// folder must find what the index finds.
#include "commandoutput.h"
#include "api/useroptions.h"
#include "import/builtin/builtinviewers.h"
#include "include/trvdll.h"
#include "index/indexerfixture.h"
#include "index/indexjob.h"
#include "index/indexlibrary.h"
#include "io/iotestdir.h"
#include "objects/setup/workfilename.h"
#include "search/searcher.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kDataDir = TRV_TEST_DATA_DIR;
const std::string kSourceDir = TRV_SOURCE_DIR;

// Documents by path with their hit counts.
using Found = std::map<std::string, int32_t>;

struct Expected {
    std::string where;  // both, index or scan
    bool compareHits = true;
    std::string request;
    Found docs;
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
        if (cells.size() < 3)
            continue;
        Expected e;
        e.where = cells[0];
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

// What the host hears of one search: every found document with its hit
// count (notification 2004), and the job's totals.
struct Heard {
    Found docs;
    int32_t duplicates = 0;
    // What the results table kept, by name with its hit count.
    Found kept;

    static int32_t callback(void *data, void *record)
    {
        Heard *self = static_cast<Heard *>(data);
        trvMessage m;
        std::memcpy(&m, record, sizeof m);
        if (m.code == searchDocFound && m.text != nullptr) {
            if (self->docs.count(m.text) != 0)
                ++self->duplicates;
            self->docs[m.text] = m.first;
        }
        return 0;
    }
};

std::string describe(const Found &docs)
{
    std::string out;
    for (const auto &[path, hits] : docs)
        out += "  " + fs::path(path).filename().string() + ":" + std::to_string(hits) + "\n";
    return out;
}

// The documents found, without their counts.
Found namesOnly(const Found &docs)
{
    Found out;
    for (const auto &[path, hits] : docs)
        out[path] = 0;
    return out;
}

class SearchOracleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new IoTestDir;
        const std::string home = dir_->file("home");
        docs_ = dir_->file("docs");
        index_ = dir_->file("index");
        fs::create_directories(home + "/work");
        fs::create_directories(docs_);
        for (const char *folder : {"copyright", "licences"})
            fs::copy(kDataDir + "/search/" + folder, docs_ + "/" + folder, fs::copy_options::recursive);
        fs::copy_file(kDataDir + "/import/text-cp1252-crlf.txt", docs_ + "/text-cp1252-crlf.txt");
        // No noise list: the home folder holds none.
        ASSERT_EQ(setFolders(home.c_str(), (home + "/work").c_str()), 0);
        indexLibrary().setFile((home + "/work/IXLIB.ILB").c_str());
        registerViewers();
        // The engine as a host has it: the option set's defaults applied.
        userOptions().setAllDefaults();
        userOptions().apply();

        trvIndexJob record;
        std::snprintf(record.indexName, sizeof record.indexName, "%s", "oracle");
        std::snprintf(record.indexPath, sizeof record.indexPath, "%s", index_.c_str());
        std::snprintf(record.toAdd.dir, sizeof record.toAdd.dir, "%s<+>", docs_.c_str());
        record.action.create = 1;
        record.action.add = 1;
        IndexJob job(record);
        indexResult_ = job.execute();
        docCount_ = job.indexProgress().filesDone;

        table_ = parseTable(commandOutput("python3 '" + kSourceDir + "/tests/search/oracle.py' table '" + docs_ + "'"));
    }

    static void TearDownTestSuite()
    {
        delete dir_;
        dir_ = nullptr;
    }

    // One search job on the searcher, through the index or the scan of the
    // documents' folder, in results-table mode.
    Heard search(Searcher &searcher, const std::string &request, bool indexed, int32_t *fileCount = nullptr,
                 int32_t *hitCount = nullptr)
    {
        Heard heard;
        trvSearchJob job;
        job.pReportCallBack = &Heard::callback;
        job.pReportData = &heard;
        std::snprintf(job.request, sizeof job.request, "%s", request.c_str());
        job.sortFlags = 1;
        std::string list = index_ + std::string(1, '\0') + std::string(1, '\0');
        if (indexed) {
            job.action.searchIndexes = 1;
            job.indexesToSearch = list.c_str();
        } else {
            job.action.searchFiles = 1;
            std::snprintf(job.filesToSearch.dir, sizeof job.filesToSearch.dir, "%s<+>", docs_.c_str());
        }
        trvRetrievedFileTable table(400);
        job.resultsBuffer = &table;
        job.maxFilesToRetrieve = 400;
        job.output.listingFlags = trvListingToResultsBuffer;
        job.searchHandle = &searcher;
        Searcher::doSearchJob(&job);
        for (int32_t i = 0; i < table.count; ++i) {
            const trvRetrievedFileItem *item = table.getItem(i);
            if (item != nullptr)
                heard.kept[item->FileName] = static_cast<int32_t>(item->HitCount);
        }
        if (fileCount != nullptr)
            *fileCount = job.fileCount;
        if (hitCount != nullptr)
            *hitCount = job.hitCount;
        return heard;
    }

    static IoTestDir *dir_;
    static std::string docs_;
    static std::string index_;
    static int indexResult_;
    static int32_t docCount_;
    static std::vector<Expected> table_;
};

IoTestDir *SearchOracleTest::dir_ = nullptr;
std::string SearchOracleTest::docs_;
std::string SearchOracleTest::index_;
int SearchOracleTest::indexResult_ = -1;
int32_t SearchOracleTest::docCount_ = 0;
std::vector<Expected> SearchOracleTest::table_;

TEST_F(SearchOracleTest, TheOracleAndTheIndexCoverTheSameDocuments)
{
    ASSERT_EQ(indexResult_, 0);
    // Every file of the folder is one document.
    int32_t files = 0;
    for (const auto &e : fs::recursive_directory_iterator(docs_))
        files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(docCount_, files);
    EXPECT_GT(files, 100);
    // Words, AND, OR, phrases, quoted texts, markers, W/N, a long term,
    // wildcards and NOT: at least the table the
    // oracle is asked for, with requests that find many documents and none.
    ASSERT_GE(table_.size(), 40u);
    bool some = false;
    bool none = false;
    for (const Expected &e : table_) {
        some = some || e.docs.size() > 50;
        none = none || e.docs.empty();
    }
    EXPECT_TRUE(some);
    EXPECT_TRUE(none);
}

// The oracle breaks words as the indexer does: the index holds exactly its
// keys, each in as many documents and at as many positions (attribute keys,
// which begin with '!', left out).
TEST_F(SearchOracleTest, TheIndexHoldsTheOraclesWords)
{
    ASSERT_EQ(indexResult_, 0);
    std::string got;
    for (const auto &[word, e] : indexerfixture::indexWords(index_)) {
        if (word.empty() || word[0] == '!' || (e.docs == 0 && e.cites == 0))
            continue;
        got += word + "\t" + std::to_string(e.list.size()) + "\t" + std::to_string(e.cites) + "\n";
    }
    const std::string expected = commandOutput("python3 '" + kSourceDir + "/tests/search/oracle.py' words '" + docs_ + "'");
    ASSERT_GT(expected.size(), 10000u);
    if (got != expected) {
        std::ofstream(dir_->file("expected.txt"), std::ios::binary) << expected;
        std::ofstream(dir_->file("got.txt"), std::ios::binary) << got;
        std::system(("diff '" + dir_->file("expected.txt") + "' '" + dir_->file("got.txt") + "' | head -20").c_str());
    }
    EXPECT_TRUE(got == expected);
}

TEST_F(SearchOracleTest, TheIndexFindsTheOraclesDocumentsAndHits)
{
    ASSERT_EQ(indexResult_, 0);
    Searcher searcher;
    for (const Expected &e : table_) {
        if (e.where == "scan")
            continue;
        SCOPED_TRACE(e.request);
        int32_t fileCount = -1;
        int32_t hitCount = -1;
        const Heard heard = search(searcher, e.request, true, &fileCount, &hitCount);
        EXPECT_EQ(heard.duplicates, 0);
        EXPECT_EQ(fileCount, static_cast<int32_t>(heard.docs.size()));
        // The table holds more entries than there are documents: it keeps
        // every one the host heard of.
        EXPECT_EQ(describe(heard.kept), describe(heard.docs));
        const Found &want = e.docs;
        if (e.compareHits) {
            EXPECT_EQ(describe(heard.docs), describe(want));
            int32_t total = 0;
            for (const auto &[path, hits] : want)
                total += hits;
            EXPECT_EQ(hitCount, total);
        } else {
            EXPECT_EQ(describe(namesOnly(heard.docs)), describe(namesOnly(want)));
        }
    }
}

TEST_F(SearchOracleTest, TheUnindexedScanFindsWhatTheIndexFinds)
{
    ASSERT_EQ(indexResult_, 0);
    Searcher indexSearcher;
    Searcher scanSearcher;
    for (const Expected &e : table_) {
        if (e.where == "index")
            continue;
        SCOPED_TRACE(e.request);
        const Heard scanned = search(scanSearcher, e.request, false);
        EXPECT_EQ(scanned.duplicates, 0);
        // The oracle's answer (where the two differ by design, its answer
        // for the scan), and the index's.
        EXPECT_EQ(describe(scanned.docs), describe(e.docs));
        if (e.where == "both") {
            EXPECT_EQ(describe(scanned.docs), describe(search(indexSearcher, e.request, true).docs));
        }
    }
}

// One searcher runs the whole table twice: the second round, on the open
// index, gives what the first gave.
TEST_F(SearchOracleTest, AReusedSearcherGivesTheSameAnswersAgain)
{
    ASSERT_EQ(indexResult_, 0);
    Searcher searcher;
    std::vector<Found> first;
    for (const Expected &e : table_)
        if (e.where != "scan")
            first.push_back(search(searcher, e.request, true).docs);
    std::size_t i = 0;
    for (const Expected &e : table_) {
        if (e.where == "scan")
            continue;
        SCOPED_TRACE(e.request);
        EXPECT_EQ(describe(search(searcher, e.request, true).docs), describe(first[i++]));
    }
}

}  // namespace
