// The bytes of a larger key file stay what they were before the key file's
// speed work: a file written by a fixed, mixed load (a sorted bulk load at
// 90 percent, random inserts at 50 with lookups, lower-bound lookups,
// replaced values and value changes between them, then a second session on
// the reopened file) is compared with the size and 64-bit FNV-1a checksum of
// the file the earlier code wrote for the same load. The lookups matter:
// they leave the leaf cursor in cached pages, and what of it reaches the
// file depends on which pages the cache holds and writes back when, so the
// checksum also holds the cache to its replacement order.
#include "trie/triefile.h"

#include "io/iotestdir.h"
#include "io/openmode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

struct Written {
    uint64_t size = 0;
    uint64_t checksum = 0;
};

Written checksumOf(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    uint64_t hash = 0xCBF29CE484222325ull;
    for (const uint8_t b : bytes) {
        hash ^= b;
        hash *= 0x100000001B3ull;
    }
    return Written{bytes.size(), hash};
}

// A word of 1 to 12 letters, sometimes behind one of a few long shared
// beginnings (long separators fill record pages fast), sometimes long.
std::string makeWord(std::mt19937 &random)
{
    static const char *const stems[] = {"", "", "", "", "inter", "counter",
                                        "supercalifragilisticexpialidocious-and-then-some-more-text-", "zz"};
    std::string word = stems[random() % 8];
    const uint32_t shape = random() % 50;
    const int32_t length = shape == 0 ? 100 + static_cast<int32_t>(random() % 300)
                                      : 1 + static_cast<int32_t>(random() % 12);
    for (int32_t c = 0; c < length; ++c)
        word.push_back(static_cast<char>(c < 2 ? 'a' + random() % 6 : 0x21 + random() % 0xDE));
    return word;
}

class KeyFileBytes : public ::testing::Test {
protected:
    void TearDown() override { TrieFile::setSplitPercent(50); }
};

TEST_F(KeyFileBytes, LargerMixedLoadWritesTheSameBytes)
{
    IoTestDir dir;
    const std::string path = dir.file("MIXED.IX");
    std::mt19937 random(20261226);
    std::vector<std::string> stored;
    std::set<std::string> seen;
    const auto fresh = [&] {
        std::string word = makeWord(random);
        while (!seen.insert(word).second)
            word = makeWord(random);
        return word;
    };
    {
        TrieFile file;
        ASSERT_EQ(file.create(path.c_str(), 512), 0);
        // A bulk load in order, as the index does it.
        std::set<std::string> bulk;
        while (bulk.size() < 20000)
            bulk.insert(fresh());
        TrieFile::setSplitPercent(90);
        int32_t value = 1;
        for (const std::string &word : bulk) {
            ASSERT_EQ(file.insert(word.c_str(), value++, nullptr), 0);
            stored.push_back(word);
        }
        TrieFile::setSplitPercent(50);
        // Random inserts with lookups of earlier keys, lower bounds of
        // absent ones, replaced values and value changes between them.
        for (int32_t i = 0; i < 40000; ++i) {
            const std::string word = fresh();
            ASSERT_EQ(file.insert(word.c_str(), value++, nullptr), 0);
            stored.push_back(word);
            const std::string &earlier = stored[random() % stored.size()];
            EXPECT_NE(file.find(earlier.c_str()), -1);
            if (i % 7 == 0)
                file.findLTE(makeWord(random).c_str());
            if (i % 11 == 0) {
                int32_t previous = 0;
                file.insert(stored[random() % stored.size()].c_str(), value++, &previous);
            }
            if (i % 13 == 0 && file.find(stored[random() % stored.size()].c_str()) != -1) {
                const int32_t values[3] = {value++, i, -i};
                file.setValues(values);
            }
        }
        ASSERT_EQ(file.close(), 0);
    }
    const Written first = checksumOf(path);
    EXPECT_EQ(first.size, 3543040u);
    EXPECT_EQ(first.checksum, 0x50620bb03461b2e5ull);

    // A second session: every page now comes from the file.
    {
        TrieFile file;
        ASSERT_EQ(file.open(path.c_str(), kModeReadWrite), 0);
        for (int32_t i = 0; i < 20000; ++i) {
            EXPECT_NE(file.find(stored[random() % stored.size()].c_str()), -1);
            if (i % 3 == 0) {
                ASSERT_EQ(file.insert(fresh().c_str(), 1000000 + i, nullptr), 0);
            }
        }
        ASSERT_EQ(file.close(), 0);
    }
    const Written second = checksumOf(path);
    EXPECT_EQ(second.size, 3776512u);
    EXPECT_EQ(second.checksum, 0xa730eee0d040f21bull);
}

} // namespace
