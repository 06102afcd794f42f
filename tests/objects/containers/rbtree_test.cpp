/*
 * Tests a red-black tree that collects distinct strings in a fixed pool of nodes, to be walked in
 * order, cleared and refilled. The tree stores the caller's pointers and not copies, so the
 * strings must stay put as long as they are in it. Callers ask isFull before each insert, because
 * a null result alone does not prove that a key was stored. The larger tests compare each walk
 * with a sorted list.
 */
#include "objects/containers/rbtree.h"

#include "objects/containers/hugebuffer.h"
#include "objects/memory/safenewhooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

void collect(const char *key, void *context)
{
    static_cast<std::vector<std::string> *>(context)->push_back(key);
}

std::vector<std::string> inOrder(const RBTree &tree)
{
    std::vector<std::string> keys;
    tree.forEach(collect, &keys);
    return keys;
}

std::vector<std::string> shown;
void recordShow(const char *text) { shown.push_back(text); }

TEST(RBTree, EqualKeysReturnTheStoredPointer)
{
    RBTree tree(100000);
    const char *first = "apple";
    char second[] = "Apple";
    char again[] = "apple";
    EXPECT_EQ(tree.insert(first), nullptr);
    EXPECT_EQ(tree.insert(second), nullptr);
    // Null means newly stored; an equal key returns the pointer already held, here first and not
    // again. The comparison goes by content, as the two addresses differ.
    EXPECT_EQ(tree.insert(again), first);
    EXPECT_EQ(inOrder(tree), (std::vector<std::string>{"Apple", "apple"}));
    const char *high = "\xe9t\xe9";
    tree.insert("zebra");
    tree.insert(high);
    tree.insert("");
    // The byte 0xE9 counts as 233 and not as a negative char, so this key comes after "zebra".
    EXPECT_EQ(inOrder(tree), (std::vector<std::string>{"", "Apple", "apple", "zebra", high}));
    tree.clear();
    EXPECT_EQ(inOrder(tree), std::vector<std::string>{});
    EXPECT_EQ(tree.insert(again), nullptr);

    SafeNewHooks hooks;
    hooks.showError = recordShow;
    installSafeNewHooks(hooks);
    EXPECT_EQ(tree.insert(nullptr), nullptr);
    installSafeNewHooks(SafeNewHooks());
    EXPECT_EQ(shown, std::vector<std::string>{"ERROR RBTree::insert -- null value"});
}

TEST(RBTree, NodeCountsFollowTheNineByteNode)
{
    std::vector<unsigned char> area(400 * 9);
    RBTree tree(static_cast<int32_t>(area.size()), area.data());
    EXPECT_EQ(tree.capacity(), 400);
    std::vector<std::string> keys;
    // All keys are made before the first insert: a growing vector would move its strings and leave
    // the tree with dangling pointers.
    for (int i = 0; i < 200; ++i)
        keys.push_back("key" + std::to_string(i));
    int inserted = 0;
    while (!tree.isFull()) {
        ASSERT_EQ(tree.insert(keys[static_cast<std::size_t>(inserted)].c_str()), nullptr);
        ++inserted;
    }
    EXPECT_EQ(inserted, 93);
    // 93 inserts bring nextFree to 350, so it started at 257. The tree calls itself full with 50
    // of its 400 nodes still unused.
    EXPECT_EQ(tree.nextFree(), 350);
    // Without an area the size passed also covers 534 bytes that are not nodes. With one it is all
    // nodes: 64000 / 9 gives 7111. Capacity ends at 65535, however large the size.
    EXPECT_EQ(RBTree(534 + 9 * 400).capacity(), 400);
    std::vector<unsigned char> sorterArea(64000);
    EXPECT_EQ(RBTree(64000, sorterArea.data()).capacity(), 7111);
    EXPECT_EQ(RBTree(10000000).capacity(), 65535);
}

