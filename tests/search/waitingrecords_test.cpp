// A search nobody hears, keeping the best N, reads the records of the N it
// keeps only at the end of the index. What it gives the host must be the
// very bytes of the same search heard by a callback, which reads each
// record as the document is found: the results table (every slot in use,
// in the host's arrays, and the order), and the results file of a
// filter on disk, over real texts (the licence texts of the system) whose
// update left cancelled records behind.
#include "indexsearchfixture.h"

#include "search/searchresultsfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace indexsearchfixture;

namespace {

namespace fs = std::filesystem;

struct Bytes {
    int rc = 0;
    int32_t fileCount = 0;
    int32_t hitCount = 0;
    std::vector<char> table;      // every slot of the table's items
    std::vector<int32_t> order;   // sortOrder[0..count)
    std::vector<char> records;    // the results file past its header
    int32_t headerCount = -1;
    int32_t headerHits = -1;
    int32_t headerMax = -1;
    int32_t headerMin = -1;

    bool operator==(const Bytes &o) const
    {
        return rc == o.rc && fileCount == o.fileCount && hitCount == o.hitCount && table == o.table &&
               order == o.order && records == o.records && headerCount == o.headerCount &&
               headerHits == o.headerHits && headerMax == o.headerMax && headerMin == o.headerMin;
    }
};

int32_t hearAll(void *, void *) { return 0; }

class WaitingRecordsTest : public IndexSearchTest {
protected:
    void SetUp() override
    {
        IndexSearchTest::SetUp();
        std::error_code error;
        for (const fs::directory_entry &entry : fs::directory_iterator("/usr/share/common-licenses", error)) {
            if (!entry.is_regular_file() || fs::is_symlink(entry.path()))
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            doc(entry.path().filename().string() + ".txt",
                std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
            ++files;
        }
        if (files < 4)
            GTEST_SKIP() << "no licence texts in /usr/share/common-licenses";
        buildIndex();
        // Two texts change and come back under new ids; one goes.
        int k = 0;
        for (const fs::directory_entry &entry : fs::directory_iterator(docs)) {
            if (k == 1 || k == 4) {
                std::ofstream(entry.path(), std::ios::app) << "\nfree software license copyright the of\n";
            } else if (k == 6) {
                fs::remove(entry.path());
            }
            ++k;
        }
        ASSERT_EQ(indexJob(folder, docs, false, true), 0);
    }

    // The request into a table of n (0: into a results file keeping the
    // best `keeps`), heard by a callback or by nobody.
    Bytes run(Searcher &searcher, const std::string &request, int32_t n, bool heard, int32_t keeps = 0)
    {
        Bytes out;
        setLogCallback(nullptr, nullptr);
        const std::string list = folder + std::string(2, '\0');
        trvRetrievedFileTable table(n > 0 ? n : 1);
        trvSearchJob job;
        std::snprintf(job.request, sizeof job.request, "%s", request.c_str());
        job.action.searchIndexes = 1;
        job.indexesToSearch = list.c_str();
        job.sortFlags = 1;
        job.searchHandle = &searcher;
        if (heard)
            job.pReportCallBack = &hearAll;
        const std::string path = dir.file("out.srs");
        if (n > 0) {
            job.resultsBuffer = &table;
            job.maxFilesToRetrieve = n;
            job.output.listingFlags = kListToResultsTable;
        } else {
            std::snprintf(job.output.resultsName, sizeof job.output.resultsName, "%s", path.c_str());
            job.maxFilesToRetrieve = keeps;
        }
        out.rc = Searcher::doSearchJob(&job);
        out.fileCount = job.fileCount;
        out.hitCount = job.hitCount;
        if (n > 0) {
            // Each slot in use, in the table's own layout, as far as it is
            // written: past the name's NUL and past HitPosCount a slot holds
            // what the documents that passed through it left.
            out.order.assign(table.sortOrder, table.sortOrder + table.count);
            for (int32_t slot = 0; slot < table.maxCount; ++slot) {
                if (std::find(out.order.begin(), out.order.end(), slot) == out.order.end())
                    continue;
                const trvRetrievedFileItem &item = table.fileTable[slot];
                trvRetrievedFileItem written;
                std::memset(static_cast<void *>(&written), 0, sizeof written);
                written.ModDate = item.ModDate;
                written.FileSize = item.FileSize;
                written.WordCount = item.WordCount;
                written.HitCount = item.HitCount;
                written.Score = item.Score;
                written.HitPosCount = item.HitPosCount;
                for (int32_t h = 0; h < item.HitPosCount && h < trvMaxHitPositions; ++h)
                    written.HitPos[h] = item.HitPos[h];
                std::memcpy(written.FileName, item.FileName, strnlen(item.FileName, sizeof item.FileName));
                const char *bytes = reinterpret_cast<const char *>(&written);
                out.table.insert(out.table.end(), bytes, bytes + sizeof written);
            }
            return out;
        }
        {
            SearchResultsFile file;
            if (file.open(path.c_str(), kModeRead) != 0)
                return out;
            out.headerCount = file.header().fileCount;
            out.headerHits = file.header().hitCount;
            out.headerMax = file.header().maxScore;
            out.headerMin = file.header().minScore;
        }
        std::ifstream in(path, std::ios::binary);
        out.records.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // Every byte but the time of the search in the stored header, which
        // starts with its tag.
        const char tag[] = {'\x1e', '\x03', '\xee', '\xdd'};
        const auto at = std::search(out.records.begin(), out.records.end(), tag, tag + 4);
        const std::ptrdiff_t time = 786;
        if (at != out.records.end() && out.records.end() - at >= time + 4)
            std::fill(at + time, at + time + 4, '\0');
        return out;
    }

    int files = 0;
};

TEST_F(WaitingRecordsTest, TheTableAndTheResultsFileEqualThoseOfAHeardSearch)
{
    const char *const requests[] = {
        "license", "the", "software and copyright", "gnu or license", "free software",
        "copy*", "not gnu", "general w/3 license", "the of", "zebra",
        // Distinct words add their counts; one word twice, or a wildcard of
        // several keys, unites its positions.
        "gnu or license or software", "(free or copy*) and the", "license or license",
        "license and the and License", "zebra or license",
        // A document without a word every match needs is passed over in
        // the lists; words on one side of an OR or under a NOT are needed
        // by no match.
        "gnu and zebra", "license and (copyright or warranty)", "(free and software) or zebra",
        "general public license and copyright", "free w/2 software and foundation", "license and not gnu",
        "(gnu or zebra) and license and the", "softw* and copy*",
    };
    for (const char *request : requests) {
        for (const int32_t n : {1, 3, 10}) {
            Searcher heardSearcher;
            Searcher quietSearcher;
            const Bytes heard = run(heardSearcher, request, n, true);
            const Bytes quiet = run(quietSearcher, request, n, false);
            EXPECT_TRUE(quiet == heard) << request << " n " << n << ": files " << quiet.fileCount << " against "
                                        << heard.fileCount;
            // The table comes again the same from the kept searcher.
            EXPECT_TRUE(run(quietSearcher, request, n, false) == heard) << request << " n " << n;
        }
        for (const int32_t keeps : {1, 4}) {
            Searcher heardSearcher;
            Searcher quietSearcher;
            const Bytes heard = run(heardSearcher, request, 0, true, keeps);
            const Bytes quiet = run(quietSearcher, request, 0, false, keeps);
            EXPECT_EQ(heard.headerCount, heard.fileCount) << request;
            EXPECT_TRUE(quiet == heard) << request << " keeps " << keeps << ": " << quiet.records.size()
                                        << " bytes against " << heard.records.size();
        }
    }
}

}  // namespace
