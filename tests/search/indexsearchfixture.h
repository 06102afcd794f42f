// The index search tests' fixture: real indexes made by the index job over
// small text folders, search jobs run through Searcher::doSearchJob, and
// what the host saw of them (the documents of notification 2004 in found
// order with their hit counts, the results table's scores and positions,
// the messages shown).
#ifndef TESTS_SEARCH_INDEXSEARCHFIXTURE_H
#define TESTS_SEARCH_INDEXSEARCHFIXTURE_H

#include "index/indexerfixture.h"

#include "include/trvdll.h"
#include "index/indexjob.h"
#include "search/indexsearchoptions.h"
#include "search/listingflags.h"
#include "search/searcher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace indexsearchfixture {

using indexerfixture::IndexerTest;

// One document of notification 2004.
struct Found {
    std::string name;   // the file name without its folder
    int32_t hits;
    bool operator==(const Found &other) const { return name == other.name && hits == other.hits; }
};

inline std::ostream &operator<<(std::ostream &out, const Found &f) { return out << f.name << ":" << f.hits; }

// A table entry of the results.
struct Kept {
    int32_t hits = 0;
    int32_t score = 0;
    int32_t wordCount = 0;
    std::vector<int32_t> positions;   // as stored, largest first
};

struct Outcome {
    int rc = 0;
    int32_t fileCount = 0;
    int32_t hitCount = 0;
    std::vector<Found> found;
    std::map<std::string, Kept> table;
    int32_t indexStarts = 0;   // notifications 2003 of an index

    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const Found &f : found)
            out.push_back(f.name);
        return out;
    }
};

inline std::string baseName(const char *path)
{
    return path != nullptr ? std::filesystem::path(path).filename().string() : std::string();
}

class IndexSearchTest : public IndexerTest {
protected:
    void SetUp() override
    {
        IndexerTest::SetUp();
        defaultIndexSearchOptions().setMaxWordsToRetrieve(IndexSearchOptions::kDefaultMaxWords);
    }
    void TearDown() override
    {
        defaultIndexSearchOptions().setMaxWordsToRetrieve(IndexSearchOptions::kDefaultMaxWords);
        IndexerTest::TearDown();
    }

    // A text file of the folder (docs by default).
    void doc(const std::string &name, const std::string &text, const std::string &where = "")
    {
        write((where.empty() ? docs : where) + "/" + name, text);
    }

    // The index job creates the index in `at` (when asked) and adds the
    // files of `from`. Gives the job's result.
    int indexJob(const std::string &at, const std::string &from, bool create = true, bool removeDeleted = false)
    {
        trvIndexJob j;
        std::strcpy(j.indexName, "Tested");
        std::snprintf(j.indexPath, sizeof j.indexPath, "%s", at.c_str());
        j.action.create = create ? 1 : 0;
        j.action.add = 1;
        j.action.removeDeleted = removeDeleted ? 1 : 0;
        std::snprintf(j.toAdd.dir, sizeof j.toAdd.dir, "%s<+>", from.c_str());
        IndexJob job(j);
        return job.execute();
    }
    void buildIndex() { ASSERT_EQ(indexJob(folder, docs), 0); }

    // Document ids of the index by file name.
    std::map<std::string, int32_t> ids(const std::string &at)
    {
        std::map<std::string, int32_t> out;
        TextDB reader;
        if (reader.openIndex(at.c_str(), kIndexModeRead, kIndexFileI | kIndexFileD) != 0)
            return out;
        for (int32_t id = 1; id <= reader.info.docCount; ++id) {
            DocInfo d;
            if (reader.getDocInfo(id, d, true) == 0 && !d.isCancelled)
                out[baseName(d.FileName.c_str())] = id;
        }
        return out;
    }

    static int32_t onReport(void *data, void *record)
    {
        Outcome *self = static_cast<Outcome *>(data);
        trvMessage m;
        std::memcpy(static_cast<void *>(&m), record, sizeof m);
        if (m.code == searchDocFound)
            self->found.push_back({baseName(m.text), m.first});
        if (m.code == searchSourceStarts && m.first == 0)
            ++self->indexStarts;
        return 0;
    }

    // The request searched in the folders (the fixture's index by default).
    Outcome search(const std::string &request, std::vector<std::string> folders = {}, uint16_t searchFlags = 0)
    {
        if (folders.empty())
            folders.push_back(folder);
        std::string list;
        for (const std::string &f : folders)
            list += f + '\0';
        list += '\0';
        Outcome out;
        trvRetrievedFileTable table(200);
        trvSearchJob job;
        job.pReportCallBack = &IndexSearchTest::onReport;
        job.pReportData = &out;
        std::snprintf(job.request, sizeof job.request, "%s", request.c_str());
        job.action.searchIndexes = 1;
        job.indexesToSearch = list.c_str();
        job.resultsBuffer = &table;
        job.maxFilesToRetrieve = 200;
        job.output.listingFlags = kListToResultsTable;
        job.sortFlags = 1;
        job.searchFlags = searchFlags;
        out.rc = Searcher::doSearchJob(&job);
        out.fileCount = job.fileCount;
        out.hitCount = job.hitCount;
        for (int32_t i = 0; i < table.count && i < table.maxCount; ++i) {
            const int32_t slot = table.sortOrder[i];
            if (slot < 0 || slot >= table.maxCount)
                continue;
            const trvRetrievedFileItem &item = table.fileTable[slot];
            Kept k;
            k.hits = static_cast<int32_t>(item.HitCount);
            k.score = static_cast<int32_t>(item.Score);
            k.wordCount = static_cast<int32_t>(item.WordCount);
            for (int32_t h = 0; h < item.HitPosCount && h < trvMaxHitPositions; ++h) {
                const int32_t position = item.HitPos[h];   // a packed field: copied, not bound
                k.positions.push_back(position);
            }
            out.table[baseName(item.FileName)] = k;
        }
        return out;
    }

    // Messages shown whose text holds the part.
    int32_t shown(const std::string &part) const
    {
        int32_t n = 0;
        for (const FakeHost::Message &m : host.messages())
            for (const std::string &t : m.texts)
                if (t.find(part) != std::string::npos) {
                    ++n;
                    break;
                }
        return n;
    }
    bool logged(const std::string &part) const
    {
        for (const std::string &line : host.logLines())
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }
};

}  // namespace indexsearchfixture

#endif
