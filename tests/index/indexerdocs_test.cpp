// Document indexing: words, marker and attribute words, reports, failures,
// containers through a test walker, the host's data source, allocations.
#include "index/indexer.h"

#include "import/docinfo.h"
#include "index/indexerfixture.h"
#include "index/memberwalk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace indexerfixture;

namespace {

class IndexDocsTest : public IndexerTest {
protected:
    void SetUp() override
    {
        IndexerTest::SetUp();
        makeIndex();
    }
};

std::string run(const std::string &command)
{
    std::string out;
    FILE *p = popen(command.c_str(), "r");
    char buffer[65536];
    size_t n;
    while (p != nullptr && (n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    if (p != nullptr)
        pclose(p);
    return out;
}

// The index's words (noise keys, which hold no document, left out) in the
// form the Python script prints.
std::string wordLines(const std::string &folder)
{
    std::string out;
    for (const auto &[word, e] : indexWords(folder)) {
        if (e.docs == 0 && e.cites == 0)
            continue;
        out += word + "\t" + std::to_string(e.cites) + "\t" + std::to_string(e.docs);
        for (const Doc &d : e.list) {
            out += "\t" + std::to_string(d.first) + ":";
            for (size_t i = 0; i < d.second.size(); ++i)
                out += (i == 0 ? "" : ",") + std::to_string(d.second[i]);
        }
        out += "\n";
    }
    return out;
}

TEST_F(IndexDocsTest, LicenceTextsGiveTheWordsPythonFinds)
{
    const std::string licences = docs + "/licences";
    std::filesystem::create_directories(licences);
    for (const auto &e : std::filesystem::directory_iterator("/usr/share/common-licenses"))
        if (e.is_regular_file() && !e.is_symlink())
            std::filesystem::copy_file(e.path(), licences + "/" + e.path().filename().string());
    write(licences + "/empty.txt", "");
    RecordingIndexerJob job(host);
    addFolder(job, licences);
    std::vector<std::string> order;
    ASSERT_EQ(runUpdate(job, [&](Indexer &indexer) {
                  DocInfo d;
                  for (int32_t id = 1; id <= indexer.index.info.docCount; ++id) {
                      indexer.index.getDocInfo(id, d, true);
                      order.push_back(d.FileName.c_str());
                  }
              }),
              0);
    ASSERT_GT(order.size(), 10u);
    std::string command = "python3 '" + kSourceDir + "/tests/index/indexer_words.py' '" + kDataDir +
                          "/index/english.stop'";
    for (const std::string &f : order)
        command += " '" + f + "'";
    const std::string expected = run(command);
    const std::string got = wordLines(folder);
    ASSERT_GT(expected.size(), 1000u);
    if (got != expected) {
        std::ofstream(dir.file("expected.txt")) << expected;
        std::ofstream(dir.file("got.txt")) << got;
        std::system(("diff '" + dir.file("expected.txt") + "' '" + dir.file("got.txt") + "' | head -20").c_str());
    }
    EXPECT_TRUE(got == expected);
    EXPECT_EQ(job.indexProgress().docsDone, static_cast<int32_t>(order.size()));
    EXPECT_EQ(job.indexProgress().openFailures, 0);
}

} // namespace
