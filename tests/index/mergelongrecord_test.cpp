// Word records longer than the merge file's record buffer (16 KB), whose
// bytes reach MERGE.TMP in pieces while their positions or documents are
// still being packed: the merge file's bytes, the key file and the
// reference file keep the sizes and FNV-1a checksums the earlier code wrote,
// and the long word's list reads back whole.
#include "index/xwordsorter.h"

#include "index/mergefile.h"
#include "mergefixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace mergefixture;

namespace {

uint64_t fnv(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    uint64_t hash = 0xCBF29CE484222325ull;
    for (const char c : bytes) {
        hash ^= static_cast<uint8_t>(c);
        hash *= 0x100000001B3ull;
    }
    return hash ^ bytes.size();
}

struct Load {
    const char *name;
    int32_t documents;
    int32_t wordsPerDocument;   // "the" at every other position, a filler word between
    // What the earlier code wrote.
    uint64_t mergeFile;
    uint64_t keyFile;
    uint64_t referenceFile;
};

void PrintTo(const Load &load, std::ostream *out) { *out << load.name; }

class MergeLongRecord : public ::testing::TestWithParam<Load> {};

TEST_P(MergeLongRecord, KeepsItsBytesAndList)
{
    const Load &load = GetParam();
    TestIndex index;
    OpenIndexFiles target{index.keys, index.refs};
    uint64_t mergeFile = 0;
    {
        XWordSorter sorter(target, nullptr);
        ASSERT_TRUE(sorter.isGood());
        for (int32_t doc = 1; doc <= load.documents; ++doc) {
            for (int32_t position = 1; position <= load.wordsPerDocument; ++position) {
                const std::string word = position % 2 == 1 ? "the" : "w" + std::to_string(position % 97);
                ASSERT_EQ(sorter.addWord(word.c_str(), static_cast<int16_t>(word.size()), doc, position), 0);
                ASSERT_FALSE(sorter.mergeNeeded());
            }
        }
        sorter.flushRun();
        ASSERT_EQ(sorter.mergeFile()->trackCount(), 1) << "one run holds the whole load";
        ASSERT_EQ(sorter.merge(), 0);
        mergeFile = fnv(index.path("MERGE.TMP"));
    }
    Entry the;
    ASSERT_TRUE(index.entry("the", the));
    ASSERT_EQ(the.docs, load.documents);
    ASSERT_EQ(the.list.size(), static_cast<size_t>(load.documents));
    for (size_t d = 0; d < the.list.size(); ++d) {
        const Doc &doc = the.list[d];
        EXPECT_EQ(doc.first, load.documents - static_cast<int32_t>(d));
        const int32_t count = (load.wordsPerDocument + 1) / 2;
        ASSERT_EQ(doc.second.size(), static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i)
            ASSERT_EQ(doc.second[static_cast<size_t>(i)], 2 * (count - i) - 1) << "document " << doc.first;
    }
    ASSERT_EQ(index.keys.close(), 0);
    ASSERT_EQ(index.refs.close(), 0);
    EXPECT_EQ(mergeFile, load.mergeFile) << std::hex << mergeFile;
    EXPECT_EQ(fnv(index.path("INDEX_K.IX")), load.keyFile) << std::hex << fnv(index.path("INDEX_K.IX"));
    EXPECT_EQ(fnv(index.path("INDEX_R.IX")), load.referenceFile) << std::hex << fnv(index.path("INDEX_R.IX"));
}

// One document whose 12,000 positions of "the" make a cite block of 21 KB;
// 9,000 documents of one position each, whose ids and cite blocks make a
// record of 23 KB.
INSTANTIATE_TEST_SUITE_P(Loads, MergeLongRecord,
                         ::testing::Values(Load{"OneLongDocument", 1, 24000, 0xba5a47dca2ce2d82ull, 0xfba3374a23153a1full,
                                                0x98e5d6ff3d6826c4ull},
                                           Load{"ManyDocuments", 9000, 1, 0x22aad8637a8ce21full, 0x8d6716e5b2f3ef5full,
                                                0x0b4f98c480442711ull}),
                         [](const ::testing::TestParamInfo<Load> &info) { return std::string(info.param.name); });

} // namespace
