/*
 * Tests the trie's branch pages, where nodes are packed one after another from offset 0 of the
 * node area. makeBranch appends a node and returns its offset; setLeft and setRight then tie nodes
 * together. A link holds either such an offset in the same page or the number of another page, and
 * the page numbers used here, from 4097 up, lie above the node offsets.
 */
#include "trie/trierecord.h"

#include "platform/byteorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

const uint8_t *bytes(const std::string &s) { return reinterpret_cast<const uint8_t *>(s.data()); }
int32_t len(const std::string &s) { return static_cast<int32_t>(s.size()); }

} // namespace

TEST(TrieRecord, MakeBranchAppendsNodesWithTheirPrefix)
{
    uint8_t page[kTriePageSize];
    TrieRecord::initEmpty(page, 4097);
    TrieRecord record(page);
    // A node takes 13 bytes and a prefix of bit / 8 + 1 bytes, up to the byte that holds the bit:
    // 14 for bit 0, 13 + 3 = 16 for bit 21.
    EXPECT_EQ(record.makeBranch(bytes("\xFF"), 1, 0), 0);
    EXPECT_EQ(record.allocOffset(), 14);
    const std::string key = "abcdef";
    EXPECT_EQ(record.makeBranch(bytes(key), len(key), 21), 14);  // 3 prefix bytes
    EXPECT_EQ(record.allocOffset(), 14 + 16);
    TrieRecord::Node node;
    ASSERT_TRUE(record.getNode(14, node));
    EXPECT_EQ(node.bit, 21);
    EXPECT_EQ(node.prefixLength, 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(node.prefix), 3), "abc");
    EXPECT_EQ(node.left, 0u);
    // A prefix longer than the key is padded with zero bytes.
    EXPECT_EQ(record.makeBranch(bytes("ab"), 2, 17), 30);
    ASSERT_TRUE(record.getNode(30, node));
    EXPECT_EQ(node.prefix[2], 0);

    uint8_t leaf[kTriePageSize];
    TrieLeafNode::initEmpty(leaf, 4098);
    // makeBranch heeds the kind of page and refuses a leaf.
    EXPECT_EQ(TrieRecord(leaf).makeBranch(bytes(key), len(key), 3), -1);
}

TEST(TrieRecord, FullPagesStillHoldTheLongestNode)
{
    uint8_t page[kTriePageSize];
    TrieRecord::initEmpty(page, 4097);
    TrieRecord record(page);
    // Bit 4095 lies in byte 511, so the prefix is 512 bytes, one more than this key has, and the
    // node takes 13 + 512 = 525.
    const std::string key(511, 'q');
    int32_t made = 0;
    while (!record.isFull()) {
        ASSERT_GE(record.makeBranch(bytes(key), len(key), 4095), 0);
        ++made;
    }
    // Six nodes of 525 leave room for a seventh, which fills the page.
    EXPECT_EQ(made, 7);
    EXPECT_EQ(record.allocOffset(), 7 * 525);
    EXPECT_EQ(record.makeBranch(bytes(key), len(key), 4095), -1);
    EXPECT_EQ(record.allocOffset(), 7 * 525);
}

TEST(TrieRecord, CopySubTreeCopiesNodesAndKeepsPageLinks)
{
    uint8_t source[kTriePageSize];
    TrieRecord::initEmpty(source, 4097);
    TrieRecord s(source);
    const int32_t root = s.makeBranch(bytes("\xFF"), 1, 0);
    const int32_t a = s.makeBranch(bytes("m"), 1, 4);
    const int32_t b = s.makeBranch(bytes("t"), 1, 5);
    // A new node's left link reads 0, which would mean the root, so the links are set before
    // isSound is asked.
    s.setLeft(root, 4098);
    s.setRight(root, static_cast<uint32_t>(a));
    s.setLeft(a, 4100);
    s.setRight(a, static_cast<uint32_t>(b));
    s.setLeft(b, 4101);
    s.setRight(b, 4102);
    ASSERT_TRUE(TrieRecord::isSound(source));

    uint8_t dest[kTriePageSize];
    TrieRecord::initEmpty(dest, 4110);
    TrieRecord d(dest);
    // The node at 14 in the source lands at 0 here, so its link to b must be rewritten, while page
    // links such as 4100 stay. The checks below follow the new link and assume no offset for b.
    EXPECT_EQ(d.copySubTree(s, a), 0);
    TrieRecord::Node node;
    ASSERT_TRUE(d.getNode(0, node));
    EXPECT_EQ(node.bit, 4);
    EXPECT_EQ(node.left, 4100u);
    ASSERT_TRUE(d.getNode(static_cast<int32_t>(node.right), node));
    EXPECT_EQ(node.bit, 5);
    EXPECT_EQ(node.left, 4101u);
    EXPECT_EQ(node.right, 4102u);
    EXPECT_TRUE(TrieRecord::isSound(dest));
    EXPECT_EQ(d.copySubTree(s, 0), -1);
}

TEST(TrieRecord, DamagedPagesAreNotSound)
{
    uint8_t page[kTriePageSize];
    TrieRecord::initEmpty(page, 4097);
    TrieRecord r(page);
    const int32_t root = r.makeBranch(bytes("\xFF"), 1, 0);
    const int32_t child = r.makeBranch(bytes("m"), 1, 4);
    r.setLeft(root, 4098);
    r.setRight(root, static_cast<uint32_t>(child));
    r.setLeft(child, 4099);
    r.setRight(child, 4100);
    ASSERT_TRUE(TrieRecord::isSound(page));
    const uint8_t *end = page + kTriePageSize;

    uint8_t copy[kTriePageSize];
    // Restores the sound page before each change, so a change must write to copy and leave page
    // alone. True means that isSound refused the result.
    auto damaged = [&](auto change) {
        std::memcpy(copy, page, sizeof copy);
        change();
        return !TrieRecord::isSound(copy);
    };
    EXPECT_TRUE(damaged([&] { putU32(copy + 7 + child + 4, copy + kTriePageSize, 0); }));       // link to root: a cycle
    EXPECT_TRUE(damaged([&] { putU32(copy + 7 + child + 4, copy + kTriePageSize, child); }));   // link to itself
    EXPECT_TRUE(damaged([&] { putU32(copy + 7 + root + 4, copy + kTriePageSize, 5); }));        // not a node start
    EXPECT_TRUE(damaged([&] { putU16(copy + 5, copy + kTriePageSize, 4090); }));                // past the node area
    // Two nodes of 14 bytes make the true value 28; 20 ends inside the second.
    EXPECT_TRUE(damaged([&] { putU16(copy + 5, copy + kTriePageSize, 20); }));                  // nodes do not tile it
    EXPECT_TRUE(damaged([&] { putU16(copy + 7 + child + 10, copy + kTriePageSize, 9); }));      // length against bit
    EXPECT_TRUE(damaged([&] { copy[0] = 'L'; }));
    (void)end;
}
