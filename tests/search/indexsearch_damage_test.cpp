// The index search over damaged copies of a small index: truncated,
// bit-flipped and random reference files, key files and document tables
// give a result or skip the index, never a crash, a hang or a document
// reported twice.
#include "indexsearchfixture.h"

#include "io/iofile.h"
#include "io/openmode.h"
#include "trie/citetable.h"
#include "trie/keyfile.h"
#include "trie/refwriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace indexsearchfixture;

using Names = std::vector<std::string>;

namespace {

const char *const kRequests[] = {
    "apple", "not apple", "a*", "apple or cherry", "banana cherry", "cherry and not apple",
    "xfilter(name \"*.txt\")", "c* and xfilter(name \"c.txt\")",
};

// One damaged form of a file.
struct Damage {
    std::string label;
    std::string bytes;
};

std::vector<Damage> damagesOf(const std::string &bytes)
{
    std::vector<Damage> out;
    const size_t n = bytes.size();
    for (size_t cut : {size_t{0}, size_t{1}, size_t{16}, n / 2, n > 0 ? n - 1 : 0})
        if (cut < n)
            out.push_back({"cut at " + std::to_string(cut), bytes.substr(0, cut)});
    for (size_t k = 0; k < 16 && n > 0; ++k) {
        std::string flipped = bytes;
        const size_t at = (k * 7919 + 13) % n;
        flipped[at] = static_cast<char>(flipped[at] ^ (1 << (k % 8)));
        out.push_back({"bit " + std::to_string(k % 8) + " flipped at " + std::to_string(at), flipped});
    }
    std::mt19937 random(20261226);
    for (int k = 0; k < 3; ++k) {
        std::string noise(n, '\0');
        for (char &c : noise)
            c = static_cast<char>(random() & 0xFF);
        out.push_back({"random " + std::to_string(k), noise});
    }
    if (n > 2) {
        std::string ones = bytes;
        std::fill(ones.begin() + static_cast<std::ptrdiff_t>(n / 2), ones.end(), '\xFF');
        out.push_back({"second half 0xFF", ones});
    }
    return out;
}

class DamagedIndexTest : public IndexSearchTest {
protected:
    void SetUp() override
    {
        IndexSearchTest::SetUp();
        doc("a.txt", "apple banana cherry\n");
        doc("b.txt", "banana date apple apple\n");
        doc("c.txt", "cherry elder fig\n");
        doc("d.txt", "grape apple banana cherry\n");
        doc("e.txt", "honey kiwi\n");
        doc("f.txt", "carrot cabbage lemon apple\n");
        buildIndex();
        for (const auto &[name, id] : ids(folder))
            known.insert(name);
        ASSERT_EQ(known.size(), 6u);
    }

    // The index file of the kind as the folder holds it (the key file may
    // carry a version number).
    std::string fileOf(const std::string &kind)
    {
        if (kind != "K")
            return "INDEX_" + kind + ".IX";
        for (const auto &entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name == "INDEX_K.IX" || (name.rfind("IXK", 0) == 0 && name.size() > 6))
                return name;
        }
        return "INDEX_K.IX";
    }

    // Every request over a copy of the index whose file holds the bytes.
    void searchDamaged(const std::string &file, const Damage &damage, bool namesSound)
    {
        const std::string copy = dir.file("damaged");
        std::filesystem::remove_all(copy);
        std::filesystem::copy(folder, copy, std::filesystem::copy_options::recursive);
        std::ofstream(copy + "/" + file, std::ios::binary | std::ios::trunc) << damage.bytes;
        for (const char *request : kRequests) {
            const Outcome out = search(request, {copy});
            const std::string where = file + ", " + damage.label + ", " + request;
            EXPECT_TRUE(out.rc == 0 || out.rc == -1) << where;
            EXPECT_EQ(out.fileCount, static_cast<int32_t>(out.found.size())) << where;
            EXPECT_LE(out.found.size(), known.size()) << where;
            if (!namesSound)
                continue;
            std::set<std::string> seen;
            for (const Found &f : out.found) {
                EXPECT_TRUE(known.count(f.name) == 1) << where << ": " << f.name;
                EXPECT_TRUE(seen.insert(f.name).second) << where << ": twice " << f.name;
            }
        }
    }

