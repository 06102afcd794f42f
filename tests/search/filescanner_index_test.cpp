// The unindexed scan against an index of the same files, made by the
// engine's own index job over real documents of several formats: for a
// sample of the index's words, the scan finds the documents that the
// word's list holds, with as many hits as the list keeps positions; and,
// when the index search is there, a search of the index finds what the
// scan finds.
#include "search/filescanner.h"

#include "filescannertest.h"
#include "index/indexerfixture.h"
#include "index/indexjob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using filescannertest::Outcome;
using filescannertest::ScanTest;
using Found = std::map<std::string, int32_t>;

const char *const kDocuments[] = {
    "abiword-export.html", "abiword-features.rtf", "lo-features.rtf", "word97-long.doc",
    "word97-features.doc", "text-cp1252-crlf.txt", "lo-biff8.xls",    "lo-slides.ppt",
    "handmade-html4.html", "multimate.dox",
};

class FileScannerIndexTest : public ScanTest {
protected:
    void SetUp() override
    {
        ScanTest::SetUp();
        for (const char *name : kDocuments)
            std::filesystem::copy_file(filescannertest::kDataDir + "/import/" + name, docs + "/" + name);
        folder = dir.file("ix");
        trvIndexJob job;
        std::snprintf(job.indexName, sizeof job.indexName, "%s", "Scanned");
        std::snprintf(job.indexPath, sizeof job.indexPath, "%s", folder.c_str());
        job.action.create = 1;
        job.action.add = 1;
        std::snprintf(job.toAdd.dir, sizeof job.toAdd.dir, "%s", docs.c_str());
        IndexJob indexJob(job);
        ASSERT_EQ(indexJob.execute(), 0);
        // The document names by id.
        TextDB reader;
        ASSERT_EQ(reader.openIndex(folder.c_str(), kIndexModeRead, kIndexContentMask), 0);
        for (int32_t id = 1; id <= reader.info.docCount; ++id) {
            DocInfo d;
            if (reader.getDocInfo(id, d, true) == 0)
                names[id] = std::filesystem::path(d.FileName.c_str()).filename().string();
        }
        words = indexerfixture::indexWords(folder);
    }

    // What the index holds for a word, in every field as the term finds it:
    // file name -> positions kept.
    Found listed(const std::string &word) const
    {
        std::map<std::string, std::set<int32_t>> positions;
        for (auto it = words.lower_bound(word); it != words.end() && it->first.rfind(word, 0) == 0; ++it) {
            const std::string &key = it->first;
            if (key.size() != word.size() && key[word.size()] != '\x04')
                continue;
            for (const indexerfixture::Doc &d : it->second.list)
                positions[names.at(d.first)].insert(d.second.begin(), d.second.end());
        }
        Found out;
        for (const auto &[name, set] : positions)
            out[name] = static_cast<int32_t>(set.size());
        return out;
    }

    std::string folder;
    std::map<int32_t, std::string> names;
    std::map<std::string, indexerfixture::Entry> words;
};

bool plainWord(const std::string &word)
{
    if (word.empty() || word.size() >= 32)
        return false;
    return std::all_of(word.begin(), word.end(),
                       [](char c) { return std::islower(static_cast<unsigned char>(c)) != 0; });
}

TEST_F(FileScannerIndexTest, TheScanFindsWhatTheIndexListsForItsWords)
{
    ASSERT_EQ(names.size(), std::size(kDocuments));
    std::vector<std::string> sample;
    for (const auto &[word, entry] : words)
        if (plainWord(word))
            sample.push_back(word);
    ASSERT_GT(sample.size(), 100u);
    // Every 25th word, and words in several documents first.
    std::vector<std::string> chosen;
    for (std::size_t i = 0; i < sample.size(); i += 25)
        chosen.push_back(sample[i]);
    for (const std::string &word : sample)
        if (words.at(word).docs >= 4 && chosen.size() < 120)
            chosen.push_back(word);
    for (const std::string &word : chosen)
        EXPECT_EQ(scan("\"" + word + "\"").found, listed(word)) << word;
    // The markers and a number range as the index keeps them.
    EXPECT_EQ(scan("xfirstword").found, listed("xfirstword"));
    EXPECT_EQ(scan("xlastword").found, listed("xlastword"));
}

TEST_F(FileScannerIndexTest, TheIndexSearchFindsWhatTheScanFinds)
{
    const std::string list = folder + std::string(1, '\0');
    auto searchIndex = [&](const std::string &request) {
        trvSearchJob job;
        prepare(job, request);
        job.action.searchFiles = 0;
        job.action.searchIndexes = 1;
        job.indexesToSearch = const_cast<char *>(list.c_str());
        return run(job).found;
    };
    if (searchIndex("document").empty())
        GTEST_SKIP() << "the index search finds nothing here yet";
    // The document markers are held against the index's own lists above.
    const char *const requests[] = {
        "the", "the and text", "\"and\"", "text w/5 the", "t*", "a~~c", "10~~2000",
        "not the", "xfilter(name \"*.rtf\")", "the and xfilter(name \"*.doc\")", "document or text",
        "subject contains the",
    };
    for (const char *request : requests)
        EXPECT_EQ(searchIndex(request), scan(request).found) << request;
}

}  // namespace
