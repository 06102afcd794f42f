/*
 * Takes a leaf page through inserts, lookups and splits, and checks that damaged copies are
 * refused. A TrieLeafNode works on the caller's page buffer, so a test fills the page through a
 * node object and then judges the same bytes with isSound or split. makeLeaf has to run first: it
 * formats the page and sets the limit key, the excluded upper end of the leaf's range. Two-byte
 * slots in key order stand at the front of the data area, and the entries fill it from the back.
 */
#include "trie/trieleafnode.h"

#include "platform/byteorder.h"
#include "trie/triekey.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Points into the string passed. In a call such as bytes("q") that string is a temporary, which
// lives until the full expression ends, so the pointer must not be kept longer.
const uint8_t *bytes(const std::string &s) { return reinterpret_cast<const uint8_t *>(s.data()); }
int32_t len(const std::string &s) { return static_cast<int32_t>(s.size()); }

// Stores v, v + 1 and v + 2 as 12 bytes, so the first number tells which insert an entry came
// from.
struct Values {
    uint8_t area[12] = {};
    explicit Values(int32_t v)
    {
        const int32_t three[3] = {v, v + 1, v + 2};
        trieStoreValues(area, three);
    }
};

std::string keyAt(const TrieLeafNode &leaf, int32_t slot)
{
    TrieLeafNode::KeyInfo info;
    if (!leaf.getKeyInfo(slot, info))
        return "<bad>";
    return std::string(reinterpret_cast<const char *>(info.key), static_cast<size_t>(info.length));
}

// A leaf that holds [lowKey, limitKey) and nothing yet.
void makeLeaf(uint8_t *page, uint32_t id, const std::string &limit)
{
    TrieLeafNode::initEmpty(page, id);
    TrieLeafNode leaf(page);
    ASSERT_TRUE(leaf.setLimit(bytes(limit), len(limit), Values(-1).area));
}

} // namespace

TEST(TrieLeafNode, InsertsInOrderReplacesAndFindsLTE)
{
    uint8_t page[kTriePageSize];
    makeLeaf(page, 4098, "\xFF");
    TrieLeafNode leaf(page);
    uint8_t previous[12];
    for (const char *k : {"m", "c", "x", "a", "q"})
        ASSERT_EQ(leaf.insert(bytes(k), len(k), Values(k[0]).area, previous), kLeafAdded);
    EXPECT_EQ(leaf.keyCount(), 5);
    // Five 2-byte slots lie below lowOffset. The limit entry has no slot and is not counted as a
    // key.
    EXPECT_EQ(leaf.freeBytes(), leaf.lowOffset() - 2 * 5);
    EXPECT_EQ(keyAt(leaf, 0), "a");
    EXPECT_EQ(keyAt(leaf, 4), "x");

    ASSERT_EQ(leaf.insert(bytes("c"), 1, Values(100).area, previous), kLeafReplaced);
    int32_t old[3];
    trieLoadValues(previous, old);
    EXPECT_EQ(old[0], 'c');
    EXPECT_EQ(leaf.keyCount(), 5);

    EXPECT_EQ(leaf.findGTE(bytes("q"), 1), 0);
    EXPECT_EQ(leaf.cursor(), 3);
    EXPECT_EQ(leaf.findGTE(bytes("b"), 1), -1);
    EXPECT_EQ(leaf.cursor(), 1);  // on the first greater key
    EXPECT_EQ(leaf.findGTE(bytes("zz"), 2), -1);
    EXPECT_EQ(leaf.cursor(), 5);
    // holds tests the range, not whether a key is stored: 0xFE is absent yet inside, the limit
    // 0xFF is outside, and 'A' (0x41) lies below the lowest key.
    EXPECT_TRUE(leaf.holds(bytes("a"), 1));
    EXPECT_TRUE(leaf.holds(bytes("\xFE"), 1));
    EXPECT_FALSE(leaf.holds(bytes("\xFF"), 1));
    EXPECT_FALSE(leaf.holds(bytes("A"), 1));
    EXPECT_TRUE(TrieLeafNode::isSound(page));
}

TEST(TrieLeafNode, ReportsNoRoomWhenFull)
{
    uint8_t page[kTriePageSize];
    makeLeaf(page, 4098, "\xFF");
    TrieLeafNode leaf(page);
    uint8_t previous[12];
    const std::string big(500, 'k');
    int added = 0;
    for (char c = 'a'; c <= 'z'; ++c) {
        const std::string key = std::string(1, c) + big;
        // A key of 501 bytes costs 501 + 14 for the entry and 2 for its slot, 517 in all.
        const int result = leaf.insert(bytes(key), len(key), Values(c).area, previous);
        if (result == kLeafNoRoom)
            break;
        ASSERT_EQ(result, kLeafAdded);
        ++added;
    }
    // 4073 data bytes less the 15-byte limit entry hold 7 entries of 517.
    EXPECT_EQ(added, 7);
    EXPECT_TRUE(TrieLeafNode::isSound(page));
}

