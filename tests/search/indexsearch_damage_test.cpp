// The index search over damaged copies of a small index: truncated,
// bit-flipped and random reference files, key files and document tables
// give a result or skip the index, never a crash, a hang or a document
// reported twice.
#include "indexsearchfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace indexsearchfixture;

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

TEST_F(DamagedIndexTest, AnUndamagedCopyFindsWhatTheIndexFinds)
{
    searchDamaged("INDEX_N.IX", {"no noise list", ""}, true);
    const std::string copy = dir.file("damaged");
    EXPECT_EQ(search("apple", {copy}).found.size(), 4u);
    EXPECT_EQ(search("not apple", {copy}).found.size(), 2u);
}

}  // namespace
