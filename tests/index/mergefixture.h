// Shared by the word sorter and merge file tests: a recording index job, an
// index made of a key file and a reference file created directly (as the
// index folder holds them: "INDEX_K.IX" and "INDEX_R.IX"), and readers of
// what a merge left in them.
#ifndef TESTS_INDEX_MERGEFIXTURE_H
#define TESTS_INDEX_MERGEFIXTURE_H

#include "index/sortjob.h"
#include "io/iofile.h"
#include "io/iotestdir.h"
#include "io/openmode.h"
#include "trie/citetable.h"
#include "trie/keyfile.h"
#include "trie/refreader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace mergefixture {

// An index job that records what it is told.
class RecordingJob : public SortJob {
public:
    trvIndexProgressInfo &progress() override { return progress_; }
    SortFigures &sortFigures() override { return figures_; }
    void report(int32_t code) override
    {
        progress_.updateType = code;
        reports.push_back(code);
        steps.push_back(progress_.step);
        percents.push_back(progress_.mergePercent);
        if (cancelAtReport != 0 && static_cast<int32_t>(reports.size()) == cancelAtReport)
            cancel = kCancelImmediate;
    }
    int checkDiskSpace() override
    {
        ++diskChecks;
        if (diskShort)
            cancel = kCancelImmediate;
        return diskShort ? 1 : 0;
    }
    int32_t cancelFlag() const override { return cancel; }
    void setCancelFlag(int32_t flag) override { cancel = flag; }
    int32_t maxMergeFileSize() const override { return maxMergeSize; }

    std::vector<int32_t> reports;
    std::vector<int32_t> steps;      // progress step at each report
    std::vector<int32_t> percents;   // mergePercent at each report
    int32_t diskChecks = 0;
    bool diskShort = false;
    int32_t cancel = 0;
    int32_t cancelAtReport = 0;      // the n-th report cancels at once
    int32_t maxMergeSize = 0;

private:
    trvIndexProgressInfo progress_;
    SortFigures figures_;
};

// One document of a word's list: its id and positions, highest first.
using Doc = std::pair<int32_t, std::vector<int32_t>>;
using List = std::vector<Doc>;

struct Entry {
    int32_t offset = 0;
    int32_t cites = 0;
    int32_t docs = 0;
    List list;
};

// A key file and a reference file in a scratch folder. The reference file
// begins with one byte, as an index's does, so that no list starts at 0.
class TestIndex {
public:
    TestIndex()
    {
        EXPECT_TRUE(dir.ok());
        EXPECT_EQ(keys.create(dir.file("INDEX_K.IX").c_str(), 512), 0);
        EXPECT_EQ(refs.open(dir.file("INDEX_R.IX").c_str(), kModeCreateShared | kOpenTruncate), 0);
        EXPECT_EQ(refs.putc('R'), 0);
        EXPECT_EQ(refs.flush(), 0);
    }
    ~TestIndex()
    {
        keys.close();
        refs.close();
    }
    TestIndex(const TestIndex &) = delete;
    TestIndex &operator=(const TestIndex &) = delete;

    std::string path(const std::string &name) const { return dir.file(name); }

    // The list at an offset of the reference file, as RefReader gives it.
    List readList(int32_t offset)
    {
        refs.flush();
        IOFile in;
        EXPECT_EQ(in.open(dir.file("INDEX_R.IX").c_str(), kModeReadShared), 0);
        RefReader reader;
        reader.attach(&in);
        List out;
        if (reader.open(offset) != 0)
            return out;
        for (int32_t id = reader.getId(); id != 0; id = reader.getId()) {
            CiteTable cites;
            reader.readCites(cites);
            std::vector<int32_t> positions;
            for (int32_t p = cites.getFirstForward(); p != 0; p = cites.getNextForward())
                positions.push_back(p);
            out.emplace_back(id, positions);
            if (out.size() > 1000000)
                break;
        }
        EXPECT_FALSE(reader.isDamaged()) << "list at " << offset;
        in.close();
        return out;
    }

    // The word's key, or false.
    bool entry(const std::string &word, Entry &out)
    {
        if (keys.find(0, word.c_str()) != 0)
            return false;
        int32_t values[3];
        keys.getValues(values);
        out.offset = values[0];
        out.cites = values[1];
        out.docs = values[2];
        out.list = readList(out.offset);
        return true;
    }

    // Every word key with its values and list, in key order.
    std::map<std::string, Entry> all()
    {
        std::vector<std::pair<std::string, Entry>> found;
        if (keys.findFirst(0) != -1) {
            do {
                if (!keys.currentIsType(0))
                    break;
                XString key;
                keys.getKey(key);
                Entry e;
                int32_t values[3];
                keys.getValues(values);
                e.offset = values[0];
                e.cites = values[1];
                e.docs = values[2];
                found.emplace_back(key.c_str(), e);
            } while (keys.findNext(0) == 0);
        }
        std::map<std::string, Entry> out;
        for (auto &[word, e] : found) {
            e.list = readList(e.offset);
            out[word] = e;
        }
        return out;
    }

    IoTestDir dir;
    KeyFile keys;
    IOFile refs;
};

} // namespace mergefixture

#endif