TEST(TrieLeafNode, SplitKeepsThePercentageLeftAndLinksTheHalves)
{
    for (const int32_t percent : {50, 90}) {
        uint8_t page[kTriePageSize];
        makeLeaf(page, 4098, "\xFF");
        TrieLeafNode leaf(page);
        leaf.setPrev(4200);
        leaf.setNext(4300);
        uint8_t previous[12];
        std::vector<std::string> keys;
        for (int i = 0;; ++i) {
            // Counting from 100000 keeps six digits, so the keys stay 9 bytes long and their byte
            // order matches the order of insertion.
            const std::string key = "key" + std::to_string(100000 + i);
            if (leaf.insert(bytes(key), len(key), Values(i).area, previous) != kLeafAdded)
                break;
            keys.push_back(key);
        }
        uint8_t left[kTriePageSize];
        uint8_t right[kTriePageSize];
        ASSERT_TRUE(TrieLeafNode::split(page, left, right, percent, 4400));
        TrieLeafNode l(left);
        TrieLeafNode r(right);
        // Entries of 9 + 14 bytes and a slot: 25 bytes each, and the one that
        // crosses the budget stays left too.
        const int32_t budget = percent * 4073 / 100;
        // At 50 percent the budget is 2036 bytes, so 2036 / 25 + 1 = 82 entries stay left; at 90
        // percent it is 3665, which gives 146 + 1 = 147.
        const int32_t expectedLeft = budget / 25 + 1;
        EXPECT_EQ(l.keyCount(), expectedLeft) << percent;
        EXPECT_EQ(l.keyCount() + r.keyCount(), static_cast<int32_t>(keys.size()));
        EXPECT_EQ(l.id(), 4098u);
        EXPECT_EQ(r.id(), 4400u);
        EXPECT_EQ(l.prev(), 4200u);
        EXPECT_EQ(l.next(), 4400u);
        EXPECT_EQ(r.prev(), 4098u);
        EXPECT_EQ(r.next(), 4300u);
        // The left half must end exactly where the right one begins, or a key between them would
        // belong to neither; the right half takes over the old limit.
        TrieLeafNode::KeyInfo limit;
        ASSERT_TRUE(l.getLimit(limit));
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(limit.key), static_cast<size_t>(limit.length)),
                  keyAt(r, 0));
        ASSERT_TRUE(r.getLimit(limit));
        EXPECT_EQ(limit.length, 1);
        EXPECT_EQ(limit.key[0], 0xFF);
        for (size_t i = 0; i < keys.size(); ++i) {
            const int32_t slot = static_cast<int32_t>(i);
            EXPECT_EQ(i < static_cast<size_t>(l.keyCount()) ? keyAt(l, slot) : keyAt(r, slot - l.keyCount()),
                      keys[i]);
        }
        EXPECT_TRUE(TrieLeafNode::isSound(left));
        EXPECT_TRUE(TrieLeafNode::isSound(right));
    }
}

TEST(TrieLeafNode, SplitAtOneHundredPercentHalves)
{
    uint8_t page[kTriePageSize];
    makeLeaf(page, 4098, "\xFF");
    TrieLeafNode leaf(page);
    uint8_t previous[12];
    for (int i = 0; i < 10; ++i) {
        const std::string key = "k" + std::to_string(i);
        leaf.insert(bytes(key), len(key), Values(i).area, previous);
    }
    uint8_t left[kTriePageSize];
    uint8_t right[kTriePageSize];
    // Ten keys cost 10 * (2 + 14 + 2) = 180 bytes, so a budget of the full 4073 would put them all
    // on the left. From 100 up the split halves instead, 5 and 5, and at 0 or below each side
    // still gets a key. The source page serves all four splits.
    for (const int32_t percent : {100, 250, 0, -40}) {
        ASSERT_TRUE(TrieLeafNode::split(page, left, right, percent, 4400));
        const int32_t leftCount = TrieLeafNode(left).keyCount();
        EXPECT_GE(leftCount, 1) << percent;
        EXPECT_GE(TrieLeafNode(right).keyCount(), 1) << percent;
        if (percent >= 100) {
            EXPECT_EQ(leftCount, 5);
        }
    }
}

TEST(TrieLeafNode, DamagedLeavesAreNotSound)
{
    uint8_t page[kTriePageSize];
    makeLeaf(page, 4098, "\xFF");
    TrieLeafNode leaf(page);
    uint8_t previous[12];
    for (const char *k : {"a", "b", "c"})
        leaf.insert(bytes(k), 1, Values(1).area, previous);
    ASSERT_TRUE(TrieLeafNode::isSound(page));
    const uint8_t *end = page + kTriePageSize;

    struct Damage {
        const char *what;
        int32_t offset;
        uint16_t value;
    } damages[] = {
        {"key count", 7, 400},       {"negative count", 7, 0xFFFF}, {"low offset", 9, 4090},
        {"free bytes", 11, 17},      {"limit offset", 13, 4070},    {"slot offset", 23, 0x7FFF},
        {"slot order", 25, 0},       {"entry length", 23 + 4073 - 15, 600},
    };
    // Each damage goes onto a fresh copy, so the cases do not add up. As examples, 0xFFFF reads as
    // a count of -1, and a 15-byte limit entry at offset 4070 would run past the 4073 data bytes.
    for (const Damage &d : damages) {
        uint8_t copy[kTriePageSize];
        std::memcpy(copy, page, sizeof copy);
        // Two cases work out their own position and ignore the table's offset: one points slot 1
        // at slot 2's entry, the other overwrites the length at the start of the limit entry.
        if (std::string(d.what) == "slot order")
            putU16(copy + 25, copy + kTriePageSize, getU16(page + 27, end));  // two slots, one entry
        else if (std::string(d.what) == "entry length")
            putU16(copy + 23 + getU16(page + 13, end), copy + kTriePageSize, d.value);
        else
            putU16(copy + d.offset, copy + kTriePageSize, d.value);
        EXPECT_FALSE(TrieLeafNode::isSound(copy)) << d.what;
        TrieLeafNode damaged(copy);
        damaged.findGTE(bytes("b"), 1);  // must stay inside the page
        damaged.holds(bytes("b"), 1);
    }
}