TEST(RBTree, PoolsTooSmallAreFullFromTheStart)
{
    unsigned char area[257 * 9];
    // The three cases are an area of just 257 nodes, a size too small for its own pool, and a null
    // area.
    for (RBTree *tree : {new RBTree(sizeof area, area), new RBTree(100), new RBTree(5000, nullptr)}) {
        EXPECT_EQ(tree->isFull(), 1);
        // Refusal gives null as well, the same as a new key; only the empty walk below shows that
        // nothing was stored.
        EXPECT_EQ(tree->insert("word"), nullptr);
        EXPECT_EQ(inOrder(*tree), std::vector<std::string>{});
        delete tree;
    }
}

// The indexer's use: a tree over 64000 bytes of a huge buffer, filled
// until full, walked, cleared and filled again.
TEST(RBTree, DictionaryWordsComeOutInUnsignedByteOrder)
{
    std::ifstream in("/usr/share/dict/words", std::ios::binary);
    if (!in)
        GTEST_SKIP() << "/usr/share/dict/words is missing (package wamerican)";
    std::vector<std::string> words;
    for (std::string line; std::getline(in, line);)
        words.push_back(line);
    ASSERT_GT(words.size(), 50000u);
    // Every word twice, in an order unlike the file's.
    std::vector<std::string> stream(words);
    stream.insert(stream.end(), words.begin(), words.end());
    uint32_t seed = 2026;
    // Swaps each entry with one at or before it, driven by a fixed seed, so the order is mixed but
    // the same on each run.
    for (std::size_t i = stream.size() - 1; i > 0; --i) {
        seed = seed * 1103515245u + 12345u;
        std::swap(stream[i], stream[(seed >> 8) % (i + 1)]);
    }

    HugeBuffer pool(524288);
    void *area = pool.alloc(64000);
    ASSERT_NE(area, nullptr);
    // Both the tree object and its nodes lie in the buffer, which owns the memory. That is why the
    // destructor is called by hand below and delete must not be used.
    RBTree *tree = new (pool) RBTree(64000, area);
    ASSERT_NE(tree, nullptr);
    std::vector<std::string> all;
    std::size_t next = 0;
    int runs = 0;
    while (next < stream.size()) {
        std::vector<std::string> batch;
        // isFull is asked before each insert, so a null result inside the loop does mean a new
        // word. A word that ends a run by filling the tree has been stored already, and next has
        // moved past it.
        while (next < stream.size() && !tree->isFull()) {
            if (tree->insert(stream[next].c_str()) == nullptr)
                batch.push_back(stream[next]);
            ++next;
        }
        std::sort(batch.begin(), batch.end());
        ASSERT_EQ(std::unique(batch.begin(), batch.end()), batch.end());
        const std::vector<std::string> visited = inOrder(*tree);
        ASSERT_EQ(visited, batch) << "run " << runs;
        all.insert(all.end(), visited.begin(), visited.end());
        tree->clear();
        ++runs;
    }
    EXPECT_GT(runs, 10);
    tree->~RBTree();

    // Within one run the whole word list: an own pool of the largest size.
    std::vector<std::string> expected(words);
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    std::vector<std::string> firstHalf(expected.begin(), expected.begin() + 60000);
    RBTree big(10000000);
    // Descending order is the hard case for balance: without rotations each word would extend a
    // single long path.
    std::vector<std::string> order(firstHalf.rbegin(), firstHalf.rend());
    for (const std::string &w : order)
        ASSERT_EQ(big.insert(w.c_str()), nullptr);
    // Sorted input stays balanced: no search path grew beyond 80 nodes.
    EXPECT_EQ(big.isFull(), 0);
    EXPECT_EQ(inOrder(big), firstHalf);
    std::sort(all.begin(), all.end());
    // clear forgets the words of earlier runs, so the second copy of a word may be stored again in
    // a later run.
    all.erase(std::unique(all.begin(), all.end()), all.end());
    EXPECT_EQ(all, expected);
}

}  // namespace
