// A searcher a host keeps between jobs holds on to its index's files without
// holding anything against a writer, and takes them again for its next job.
// Whatever happened to the index in between (an update, the index made
// anew in the same folder, a compression), the kept searcher must give what
// a searcher made for the job gives: counts, the kept documents in order,
// their hits, scores and positions. Over the licence texts of the system.
#include "indexsearchfixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using namespace indexsearchfixture;

namespace {

namespace fs = std::filesystem;

struct Result {
    int rc = 0;
    int32_t fileCount = 0;
    int32_t hitCount = 0;
    std::vector<std::string> names;   // sortOrder order
    std::vector<int32_t> hits;
    std::vector<int32_t> scores;
    std::vector<std::vector<int32_t>> positions;

    bool operator==(const Result &o) const
    {
        return rc == o.rc && fileCount == o.fileCount && hitCount == o.hitCount && names == o.names &&
               hits == o.hits && scores == o.scores && positions == o.positions;
    }
};

class KeptSearcherTest : public IndexSearchTest {
protected:
    void SetUp() override
    {
        IndexSearchTest::SetUp();
        std::error_code error;
        for (const fs::directory_entry &entry : fs::directory_iterator("/usr/share/common-licenses", error)) {
            if (!entry.is_regular_file() || fs::is_symlink(entry.path()))
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            texts.push_back(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
            names.push_back(entry.path().filename().string() + ".txt");
        }
        if (texts.size() < 6)
            GTEST_SKIP() << "no licence texts in /usr/share/common-licenses";
    }

    // The request on the searcher, as a host without a callback asks it:
    // the best 10 into a results table.
    Result run(Searcher &searcher, const char *request)
    {
        Result out;
        const std::string list = folder + std::string(2, '\0');
        trvRetrievedFileTable table(10);
        trvSearchJob job;
        std::snprintf(job.request, sizeof job.request, "%s", request);
        job.action.searchIndexes = 1;
        job.indexesToSearch = list.c_str();
        job.sortFlags = 1;
        job.searchHandle = &searcher;
        job.resultsBuffer = &table;
        job.maxFilesToRetrieve = 10;
        job.output.listingFlags = kListToResultsTable;
        out.rc = Searcher::doSearchJob(&job);
        out.fileCount = job.fileCount;
        out.hitCount = job.hitCount;
        for (int32_t i = 0; i < table.count && i < table.maxCount; ++i) {
            const trvRetrievedFileItem &item = table.fileTable[table.sortOrder[i]];
            out.names.push_back(baseName(item.FileName));
            out.hits.push_back(static_cast<int32_t>(item.HitCount));
            out.scores.push_back(static_cast<int32_t>(item.Score));
            std::vector<int32_t> at;
            for (int32_t h = 0; h < item.HitPosCount && h < trvMaxHitPositions; ++h) {
                const int32_t position = item.HitPos[h];
                at.push_back(position);
            }
            out.positions.push_back(at);
        }
        return out;
    }

    // Every request on the kept searcher and on a new one.
    void expectAsFresh(Searcher &kept, const char *stage)
    {
        const char *const requests[] = {"license", "the", "software and copyright", "free software",
                                        "copy*", "gnu or zebra", "zebra", "unwritten"};
        for (const char *request : requests) {
            Searcher fresh;
            const Result expected = run(fresh, request);
            const Result got = run(kept, request);
            EXPECT_TRUE(got == expected) << stage << ", '" << request << "': " << got.fileCount << " files against "
                                         << expected.fileCount;
        }
    }

    int compress()
    {
        trvIndexJob j;
        std::strcpy(j.indexName, "Tested");
        std::snprintf(j.indexPath, sizeof j.indexPath, "%s", folder.c_str());
        j.action.compress = 1;
        IndexJob job(j);
        return job.execute();
    }

    std::vector<std::string> texts;
    std::vector<std::string> names;
};

TEST_F(KeptSearcherTest, GivesWhatANewSearcherGivesWhateverTheIndexWentThrough)
{
    for (size_t i = 0; i + 2 < texts.size(); ++i)
        doc(names[i], texts[i]);
    buildIndex();
    Searcher kept;
    expectAsFresh(kept, "as made");
    // Nothing found must not spoil the next job either.
    EXPECT_EQ(run(kept, "unwritten").fileCount, 0);

    // Updates between two jobs; each writer works while the searcher is
    // kept, so nothing it holds between jobs may stop one.
    struct Stage {
        const char *name;
        std::function<void()> change;
    };
    const Stage stages[] = {
        {"a text added, one grown, one gone",
         [&] {
             doc(names[texts.size() - 2], texts[texts.size() - 2]);
             std::ofstream(docs + "/" + names[1], std::ios::app) << "\nunwritten free software the\n";
             fs::remove(docs + "/" + names[3]);
             ASSERT_EQ(indexJob(folder, docs, false, true), 0);
         }},
        {"compressed", [&] { ASSERT_EQ(compress(), 0); }},
        {"made anew in the same folder from other texts",
         [&] {
             fs::remove_all(folder);
             fs::remove_all(docs);
             fs::create_directories(docs);
             for (size_t i = 2; i < texts.size(); i += 2)
                 doc(names[i], texts[i] + "\nunwritten\n");
             ASSERT_EQ(indexJob(folder, docs), 0);
         }},
        {"gone", [&] { fs::remove_all(folder); }},
    };
    for (const Stage &stage : stages) {
        stage.change();
        expectAsFresh(kept, stage.name);
    }
}

}  // namespace
