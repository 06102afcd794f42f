/*
 * Checks how KeyFile keeps keys of several types in one file. One test inserts keys of mixed types
 * and reads them back, first raw in stored order, then type by type, and again after closing and
 * reopening. The other inserts the same keys repeatedly and follows the per-type counts, the old
 * values handed back and the refusal of empty keys.
 */
#include "trie/keyfile.h"

#include "io/iotestdir.h"
#include "io/openmode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// findFirst already stands on the type's first key, so the loop reads before it steps; calling
// findNext first would lose that key. A type without keys gives an empty list.
std::vector<std::string> keysOfType(KeyFile &f, int32_t type)
{
    std::vector<std::string> keys;
    if (f.findFirst(type) == -1)
        return keys;
    XString key;
    do {
        f.getKey(key);
        keys.push_back(key.c_str());
    } while (f.findNext(type) == 0);
    return keys;
}

TEST(KeyFile, TypesSortAsSeparateRuns)
{
    IoTestDir dir;
    KeyFile f;
    ASSERT_EQ(f.create(dir.file("KEYS.IX").c_str(), 512), 0);
    EXPECT_STREQ(f.fileName().c_str(), dir.file("KEYS.IX").c_str());
    // The prefix falls as the type rises: '3' minus 0 stays '3' and '3' minus 9 is '*' in ASCII,
    // so higher types sort first.
    EXPECT_EQ(KeyFile::typePrefix(0), '3');
    EXPECT_EQ(KeyFile::typePrefix(9), '*');
    ASSERT_EQ(f.insert(0, "aa", 10), 0);
    ASSERT_EQ(f.insert(1, "zz", 20), 0);
    ASSERT_EQ(f.insert(0, "bb", 11), 0);
    ASSERT_EQ(f.insert(2, "mm", 30), 0);
    ASSERT_EQ(f.insert(9, "first", 40), 0);

    // "zz" of type 1 (stored "2zz") comes before "aa" of type 0 ("3aa").
    ASSERT_EQ(f.first(), 0);
    std::vector<std::string> stored;
    XString key;
    // first() leaves the cursor ahead of the first key, so next() comes before each read. The base
    // class getKey keeps the type prefix that KeyFile::getKey leaves out.
    while (f.next() == 0 && f.getValue() != -1) {
        f.TrieFile::getKey(key);
        stored.push_back(key.c_str());
    }
    EXPECT_EQ(stored, (std::vector<std::string>{"*first", "1mm", "2zz", "3aa", "3bb"}));

    EXPECT_EQ(keysOfType(f, 0), (std::vector<std::string>{"aa", "bb"}));
    EXPECT_EQ(keysOfType(f, 1), (std::vector<std::string>{"zz"}));
    EXPECT_EQ(keysOfType(f, 2), (std::vector<std::string>{"mm"}));
    EXPECT_TRUE(keysOfType(f, 3).empty());
    EXPECT_EQ(f.findFirst(3), -1);
    EXPECT_EQ(f.findFirst(0), 10);
    EXPECT_EQ(f.findFirst(-1), -1);

    EXPECT_EQ(f.find(0, "bb"), 0);
    EXPECT_EQ(f.getValue(), 11);
    EXPECT_EQ(f.find(1, "aa"), -1);
    EXPECT_EQ(f.find(0, "ab"), -1);
    EXPECT_EQ(f.findNext(0), 0);  // from near the missing key on
    f.getKey(key);
    EXPECT_STREQ(key.c_str(), "bb");
    EXPECT_EQ(f.find(0, "zzz"), -1);
    EXPECT_EQ(f.find(3, "x"), -1);
    EXPECT_FALSE(f.currentIsType(3));
    ASSERT_EQ(f.close(), 0);
    EXPECT_EQ(f.find(0, "aa"), -1);
    EXPECT_EQ(f.findFirst(0), -1);

    ASSERT_EQ(f.open(dir.file("KEYS.IX").c_str(), kModeRead), 0);
    EXPECT_EQ(keysOfType(f, 0), (std::vector<std::string>{"aa", "bb"}));
    f.close();
}

TEST(KeyFile, InsertionCountsNewKeysAndKeepsOldValues)
{
    IoTestDir dir;
    KeyFile f;
    ASSERT_EQ(f.create(dir.file("K.IX").c_str(), 512), 0);
    EXPECT_EQ(f.getCount(0), 0);
    // The single-value form leaves this variable alone when the key is new, so -5 must survive the
    // first insertion.
    int32_t previous = -5;
    ASSERT_EQ(f.insert(0, "word", 1, previous), 0);
    EXPECT_FALSE(f.keyExisted());
    EXPECT_EQ(previous, -5);
    EXPECT_EQ(f.getCount(0), 1);
    ASSERT_EQ(f.insert(0, "word", 2, previous), 0);
    EXPECT_TRUE(f.keyExisted());
    EXPECT_EQ(previous, 1);
    EXPECT_EQ(f.getCount(0), 1);
    // Length 4 cuts "wordy" to "word", so this replaces the value 2 and the count stays at 1.
    ASSERT_EQ(f.insert(0, "wordy", 4, 3, previous), 0);  // the first four bytes
    EXPECT_TRUE(f.keyExisted());
    EXPECT_EQ(previous, 2);

    // An empty key is refused and stores nothing.
    EXPECT_EQ(f.insert(0, "", 9), -1);
    EXPECT_EQ(f.insert(0, nullptr, 9), -1);
    EXPECT_EQ(f.getCount(0), 1);
    EXPECT_EQ(f.find(0, ""), -1);

    const int32_t area[3] = {7, 8, 9};
    // Starts at 1 to show that the array form, unlike the single-value one, writes 0 here for a
    // new key.
    int32_t old[3] = {1, 1, 1};
    ASSERT_EQ(f.insert(1, "doc", area, old), 0);
    EXPECT_EQ(old[0], 0);
    EXPECT_EQ(f.getCount(1), 1);
    ASSERT_EQ(f.find(1, "doc"), 0);
    int32_t values[3] = {};
    ASSERT_EQ(f.getValues(values), 0);
    EXPECT_EQ(values[2], 9);
    const int32_t area2[3] = {1, 2, 3};
    ASSERT_EQ(f.insert(1, "doc", area2, old), 0);
    EXPECT_EQ(old[1], 8);
    EXPECT_EQ(f.getCount(1), 1);

    f.setCount(5, 42);
    EXPECT_EQ(f.getCount(5), 42);
    EXPECT_EQ(f.getCount(12), 0);
    f.setCount(12, 1);
    ASSERT_EQ(f.close(), 0);
    EXPECT_EQ(f.insert(1, "doc", area2, old), -1);  // closed
}

}  // namespace