    std::set<std::string> known;
};

TEST_F(DamagedIndexTest, DamagedFilesGiveAResultOrSkipTheIndex)
{
    // The reference and key files hold no names: what is found is one of
    // the documents, each once. A damaged table may read back other names.
    for (const auto &[kind, namesSound] : {std::pair<std::string, bool>{"R", true}, {"K", true}, {"D", false}, {"DI", false}}) {
        const std::string file = fileOf(kind);
        std::ifstream in(folder + "/" + file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(bytes.empty()) << file;
        for (const Damage &damage : damagesOf(bytes))
            searchDamaged(file, damage, namesSound);
    }
}

// A list whose second run starts again at a higher id (a document it has
// delivered already): the list ends where its ids stop falling, and the
// document is reported once.
TEST_F(DamagedIndexTest, AListWhoseIdsRiseAgainEndsThere)
{
    const std::map<std::string, int32_t> id = ids(folder);
    const int32_t high = std::max(id.at("a.txt"), id.at("c.txt"));
    const int32_t low = std::min(id.at("a.txt"), id.at("c.txt"));
    int32_t offset = 0;
    {
        IOFile refs;
        ASSERT_EQ(refs.open((folder + "/INDEX_R.IX").c_str(), kModeReadWrite), 0);
        offset = refs.getLength();
        ASSERT_EQ(refs.seek(offset), 0);
        RefWriter writer;
        writer.attach(&refs);
        ASSERT_EQ(writer.open(offset), 0);
        CiteTable hit;
        hit.add(1);
        for (const int32_t d : {high, low}) {
            ASSERT_EQ(writer.putId(d), 0);
            writer.writeCites(hit);
        }
        writer.endRun();
        ASSERT_EQ(writer.putId(high), 0);
        writer.writeCites(hit);
        writer.endList(0);
        writer.flush();
        ASSERT_EQ(refs.close(), 0);
    }
    {
        KeyFile keys;
        ASSERT_EQ(keys.open((folder + "/" + fileOf("K")).c_str(), kModeReadWrite), 0);
        const int32_t values[3] = {offset, 3, 3};
        int32_t previous[3];
        ASSERT_EQ(keys.insert(0, "elder", values, previous), 0);
        ASSERT_TRUE(keys.keyExisted());
        keys.close();
    }
    const Outcome out = search("elder");
    Names expected = {id.at("a.txt") > id.at("c.txt") ? "a.txt" : "c.txt", id.at("a.txt") > id.at("c.txt") ? "c.txt" : "a.txt"};
    EXPECT_EQ(out.names(), expected);
    // Every other document is one without the word.
    EXPECT_EQ(search("not elder").found.size(), 4u);
}

// A host's searcher keeps the index it searched open between its jobs; one
// whose files did not open must not keep its lock, or no writer could come
// in to mend it.
TEST_F(DamagedIndexTest, AnIndexThatDoesNotOpenIsLeftUnlocked)
{
    std::ofstream(folder + "/INDEX_D.IX", std::ios::binary | std::ios::trunc) << "";
    Searcher searcher;
    const std::string list = folder + '\0' + '\0';
    trvRetrievedFileTable table(4);
    trvSearchJob job;
    std::strcpy(job.request, "apple");
    job.action.searchIndexes = 1;
    job.indexesToSearch = list.c_str();
    job.resultsBuffer = &table;
    job.maxFilesToRetrieve = 4;
    job.output.listingFlags = kListToResultsTable;
    job.searchHandle = &searcher;
    host.clear();
    EXPECT_EQ(Searcher::doSearchJob(&job), -1);
    EXPECT_FALSE(searcher.db().isLocked());
    TextDB writer;
    EXPECT_EQ(writer.openIndex(folder.c_str(), kIndexModeReadWrite, kIndexFileI), 0);
    writer.close(kIndexWhole);
}

TEST_F(DamagedIndexTest, AnUndamagedCopyFindsWhatTheIndexFinds)
{
    searchDamaged("INDEX_N.IX", {"no noise list", ""}, true);
    const std::string copy = dir.file("damaged");
    EXPECT_EQ(search("apple", {copy}).found.size(), 4u);
    EXPECT_EQ(search("not apple", {copy}).found.size(), 2u);
}

}  // namespace
